/*
 * Runs the plug-in object from start to teardown and passes the host's callbacks on to it. The
 * constructor publishes the host globals before it registers the hooks, because registration
 * reaches the host through them. Each hook gets the object's address back as its refcon, has it
 * checked against livePlugin, and does its work inside hostBoundary, which yields the A_Err for
 * the host. Panel records live in the shared panelRegistry(), which the menu, command and idle
 * paths walk. The death hook releases the panels, deletes the object and then picks up any failure
 * its destructor left behind.
 */
#include "AEPlugin.h"
#include "AEColors.h"
#include "AEFrameImageType.h"
#include "AEHostBoundary.h"
#include "AEHostContext.h"
#include "AEPanel.h"
#include "AESettingsText.h"
#include "PreviewSettings.h"
#include "QKEvent.h"
#include "../ui/AELookAndFeel.h"
#include "../ui/AEModalDialog.h"

#include <exception>
#include <utility>

namespace
{
    // Not an owner. It is set just before the hooks are registered and cleared first in teardown,
    // so a refcon stops matching before anything it leads to is taken apart.
    AEPlugin* livePlugin = nullptr;

    // A destructor cannot throw: when storing the settings fails there, the failure waits here for
    // the death hook, which reports it to the host once the object has gone.
    std::exception_ptr settingsWriteFailure;

    AEPlugin* pluginFor (const void* refcon)
    {
        // A hook registered by an object that has gone (or never finished starting) answers with
        // an error instead of reaching freed memory.
        if (refcon == nullptr || refcon != livePlugin)
            throw QKException (5);

        return livePlugin;
    }
}

//==============================================================================
AEPlugin::HeldSuite::HeldSuite (const SPBasicSuite* b, const char* n, A_long v)
    : basic (b), name (n), version (v)
{
    // The order matters: a null basic suite is never called through, and a call that reports
    // success but yields no suite still counts as missing.
    if (basic == nullptr || basic->AcquireSuite (name, version, &suite) != 0 || suite == nullptr)
    {
        suite = nullptr;
        // A catch clause does not convert between arithmetic or enumeration types, so the cast
        // makes sure that a handler for A_Err matches.
        throw (A_Err) A_Err_MISSING_SUITE;
    }
}

AEPlugin::HeldSuite::~HeldSuite()
{
    if (suite != nullptr)
        basic->ReleaseSuite (name, version);
}

//==============================================================================
AEPlugin::AEPlugin (const SPBasicSuite* basicSuite, A_long majorVersion, A_long minorVersion, AEGP_PluginID id)
    : panelSuite (basicSuite, kAEGPWorkspacePanelSuite, kAEGPWorkspacePanelSuiteVersion1),
      advTimeSuite (basicSuite, kPFAdvTimeSuite, kPFAdvTimeSuiteVersion1),
      suiteHandler (basicSuite),
      pluginId (id)
{
    try
    {
        juce::MessageManager::getInstance();

        // Has to come before the settings are read and the hooks registered: the suite accessors
        // work on the published handler, and readSettingsText gives an empty text without one.
        initHostGlobals (&suiteHandler,
                         (AEGP_WorkspacePanelSuite1*) const_cast<void*> (panelSuite.suite),
                         (PF_AdvTimeSuite1*) const_cast<void*> (advTimeSuite.suite),
                         pluginId, majorVersion, minorVersion);

        AEColors::refresh();

        lookAndFeel = std::make_unique<juce::AELookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

        loadSettings (readSettingsText());

        // Set before the first registration, so that a hook passes the check in pluginFor from the
        // moment the host knows it. If a later registration throws, undoConstruction clears it
        // again.
        livePlugin = this;
        registerCommandHook (this);
        registerIdleHook (this);
        registerDeathHook (this);
        registerUpdateMenuHook (this);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the steps of this
        // body have to be taken back by hand.
        undoConstruction();
        throw;   // the members then go in reverse: the handler's suites, then the two held ones
    }
}

// Can be entered after a failure at any step of the constructor body, so each step either checks
// that there is something to undo or does no harm when there is not.
void AEPlugin::undoConstruction() noexcept
{
    if (livePlugin == this)
        livePlugin = nullptr;

    commandMap.clear();

    // JUCE does not own the default look and feel, so ours is taken out of use before it is
    // deleted. The comparison leaves alone a default that is not this object's.
    if (lookAndFeel != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() == lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    lookAndFeel.reset();

    if (hostSuiteHandler == &suiteHandler)
        clearHostGlobals();
}

AEPlugin::~AEPlugin()
{
    // Every step runs even when one before it failed: a plug-in object that is going must still
    // store the settings, shut JUCE down and give back every suite.
    if (livePlugin == this)
        livePlugin = nullptr;

    commandMap.clear();

    try { closeAllModalWindows(); } catch (...) {}
    try { panelRegistry().clear(); } catch (...) {}
    // Needs the host globals still in place: writeSettingsText does nothing without a suite
    // handler, so clearing them earlier would lose the settings silently.
    try { writeSettingsText (saveSettings()); } catch (...) { settingsWriteFailure = std::current_exception(); }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    try
    {
        // Objects deleted at shutdown may still use the message manager, so they go before it.
        juce::DeletedAtShutdown::deleteAll();
        juce::MessageManager::deleteInstance();
    }
    catch (...) {}

    lookAndFeel.reset();
    AEFrameImageType::releaseSpareMemory();   // the panels and their frames have gone

    // Done before the members are destroyed, so that the global pointer never refers to a handler
    // that has gone.
    if (hostSuiteHandler == &suiteHandler)
        clearHostGlobals();

    // suiteHandler releases its suites as a member, then advTimeSuite and panelSuite go, in that order.
}

AEPlugin* AEPlugin::getInstance() noexcept { return livePlugin; }

//==============================================================================
A_long AEPlugin::registerPanel (const juce::String& menuName, const juce::String& title,
                                const juce::String& matchName, AEPanelFactory factory)
{
    const A_long commandId = getUniqueCommand();
    insertMenuCommand (commandId, menuName);

    AEPanelInfo info;
    info.matchName = matchName;
    info.title = title;
    info.commandId = commandId;
    info.factory = std::move (factory);

    auto& registry = panelRegistry();
    registry.push_back (std::move (info));

    // The hook is tied to the record's position, 0 for the first panel. Positions must therefore
    // stay fixed: records are appended, and removed only all together. The matchName parameter is
    // used because info has been moved from.
    registerCreatePanelHook (matchName, registry.size() - 1);
    return commandId;
}

AEPanelInfo& AEPlugin::getPanelInfo (size_t index)
{
    auto& registry = panelRegistry();

    if (index >= registry.size())
        throw QKException (5);

    return registry[index];
}

// Stores only the record and returns its position; unlike registerPanel, it adds no menu command
// and no create-panel hook.
size_t AEPlugin::addPanelInfo (const AEPanelInfo& info)
{
    auto& registry = panelRegistry();
    registry.push_back (info);
    return registry.size() - 1;
}

//==============================================================================
void AEPlugin::refreshLookAndFeel()
{
    AEColors::refresh();

    // The new object is complete before the old one is touched, so a failure here leaves the old
    // one in use. The default is switched before the old one is deleted, and listeners hear of the
    // change last.
    auto fresh = std::make_unique<juce::AELookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (fresh.get());
    lookAndFeel = std::move (fresh);   // the one held before is deleted here

    QKEventListenerContainer::sendEvent (AEColorsChangedEvent());
}

void AEPlugin::updateMenu (AEGP_WindowType)
{
    for (auto& info : panelRegistry())
    {
        const auto matchName = info.matchName.toStdString();

        enableCommand (info.commandId);

        A_Boolean tabShown = false, frontmost = false;
        // A host error here ends the whole update, so the panels after this one keep their
        // previous menu state. The check mark follows tabShown alone, not frontmost.
        throwIfHostError (hostPanelSuite->AEGP_IsShown ((const A_u_char*) matchName.c_str(), &tabShown, &frontmost));

        checkMarkMenuCommand (info.commandId, tabShown != 0);
    }
}

void AEPlugin::handleCommand (AEGP_Command command, bool alreadyHandled, A_Boolean& handled)
{
    // Cleared before the early return, so a command that someone else has handled is not claimed
    // here as well.
    handled = false;

    if (alreadyHandled)
        return;

    // Panel commands come first; an id that belongs to a panel never reaches commandMap. An id
    // found in neither place leaves handled false.
    for (auto& info : panelRegistry())
    {
        if (info.commandId == command)
        {
            throwIfHostError (hostPanelSuite->AEGP_ToggleVisibility ((const A_u_char*) info.matchName.toRawUTF8()));
            handled = true;
            return;
        }
    }

    auto handler = commandMap.find (command);

    if (handler != commandMap.end())
        handled = handler->second (command);   // an empty handler is std::bad_function_call
}

void AEPlugin::idle()
{
    // The counter starts at 0, so the first call makes it 1 and the tenth wraps it to 0: slow
    // ticks are calls 10, 20, 30 and so on.
    tickCounter = (tickCounter + 1) % 10;
    const bool slowTick = (tickCounter == 0);
    bool colorsChanged = false;

    if (slowTick)
    {
        // The remembered colour starts at 0, so the first slow tick refreshes for any other
        // background, even though the constructor has already loaded the colours.
        const auto background = AEColors::getBackgroundColor();

        // The colour is remembered only once the refresh it asks for succeeded: after a failed
        // one the next tenth tick tries again instead of keeping the old scheme's colours.
        if (background != lastBackgroundColor)
        {
            refreshLookAndFeel();
            lastBackgroundColor = background;
            colorsChanged = true;
        }
    }

    // An exception from this or from slowIdleTick leaves idle at once, and the panels get no
    // update in that tick.
    idleTick();

    if (slowTick)
        slowIdleTick();

    auto& registry = panelRegistry();
    // Panels added during the loop wait for the next tick. The second test in the loop covers a
    // registry that shrinks while panel code runs.
    const size_t end = registry.size();

    for (size_t i = 0; i < end && i < registry.size(); ++i)
    {
        // This copy keeps the panel alive through the calls below, even if one of them makes the
        // registry drop its own pointer.
        std::shared_ptr<AEPanel> panel = registry[i].panel;

        if (panel == nullptr)
            continue;

        A_Boolean tabShown = false, frontmost = false;
        throwIfHostError (hostPanelSuite->AEGP_IsShown ((const A_u_char*) registry[i].matchName.toRawUTF8(),
                                                        &tabShown, &frontmost));

        const bool nowShown = tabShown != 0;

        if (nowShown != registry[i].shown)
        {
            // Stored before the call, so each change is announced once: if shown() or hidden()
            // throws, the tick ends but the next one does not repeat it.
            registry[i].shown = nowShown;

            if (nowShown)
                panel->shown();
            else
                panel->hidden();
        }

        if (! nowShown)
            continue;

        if (colorsChanged)
        {
            if (auto* component = panel->getComponent())
            {
                component->sendLookAndFeelChange();
                component->repaint();
            }
        }

        // A failure stays with its panel: its slow update and the panels after it still run.
        try { panel->update (frontmost != 0); } catch (...) {}

        if (slowTick)
        {
            try { panel->slowUpdate (frontmost != 0); } catch (...) {}
        }
    }
}

// Drops the panels but keeps their records, so the positions given to the create-panel hooks stay
// valid until the destructor clears the registry. It is static because the death hook also calls
// it when it has no object.
void AEPlugin::releasePanels()
{
    closeAllModalWindows();

    for (auto& info : panelRegistry())
        info.panel.reset();
}

//==============================================================================
void registerCommandHook (AEPlugin* plugin)
{
    throwIfHostError (AESuiteHandler::getRegisterSuite()->AEGP_RegisterCommandHook (
        hostPluginId, AEGP_HP_BeforeAE, 0, &commandHook, (AEGP_CommandRefcon) plugin));
}

void registerIdleHook (AEPlugin* plugin)
{
    throwIfHostError (AESuiteHandler::getRegisterSuite()->AEGP_RegisterIdleHook (
        hostPluginId, &idleHook, (AEGP_IdleRefcon) plugin));
}

void registerDeathHook (AEPlugin* plugin)
{
    throwIfHostError (AESuiteHandler::getRegisterSuite()->AEGP_RegisterDeathHook (
        hostPluginId, &deathHook, (AEGP_DeathRefcon) plugin));
}

void registerUpdateMenuHook (AEPlugin* plugin)
{
    throwIfHostError (AESuiteHandler::getRegisterSuite()->AEGP_RegisterUpdateMenuHook (
        hostPluginId, &updateMenuHook, (AEGP_UpdateMenuRefcon) plugin));
}

void enableCommand (A_long commandId)
{
    throwIfHostError (AESuiteHandler::getCommandSuite()->AEGP_EnableCommand (commandId));
}

void checkMarkMenuCommand (A_long commandId, bool checked)
{
    throwIfHostError (AESuiteHandler::getCommandSuite()->AEGP_CheckMarkMenuCommand (commandId, checked));
}

//==============================================================================
A_Err commandHook (AEGP_GlobalRefcon, AEGP_CommandRefcon refcon, AEGP_Command command,
                   AEGP_HookPriority, A_Boolean alreadyHandled, A_Boolean* handled)
{
    return hostBoundary ([&]
    {
        // A null handled pointer is replaced by a local flag. The flag is cleared before pluginFor
        // can throw, so a refused refcon still reports the command as not handled.
        A_Boolean unused = false;
        A_Boolean& handledFlag = handled != nullptr ? *handled : unused;
        handledFlag = false;
        pluginFor (refcon)->handleCommand (command, alreadyHandled != 0, handledFlag);
    });
}

A_Err updateMenuHook (AEGP_GlobalRefcon, AEGP_UpdateMenuRefcon refcon, AEGP_WindowType activeWindow)
{
    return hostBoundary ([&] { pluginFor (refcon)->updateMenu (activeWindow); });
}

A_Err idleHook (AEGP_GlobalRefcon, AEGP_IdleRefcon refcon, A_long*)
{
    return hostBoundary ([&] { pluginFor (refcon)->idle(); });
}

A_Err deathHook (AEGP_GlobalRefcon, AEGP_DeathRefcon refcon)
{
    AEPlugin* plugin = nullptr;

    const A_Err released = hostBoundary ([&]
    {
        // A null refcon releases the panels and deletes nothing. One that does not match throws
        // here, so nothing is released or deleted and the error is returned. Assigning plugin
        // before the release lets the deletion go ahead even if the release fails.
        if (refcon != nullptr)
            plugin = pluginFor (refcon);

        AEPlugin::releasePanels();
    });

    // Even when releasing the panels failed, the object goes: its destructor still stores the
    // settings, shuts JUCE down and releases the suites. The failure is still reported, and so is
    // a failure to store the settings, which the destructor finished its teardown after.
    A_Err stored = A_Err_NONE;

    if (plugin != nullptr)
    {
        // Emptied first, so that only a failure from this deletion can be reported.
        settingsWriteFailure = nullptr;
        delete plugin;

        stored = hostBoundary ([]
        {
            // The exchange empties the slot before rethrowing, so the stored exception does not
            // outlive this call.
            if (auto failure = std::exchange (settingsWriteFailure, nullptr))
                std::rethrow_exception (failure);
        });
    }

    // The earlier failure wins: when both steps fail, the host gets the code from releasing the
    // panels.
    return released != A_Err_NONE ? released : stored;
}

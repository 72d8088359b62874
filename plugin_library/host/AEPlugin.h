#pragma once

#include "AEGPInterface.h"
#include "AEPanelInfo.h"
#include "AESuiteHandler.h"

#include <functional>
#include <map>
#include <memory>

namespace juce { class AELookAndFeel; }

/** The one plug-in object of the process.

    The product derives from it once; EntryPointFunc makes that object and the host's death hook
    deletes it. It holds the two suites without which the module does not start, owns the suite
    handler, publishes the host context, makes the host's user-interface thread JUCE's message
    thread, owns JUCE's default look and feel, loads the product's settings when it is made and
    saves them when it goes, and serves the host's command, idle, death and update-menu hooks.
*/
class AEPlugin
{
public:
    AEPlugin (const SPBasicSuite* basicSuite, A_long majorVersion, A_long minorVersion, AEGP_PluginID pluginId);
    virtual ~AEPlugin();

    virtual void idleTick() {}
    virtual void slowIdleTick() {}

    /** Adds a panel's Window-menu command, its record and its create-panel hook. */
    A_long registerPanel (const juce::String& menuName, const juce::String& title,
                          const juce::String& matchName, AEPanelFactory factory);
    static AEPanelInfo& getPanelInfo (size_t index);
    static size_t addPanelInfo (const AEPanelInfo& info);

    void refreshLookAndFeel();
    void updateMenu (AEGP_WindowType activeWindow);
    void handleCommand (AEGP_Command command, bool alreadyHandled, A_Boolean& handled);
    void idle();
    static void releasePanels();

    /** The live plug-in object, or null: hooks that the host still calls after the object went
        must not reach it. */
    static AEPlugin* getInstance() noexcept;

    using CommandHandler = std::function<bool (A_long)>;

private:
    /** A suite the object acquires itself and releases through the basic suite that gave it. */
    struct HeldSuite
    {
        HeldSuite (const SPBasicSuite* basic, const char* name, A_long version);
        ~HeldSuite();

        const SPBasicSuite* basic;
        const char* name;
        A_long version;
        const void* suite = nullptr;
    };

    HeldSuite panelSuite;
    HeldSuite advTimeSuite;
    AESuiteHandler suiteHandler;
    AEGP_PluginID pluginId;
    juce::int32 tickCounter = 0;
    juce::uint32 lastBackgroundColor = 0;
    std::unique_ptr<juce::AELookAndFeel> lookAndFeel;
    std::map<A_long, CommandHandler> commandMap;

    void undoConstruction() noexcept;

    JUCE_DECLARE_NON_COPYABLE (AEPlugin)
};

/** Nothing but a virtual destructor; offered by the library, made by nobody here. */
class AELayer
{
public:
    virtual ~AELayer() = default;
};

void registerCommandHook (AEPlugin*);
void registerIdleHook (AEPlugin*);
void registerDeathHook (AEPlugin*);
void registerUpdateMenuHook (AEPlugin*);
void enableCommand (A_long commandId);
void checkMarkMenuCommand (A_long commandId, bool checked);

extern "C"
{
A_Err commandHook (AEGP_GlobalRefcon, AEGP_CommandRefcon refcon, AEGP_Command command,
                   AEGP_HookPriority priority, A_Boolean alreadyHandled, A_Boolean* handled);
A_Err updateMenuHook (AEGP_GlobalRefcon, AEGP_UpdateMenuRefcon refcon, AEGP_WindowType activeWindow);
A_Err deathHook (AEGP_GlobalRefcon, AEGP_DeathRefcon refcon);
A_Err idleHook (AEGP_GlobalRefcon, AEGP_IdleRefcon refcon, A_long* maxSleep);
}

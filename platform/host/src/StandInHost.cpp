/*
 * Acts as the host application for one plug-in module: it loads the module, calls its hooks and
 * panel callbacks, and records each such call with its result in the log. loadModule() runs the
 * entry point, which registers hooks; the tick loops, menu calls and panel methods then look those
 * hooks up in the registry. Panels move between closed, open and frontmost, and toggles that were
 * asked for wait in a list until the next tick serves them. unload() undoes this in a fixed order,
 * with the module's code unmapped last.
 */
#include <host/StandInHost.h>
#include <host/ModuleFile.h>
#include <host/ProjectFile.h>

#include "HostSuites.h"
#include "SuiteCall.h"

#include <chrono>
#include <stdexcept>

namespace glanceway_host
{

namespace
{
    // Set by the constructor and cleared by the destructor, so current() gives null when no host
    // exists.
    StandInHost* currentHost = nullptr;

    // Modules whose entry point failed: they stay mapped, since code they started (an event
    // source, a thread) may still point into them, and are never called again.
    std::vector<void*>& failedModules()
    {
        static std::vector<void*> handles;
        return handles;
    }

    // The entry is added once the hook has returned, so whatever gets logged during the hook
    // stands before it.
    void logHookCall (CallLog& log, CallLogEntry::Kind kind, const std::string& function, const std::string& args,
                      A_Err result, const std::string& outputs)
    {
        CallLogEntry e;
        e.kind = kind;
        e.function = function;
        e.arguments = args;
        e.result = result;
        e.outputs = outputs;
        log.add (std::move (e));
    }

    // A hook that throws has broken the module's side of the contract; the host records it as a
    // failed call instead of unwinding through its own loop.
    template <typename Fn>
    A_Err guarded (Fn&& fn, bool& threw)
    {
        // threw tells an exception apart from a hook that itself returned A_Err_GENERIC, as both
        // give the same error code. It is reset on entry, so callers may reuse the variable.
        threw = false;
        try
        {
            return fn();
        }
        catch (...)
        {
            threw = true;
            return A_Err_GENERIC;
        }
    }
}

const char* LoadReport::stageName (Stage s)
{
    switch (s)
    {
        case Stage::notLoaded:               return "not loaded";
        case Stage::fileUnreadable:          return "file unreadable";
        case Stage::noRegistrationResource:  return "no registration resource";
        case Stage::badRegistrationResource: return "bad registration resource";
        case Stage::openFailed:              return "the module could not be opened";
        case Stage::entryPointMissing:       return "entry point missing";
        case Stage::entryPointFailed:        return "entry point failed";
        case Stage::loaded:                  return "loaded";
        case Stage::unloaded:                return "unloaded";
    }
    return "?";
}

StandInHost* StandInHost::current()
{
    return currentHost;
}

StandInHost::StandInHost (HostOptions options)
    : opts (std::move (options)), hostThread (std::this_thread::get_id())
{
    // The check comes before currentHost is set. A constructor that throws runs no destructor, so
    // the first host stays current.
    if (currentHost != nullptr)
        throw std::logic_error ("only one StandInHost may exist at a time");
    currentHost = this;

    // An unknown scheme name falls back to "dark" instead of failing the construction.
    if (! hostColors.setScheme (opts.colorScheme))
        hostColors.setScheme ("dark");
    if (! opts.persistentDataFile.empty())
        persistentLoad = persistent.loadFromFile (opts.persistentDataFile);
}

StandInHost::~StandInHost()
{
    // The module goes first, while its windows and the current() pointer still exist for its death
    // hooks. destroyContainers() then covers a host with no module loaded.
    if (isLoaded())
        unload();
    destroyContainers();
    currentHost = nullptr;
}

SPBasicSuite* StandInHost::basicSuite()
{
    return HostSuites::basic();
}

// Acquisitions minus releases for one suite and version: 3 acquired and 2 released leave 1. The
// result is negative when more were released than acquired, and 0 for a suite that was never
// counted.
int StandInHost::heldCount (const std::string& name, A_long version) const
{
    auto it = suiteCounts.find ({ name, version });
    return it == suiteCounts.end() ? 0 : it->second.first - it->second.second;
}

//==============================================================================
A_Err StandInHost::failLoad (LoadReport::Stage stage, A_Err error, const std::string& message)
{
    report.stage = stage;
    report.error = error;
    report.message = message;
    return error;
}

// Goes through the stages in order and stops at the first that fails, leaving its stage and
// message in the report. A call while a module is loaded returns A_Err_GENERIC and leaves that
// module's report alone.
A_Err StandInHost::loadModule (const std::string& path)
{
    if (isLoaded())
        return A_Err_GENERIC;

    report = LoadReport {};
    report.path = path;
    moduleRefcon = nullptr;
    // This must be set before the entry point runs, since that is where the module registers its
    // hooks.
    acceptingHooks = true;

    // The host reads the resource from a file and then opens a module: both must be the same
    // file, so the module is always named by its absolute, resolved path.
    const std::string modulePath = ModuleFile::absolutePath (path);
    if (modulePath.empty())
        return failLoad (LoadReport::Stage::fileUnreadable, A_Err_GENERIC, "cannot read " + path);
    report.path = modulePath;

    // The registration resource comes first, read from the file without running any of it.
    const auto found = ModuleFile::readRegistrationResource (modulePath);
    if (found.status == ModuleFile::Resource::Status::unreadable)
        return failLoad (LoadReport::Stage::fileUnreadable, A_Err_GENERIC, found.message);
    if (! found.ok())
        return failLoad (LoadReport::Stage::noRegistrationResource, A_Err_GENERIC, found.message);
    auto parsed = RegistrationResource::parse (found.bytes);
    if (! parsed.ok)
        return failLoad (LoadReport::Stage::badRegistrationResource, A_Err_GENERIC, parsed.message);
    // Stored before the module is opened, so a report of a later failure still shows what the
    // resource said.
    report.haveResource = true;
    report.resource = parsed.resource;

    std::string openError;
    void* handle = ModuleFile::open (modulePath, openError);
    if (handle == nullptr)
        return failLoad (LoadReport::Stage::openFailed, A_Err_GENERIC, openError);

    auto entry = reinterpret_cast<AEGP_PluginInitFuncPrototype> (ModuleFile::symbol (handle, parsed.resource.entryPoint.c_str()));
    if (entry == nullptr)
    {
        // The entry point has not been called yet, so the module can be closed here. After a
        // failed entry point it has to stay mapped.
        ModuleFile::close (handle);
        return failLoad (LoadReport::Stage::entryPointMissing, A_Err_GENERIC,
                         "the module exports no \"" + parsed.resource.entryPoint + "\"");
    }

    // The handle is stored before the entry point runs, so moduleSymbol() already works during
    // that call.
    moduleHandle = handle;
    AEGP_GlobalRefcon refcon = nullptr;
    bool threw = false;
    // The module writes its refcon through the pointer. It is copied to moduleRefcon only after
    // the call returns, so until then moduleRefcon is null.
    const A_Err err = guarded ([&] { return entry (HostSuites::basic(), opts.majorVersion, opts.minorVersion,
                                                   opts.pluginId, &refcon); }, threw);
    moduleRefcon = refcon;
    logHookCall (log, CallLogEntry::Kind::entryPoint, parsed.resource.entryPoint,
                 "major=" + fmt::num (opts.majorVersion) + ", minor=" + fmt::num (opts.minorVersion)
                     + ", plugin=" + fmt::num (opts.pluginId),
                 err, (threw ? std::string ("threw an exception ") : std::string()) + "global_refcon=" + fmt::ptr (refcon));

    if (err != A_Err_NONE)
    {
        // The module did not start: whatever it registered on the way is never called.
        hookRegistry.removePlugin (opts.pluginId);
        acceptingHooks = false;
        failedModules().push_back (handle);
        moduleHandle = nullptr;
        return failLoad (LoadReport::Stage::entryPointFailed, err,
                         threw ? "the entry point threw an exception"
                               : "the entry point returned " + std::to_string (err));
    }

    report.stage = LoadReport::Stage::loaded;
    return A_Err_NONE;
}

// Each step here relies on the ones before it: death hooks run while everything still exists, then
// hooks, windows and panel callbacks are dropped, the persistent data is saved, and only then is
// the code closed. A failing death hook does not stop the others; the first error is returned at
// the end. Without a loaded module nothing happens and the result is A_Err_NONE.
A_Err StandInHost::unload()
{
    if (! isLoaded())
        return A_Err_NONE;

    // Visibility changes the module asked for just before it goes are dropped: no panel is
    // opened for a module that is being unloaded.
    panelState.pendingToggles.clear();
    acceptingHooks = false;
    A_Err first = A_Err_NONE;
    for (const auto& h : hookRegistry.ofKind (HookRegistration::Kind::death))
    {
        bool threw = false;
        auto fn = reinterpret_cast<AEGP_DeathHook> (h.function);
        const A_Err e = guarded ([&] { return fn (moduleRefcon, (AEGP_DeathRefcon) h.refcon); }, threw);
        logHookCall (log, CallLogEntry::Kind::hook, "deathHook", "refcon=" + fmt::ptr (h.refcon), e,
                     threw ? "threw an exception" : "");
        if (first == A_Err_NONE)
            first = e;
    }

    hookRegistry.removePlugin (opts.pluginId);
    destroyContainers();
    for (auto* p : panelState.all())
    {
        p->open = p->shown = p->frontmost = false;
        // These pointers lead into the module's code and must be gone before it is closed. The
        // panel records themselves stay, with their last size and creation count.
        p->functions = {};
        p->refcon = nullptr;
    }
    // Cleared a second time because a death hook may have asked for another toggle.
    panelState.pendingToggles.clear();

    // Saving waits until the death hooks have run, so that values written there reach the file.
    if (! opts.persistentDataFile.empty())
        savePersistentData();

    ModuleFile::close (moduleHandle);
    moduleHandle = nullptr;
    report.stage = LoadReport::Stage::unloaded;
    return first;
}

// False with an empty saveProblem means that no file is configured. The old problem text is
// cleared first, so it cannot outlast a later save.
bool StandInHost::savePersistentData()
{
    saveProblem.clear();
    if (opts.persistentDataFile.empty())
        return false;
    return persistent.saveToFile (opts.persistentDataFile, &saveProblem);
}

void* StandInHost::moduleSymbol (const char* name) const
{
    return ModuleFile::symbol (moduleHandle, name);
}

//==============================================================================
A_Err StandInHost::callIdleHooks()
{
    A_Err first = A_Err_NONE;
    for (const auto& h : hookRegistry.ofKind (HookRegistration::Kind::idle))
    {
        // Preset to one tick in milliseconds, 33 at 30 ticks per second. What the hook writes back
        // goes to the log and does not change the pace of the loops.
        A_long maxSleep = 1000 / (opts.ticksPerSecond > 0 ? opts.ticksPerSecond : 30);
        bool threw = false;
        auto fn = reinterpret_cast<AEGP_IdleHook> (h.function);
        const A_Err e = guarded ([&] { return fn (moduleRefcon, (AEGP_IdleRefcon) h.refcon, &maxSleep); }, threw);
        logHookCall (log, CallLogEntry::Kind::hook, "idleHook", "refcon=" + fmt::ptr (h.refcon), e,
                     (threw ? std::string ("threw an exception ") : std::string()) + "max_sleep=" + fmt::num (maxSleep));
        if (first == A_Err_NONE)
            first = e;
    }
    return first;
}

// Runs n ticks back to back without waiting for the clock. Toggles are served at the start of a
// tick, so a panel that an idle hook asks for opens in the next one.
void StandInHost::runIdleTicks (int n)
{
    for (int i = 0; i < n; ++i)
    {
        servePendingPanelActions();
        callIdleHooks();
        refreshContainers (false);
        pumpMessages (0);
        ++tickCount;
    }
}

void StandInHost::runRealTime (int ticks, const std::function<void (int)>& beforeTick)
{
    // The count is turned into a stop condition: with ticks = 3, beforeTick sees 0, 1 and 2, and
    // the fourth question ends the loop. With 0 or less no tick runs.
    runRealTimeWhile ([&] (int tick)
    {
        if (tick >= ticks)
            return false;
        if (beforeTick)
            beforeTick (tick);
        return true;
    });
}

// Runs paced ticks until beforeTick returns false. It is asked before any work, so a first answer
// of false runs no tick. Due times are added up from the period and not from the end of the last
// tick, which keeps small delays from piling up.
void StandInHost::runRealTimeWhile (const std::function<bool (int)>& beforeTick)
{
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds (1000000 / (opts.ticksPerSecond > 0 ? opts.ticksPerSecond : 30));
    auto next = clock::now();
    for (int i = 0;; ++i)
    {
        if (! beforeTick (i))
            break;
        servePendingPanelActions();
        callIdleHooks();
        refreshContainers (false);
        ++tickCount;
        next += period;
        // A tick that ran long (a modal dialog, a slow load) is not made up for with a burst of
        // ticks afterwards.
        if (clock::now() > next + period)
            next = clock::now();
        for (;;)
        {
            const auto now = clock::now();
            if (now >= next)
                break;
            // The cast drops fractions, so less than a millisecond gives 0 and the loop polls
            // until the tick is due.
            const int waitMs = (int) std::chrono::duration_cast<std::chrono::milliseconds> (next - now).count();
            // When the pump returns false the rest of the period is slept through, so the loop
            // does not spin.
            if (! pumpMessages (waitMs))
                std::this_thread::sleep_until (next);
        }
        // A late tick leaves the loop above without pumping, so this turn makes sure messages are
        // handled in every tick.
        pumpMessages (0);
    }
}

bool StandInHost::pumpMessages (int timeoutMs)
{
    // The loop also carries the module's own event sources (JUCE's timers and messages), so it
    // turns whether or not the host makes windows.
    return HostWindows::runLoopOnce (timeoutMs);
}

// Offers a command to the hooks in two passes, first those registered for before the host and then
// those for after it. A hook registered with command 0 gets every command. Being handled stops
// nobody: later hooks are still called and only see already_handled set. The outcome keeps the
// first error and counts the hooks called.
CommandOutcome StandInHost::callCommandHook (AEGP_Command command, bool alreadyHandled)
{
    CommandOutcome outcome;
    bool handledSoFar = alreadyHandled;
    for (AEGP_HookPriority pass : { (AEGP_HookPriority) AEGP_HP_BeforeAE, (AEGP_HookPriority) AEGP_HP_AfterAE })
    {
        for (const auto& h : hookRegistry.ofKind (HookRegistration::Kind::command))
        {
            if (h.priority != pass || (h.command != 0 && h.command != command))
                continue;
            A_Boolean handled = 0;
            bool threw = false;
            auto fn = reinterpret_cast<AEGP_CommandHook> (h.function);
            const A_Boolean already = handledSoFar ? 1 : 0;
            const A_Err e = guarded ([&] { return fn (moduleRefcon, (AEGP_CommandRefcon) h.refcon, command, pass, already, &handled); }, threw);
            logHookCall (log, CallLogEntry::Kind::hook, "commandHook",
                         "command=" + fmt::num (command) + ", priority=" + fmt::num (pass) + ", already_handled="
                             + fmt::flag (already != 0) + ", refcon=" + fmt::ptr (h.refcon),
                         e, (threw ? std::string ("threw an exception ") : std::string()) + "handled=" + fmt::flag (handled != 0));
            ++outcome.hooksCalled;
            if (outcome.error == A_Err_NONE)
                outcome.error = e;
            if (handled != 0)
            {
                outcome.handled = true;
                handledSoFar = true;
            }
        }
    }
    return outcome;
}

// All update hooks run even if one fails, and the first error is returned.
A_Err StandInHost::callUpdateMenuHook (AEGP_WindowType activeWindow)
{
    A_Err first = A_Err_NONE;
    for (const auto& h : hookRegistry.ofKind (HookRegistration::Kind::updateMenu))
    {
        bool threw = false;
        auto fn = reinterpret_cast<AEGP_UpdateMenuHook> (h.function);
        const A_Err e = guarded ([&] { return fn (moduleRefcon, (AEGP_UpdateMenuRefcon) h.refcon, activeWindow); }, threw);
        logHookCall (log, CallLogEntry::Kind::hook, "updateMenuHook",
                     "window=" + fmt::num (activeWindow) + ", refcon=" + fmt::ptr (h.refcon), e, threw ? "threw an exception" : "");
        if (first == A_Err_NONE)
            first = e;
    }
    return first;
}

std::vector<MenuModel::Entry> StandInHost::showMenu (AEGP_MenuID menu)
{
    // The hooks run before the entries are read, so the list reflects the names and enabled states
    // the module has just set.
    callUpdateMenuHook (0);
    return menuModel.entries (menu);
}

// Choosing does not update the menu itself, so the states are those left by the last showMenu(). A
// missing entry gives A_Err_GENERIC, while a disabled one gives an empty outcome without an error;
// in both cases no hook is called.
CommandOutcome StandInHost::chooseMenuEntry (AEGP_MenuID menu, const std::string& name)
{
    const auto command = menuModel.commandNamed (menu, name);
    if (command == 0)
    {
        CommandOutcome none;
        none.error = A_Err_GENERIC;
        return none;
    }
    if (! menuModel.state (command).enabled)
        return {};
    return callCommandHook (command, false);
}

bool StandInHost::setColorScheme (const std::string& name)
{
    return hostColors.setScheme (name);
}

bool StandInHost::openProjectFile (const std::string& path, std::string* error)
{
    std::string why;
    const bool ok = ProjectFile::loadFile (path, projectModel, why);
    // Written on success as well, so text from an earlier attempt does not remain.
    if (error != nullptr)
        *error = why;
    return ok;
}

bool StandInHost::selectItem (const std::string& name)
{
    auto* item = projectModel.itemNamed (name);
    // An unknown name passes null, as the script's deselect step does, so it does not leave the
    // old selection in place.
    projectModel.select (item);
    return item != nullptr;
}

//==============================================================================
A_Err StandInHost::callCreatePanelHook (WorkspacePanels::Panel& panel)
{
    const auto* reg = hookRegistry.createPanelHook (panel.matchName);
    if (reg == nullptr)
        return A_Err_GENERIC;

    // Defaults apply only to a panel without a size; one that was open or resized before comes
    // back at its old size.
    if (panel.width <= 0 || panel.height <= 0)
    {
        panel.width = opts.panelWidth;
        panel.height = opts.panelHeight;
    }
    // Without windows the hook is still called, with a null container.
    panel.container = opts.useWindows
                        ? hostWindows.createContainer (panel.title.empty() ? panel.matchName : panel.title,
                                                  opts.panelX, opts.panelY, panel.width, panel.height)
                        : nullptr;
    panel.handle = panelState.newHandle();
    // The old table and refcon belong to the panel's previous life and must not be used while the
    // hook runs.
    panel.functions = {};
    panel.refcon = nullptr;
    panel.open = true;
    panel.shown = true;
    panel.frontmost = true;
    ++panel.timesCreated;

    auto fn = reinterpret_cast<AEGP_CreatePanelHook> (reg->function);
    // The hook writes into locals, so what a failing hook leaves there never reaches the panel.
    AEGP_PanelFunctions1 table {};
    AEGP_PanelRefcon refcon = nullptr;
    bool threw = false;
    const auto hookRefcon = (AEGP_CreatePanelRefcon) reg->refcon;
    const A_Err e = guarded ([&] { return fn (moduleRefcon, hookRefcon, panel.container, panel.handle, &table, &refcon); }, threw);
    logHookCall (log, CallLogEntry::Kind::hook, "createPanelHook",
                 "match=" + fmt::text (panel.matchName.c_str()) + ", refcon=" + fmt::ptr (reg->refcon) + ", container="
                     + fmt::ptr (panel.container) + ", panel=" + fmt::ptr (panel.handle),
                 e, (threw ? std::string ("threw an exception ") : std::string()) + "panel_refcon=" + fmt::ptr (refcon));

    // The module's table and refcon are trusted only from a hook that succeeded.
    if (e == A_Err_NONE)
    {
        panel.functions = table;
        panel.refcon = refcon;
    }

    // Earlier containers go only now: their panel object has been released by the hook above.
    for (auto w : panel.retiredContainers)
        hostWindows.destroy (w);
    panel.retiredContainers.clear();
    return e;
}

// An open panel is only brought forward, without calling the module. The registry is asked before
// ensure(), so an unknown name creates no panel record.
A_Err StandInHost::openPanel (const std::string& matchName)
{
    if (hookRegistry.createPanelHook (matchName) == nullptr)
        return A_Err_GENERIC;
    auto& panel = panelState.ensure (matchName);
    if (panel.open)
    {
        panel.shown = true;
        panel.frontmost = true;
        hostWindows.show (panel.container, true);
        return A_Err_NONE;
    }
    return callCreatePanelHook (panel);
}

// The window is hidden and set aside, not destroyed, because the module's panel object may still
// be attached to it. It is destroyed after the next create hook for this panel or by
// destroyContainers().
void StandInHost::closePanel (const std::string& matchName)
{
    auto* panel = panelState.find (matchName);
    if (panel == nullptr || ! panel->open)
        return;
    panel->open = panel->shown = panel->frontmost = false;
    if (panel->container != nullptr)
    {
        hostWindows.show (panel->container, false);
        panel->retiredContainers.push_back (panel->container);
        panel->container = nullptr;
    }
}

// Closes the panel only when it is both open and frontmost. One that is open behind others comes
// to the front, and a closed one is opened.
A_Err StandInHost::togglePanel (const std::string& matchName)
{
    auto* panel = panelState.find (matchName);
    if (panel != nullptr && panel->open && panel->frontmost)
    {
        closePanel (matchName);
        return A_Err_NONE;
    }
    return openPanel (matchName);
}

void StandInHost::setPanelFrontmost (const std::string& matchName, bool frontmost)
{
    if (auto* panel = panelState.find (matchName))
        if (panel->open)
            panel->frontmost = frontmost;
}

// Returns false without storing anything when the panel is not open. Otherwise the size is kept
// even if there is no window to resize, so the result speaks only for the window.
bool StandInHost::resizePanel (const std::string& matchName, int width, int height)
{
    auto* panel = panelState.find (matchName);
    if (panel == nullptr || ! panel->open)
        return false;
    panel->width = width;
    panel->height = height;
    return hostWindows.resize (panel->container, width, height);
}

bool StandInHost::paintPanel (const std::string& matchName)
{
    auto* panel = panelState.find (matchName);
    return panel != nullptr && panel->open && hostWindows.paint (panel->container);
}

bool StandInHost::snapshotPanel (const std::string& matchName, const std::string& pngPath, std::string& error)
{
    auto* panel = panelState.find (matchName);
    if (panel == nullptr || ! panel->open || panel->container == nullptr)
    {
        error = "the panel \"" + matchName + "\" has no open container window";
        return false;
    }
    // Let the module finish painting what is pending before the screen is read.
    refreshContainers (true);
    // Five turns of the loop give the module's own messages time to be handled after the forced
    // repaint.
    for (int i = 0; i < 5; ++i)
        pumpMessages (10);
    return HostWindows::snapshot (panel->container, pngPath, error);
}

// count goes in as the room offered and comes back as what the module reports. It is clamped
// before the buffer is read: with a capacity of 8, a reported 20 reads 8 and a negative count
// reads none. After an error sizes stays empty, but the log still shows the raw count.
A_Err StandInHost::panelSnapSizes (const std::string& matchName, std::vector<A_LPoint>& sizes, A_long capacity)
{
    sizes.clear();
    auto* panel = panelState.find (matchName);
    if (panel == nullptr || ! panel->open || panel->functions.GetSnapSizes == nullptr || capacity < 0)
        return A_Err_GENERIC;

    std::vector<A_LPoint> buffer ((std::size_t) capacity);
    A_long count = capacity;
    bool threw = false;
    const A_Err e = guarded ([&] { return panel->functions.GetSnapSizes (panel->refcon, buffer.data(), &count); }, threw);
    std::string sizesText;
    if (e == A_Err_NONE)
    {
        const auto n = std::max<A_long> (0, std::min (count, capacity));
        for (A_long i = 0; i < n; ++i)
        {
            sizes.push_back (buffer[(std::size_t) i]);
            sizesText += " " + fmt::num (buffer[(std::size_t) i].x) + "x" + fmt::num (buffer[(std::size_t) i].y);
        }
    }
    logHookCall (log, CallLogEntry::Kind::panelCallback, "GetSnapSizes",
                 "match=" + fmt::text (matchName.c_str()) + ", capacity=" + fmt::num (capacity), e,
                 (threw ? std::string ("threw an exception ") : std::string()) + "count=" + fmt::num (count) + sizesText);
    return e;
}

FlyoutMenu StandInHost::panelFlyout (const std::string& matchName, A_long capacity)
{
    FlyoutMenu menu;
    auto* panel = panelState.find (matchName);
    if (panel == nullptr || ! panel->open || panel->functions.PopulateFlyout == nullptr || capacity < 0)
    {
        menu.error = A_Err_GENERIC;
        return menu;
    }

    std::vector<AEGP_FlyoutMenuItem> items ((std::size_t) capacity);
    A_long count = capacity;
    bool threw = false;
    menu.error = guarded ([&] { return panel->functions.PopulateFlyout (panel->refcon, items.data(), &count); }, threw);
    // Kept unclamped, so a caller can compare it with the entries actually listed.
    menu.reportedCount = count;
    if (menu.error == A_Err_NONE)
    {
        const auto n = std::max<A_long> (0, std::min (count, capacity));
        for (A_long i = 0; i < n; ++i)
        {
            const auto& it = items[(std::size_t) i];
            FlyoutEntry e;
            e.indent = it.indent;
            e.mark = it.type;
            e.enabled = it.enabledB != 0;
            e.command = it.cmdID;
            // Separates an item with no name at all from one whose name is empty.
            e.hasText = it.utf8NameZ != nullptr;
            if (e.hasText)
                e.text = reinterpret_cast<const char*> (it.utf8NameZ);
            menu.entries.push_back (e);
        }
    }
    logHookCall (log, CallLogEntry::Kind::panelCallback, "PopulateFlyout",
                 "match=" + fmt::text (matchName.c_str()) + ", capacity=" + fmt::num (capacity), menu.error,
                 (threw ? std::string ("threw an exception ") : std::string()) + "count=" + fmt::num (count));
    return menu;
}

A_Err StandInHost::panelFlyoutCommand (const std::string& matchName, AEGP_FlyoutMenuCmdID command)
{
    auto* panel = panelState.find (matchName);
    // A panel that cannot take the command is refused before any call, so this case leaves no log
    // entry.
    if (panel == nullptr || ! panel->open || panel->functions.DoFlyoutCommand == nullptr)
        return A_Err_GENERIC;
    bool threw = false;
    const A_Err e = guarded ([&] { return panel->functions.DoFlyoutCommand (panel->refcon, command); }, threw);
    logHookCall (log, CallLogEntry::Kind::panelCallback, "DoFlyoutCommand",
                 "match=" + fmt::text (matchName.c_str()) + ", command=" + fmt::num (command), e, threw ? "threw an exception" : "");
    return e;
}

void StandInHost::servePendingPanelActions()
{
    // The list is taken over first because opening a panel runs module code that may ask for more
    // toggles. Those go into the emptied list and wait for the next turn, so this loop is not
    // changed while it runs.
    auto pending = std::move (panelState.pendingToggles);
    panelState.pendingToggles.clear();
    for (const auto& match : pending)
        togglePanel (match);
}

std::vector<std::string> StandInHost::modulePanelNames() const
{
    std::vector<std::string> names;
    for (const auto& h : hookRegistry.ofKind (HookRegistration::Kind::createPanel))
        names.push_back (h.matchName);
    return names;
}

// Follows the registry's order, not the order in which panels were opened, and gives an empty
// string when none is open.
std::string StandInHost::firstOpenPanel() const
{
    for (const auto& name : modulePanelNames())
        if (const auto* p = panelState.find (name))
            if (p->open)
                return name;
    return {};
}

bool StandInHost::containerCloseRequested (HWND container)
{
    // Panels without a window have a null container too, so a null argument would otherwise close
    // one of them.
    if (container == nullptr)
        return false;
    for (auto* p : panelState.all())
        if (p->open && p->container == container)
        {
            // This takes the same path as any other close, so the window is hidden now and
            // destroyed later.
            closePanel (p->matchName);
            return true;
        }
    return false;
}

void StandInHost::refreshContainers (bool now)
{
    for (auto* p : panelState.all())
        if (p->open && p->container != nullptr)
            HostWindows::keepPainted (p->container, now);
}

// Covers both the windows in use and those set aside by closePanel(). Pointers and lists are
// emptied as it goes, so the second call, from the destructor after unload(), does not destroy a
// window twice.
void StandInHost::destroyContainers()
{
    for (auto* p : panelState.all())
    {
        hostWindows.destroy (p->container);
        p->container = nullptr;
        for (auto w : p->retiredContainers)
            hostWindows.destroy (w);
        p->retiredContainers.clear();
    }
}

//==============================================================================
void StandInHost::noteUnexpectedCall (const std::string& what)
{
    // A repeated call raises its count instead of adding a line, and the list keeps the order of
    // first appearance.
    for (auto& [text, count] : unexpectedCalls)
        if (text == what)
        {
            ++count;
            return;
        }
    unexpectedCalls.emplace_back (what, 1);
}

// Gathers the counters into one copy and changes nothing, so it can be taken at any point. What is
// still held shows as the difference between a pair, such as acquired and released.
BalanceReport StandInHost::balance() const
{
    BalanceReport b;
    for (const auto& [key, counts] : suiteCounts)
    {
        BalanceReport::SuiteCount s;
        s.name = key.first;
        s.version = key.second;
        s.acquired = counts.first;
        s.released = counts.second;
        b.suites.push_back (s);
    }
    b.memoryAllocated = memoryHandles.allocatedCount();
    b.memoryFreed = memoryHandles.freedCount();
    b.memoryFreedWhileLocked = memoryHandles.freedWhileLocked();
    b.memoryLive = memoryHandles.liveDescriptions();
    b.renderOptionsMade = frameRenderer.optionsMade;
    b.renderOptionsDisposed = frameRenderer.optionsDisposed;
    b.framesCheckedOut = frameRenderer.framesCheckedOut;
    b.framesCheckedIn = frameRenderer.framesCheckedIn;
    b.misuses = misuses;
    b.unexpectedCalls = unexpectedCalls;
    b.callsFromOtherThreads = otherThreadCalls.load();
    return b;
}

} // namespace glanceway_host

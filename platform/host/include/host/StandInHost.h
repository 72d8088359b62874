#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <aegp/AEGP.h>

#include <host/BalanceReport.h>
#include <host/CallLog.h>
#include <host/FaultInjector.h>
#include <host/FrameRenderer.h>
#include <host/HookRegistry.h>
#include <host/HostColors.h>
#include <host/HostWindows.h>
#include <host/MemoryHandles.h>
#include <host/MenuModel.h>
#include <host/PersistentData.h>
#include <host/ProjectModel.h>
#include <host/RegistrationResource.h>
#include <host/WorkspacePanels.h>

namespace glanceway_host
{

/** How the stand-in host presents itself and where it keeps its files. */
struct HostOptions
{
    A_long majorVersion = 112;          // the host API version handed to the entry point
    A_long minorVersion = 0;
    AEGP_PluginID pluginId = 42;        // the id the module is given
    std::string colorScheme = "dark";   // "dark" or "light"
    std::string persistentDataFile;     // read at start, written at unload; empty: kept in memory
    bool useWindows = true;             // panel containers through the Win32 stand-in (when there is a display)
    int ticksPerSecond = 30;            // idle rate of the real-time loop
    A_long panelWidth = 480, panelHeight = 360;   // size of a newly opened panel's container
    int panelX = 0, panelY = 0;                   // where a newly opened panel's container appears
};

/** What happened to the last loadModule. */
struct LoadReport
{
    enum class Stage
    {
        notLoaded, fileUnreadable, noRegistrationResource, badRegistrationResource,
        openFailed, entryPointMissing, entryPointFailed, loaded, unloaded
    };

    Stage stage = Stage::notLoaded;
    A_Err error = A_Err_NONE;           // the entry point's result, or A_Err_GENERIC for the host's own refusals
    std::string path;
    std::string message;                // why it failed, readable
    bool haveResource = false;
    RegistrationResource resource;

    static const char* stageName (Stage s);
};

/** The result of offering a command to the module's command hooks. */
struct CommandOutcome
{
    A_Err error = A_Err_NONE;   // the first non-zero hook result
    bool handled = false;
    int hooksCalled = 0;
};

/** One entry of a panel's flyout menu as the host copied it out of the module's answer. */
struct FlyoutEntry
{
    A_long indent = 0;
    A_long mark = 0;
    bool enabled = false;
    A_long command = 0;
    bool hasText = false;
    std::string text;
};

/** A panel's flyout menu as the module filled it in. */
struct FlyoutMenu
{
    A_Err error = A_Err_NONE;
    A_long reportedCount = 0;          // the count the module returned
    std::vector<FlyoutEntry> entries;  // those that fitted the capacity offered
};

/** The stand-in After Effects. It loads a module file the way After Effects does (registration
    resource first, then the entry point it names), serves every suite of <aegp/AEGP.h> over its
    project, menus, panels, colours and persistent data, drives the module's hooks from its idle
    loop, and records every call for tests. One host exists per process at a time: the suites are
    plain C functions and find it through StandInHost::current(). All of it runs on the thread that
    made it, which becomes the host's user-interface thread.

        StandInHost host (options);
        host.loadModule (path);           // -> A_Err
        host.runIdleTicks (30);
        host.callLog(); host.balance(); host.faults().failFunction ("AEGP_IsShown", 7);
        host.unload();
*/
class StandInHost
{
public:
    explicit StandInHost (HostOptions options = {});
    ~StandInHost();
    StandInHost (const StandInHost&) = delete;
    StandInHost& operator= (const StandInHost&) = delete;

    /** The host of this process, or null. */
    static StandInHost* current();

    const HostOptions& options() const { return opts; }

    //==============================================================================
    // The module
    /** Reads the module's registration resource, opens the file, finds the entry point the
        resource names and calls it. 0 on success; otherwise the entry point's error, or
        A_Err_GENERIC when the host refused the file (see loadReport()). After a failed entry point
        the module's hooks are dropped and never called; the file stays open until the host goes. */
    A_Err loadModule (const std::string& path);
    const LoadReport& loadReport() const { return report; }
    bool isLoaded() const { return report.stage == LoadReport::Stage::loaded; }
    /** Calls the death hooks in order, drops the module's registrations, closes its panels' containers,
        writes the persistent data file and closes the module. The first non-zero death hook result. */
    A_Err unload();
    AEGP_GlobalRefcon globalRefcon() const { return moduleRefcon; }
    /** A symbol of the loaded module (for fixtures that export test controls), or null. */
    void* moduleSymbol (const char* name) const;
    /** The basic suite the module is given; tests may call suites through it directly. */
    SPBasicSuite* basicSuite();

    //==============================================================================
    // Driving the hooks
    /** n idle ticks as fast as possible; each serves pending panel actions, calls every idle hook
        and gives the message loop one turn without waiting. */
    void runIdleTicks (int n);
    /** n idle ticks at the host's idle rate, serving the message loop in between; `beforeTick`
        (if any) runs before each tick with its number. */
    void runRealTime (int ticks, const std::function<void (int)>& beforeTick = {});
    /** Idle ticks at the host's idle rate for as long as `beforeTick` (called before each tick with
        its number, counted from 0) answers true. */
    void runRealTimeWhile (const std::function<bool (int)>& beforeTick);
    /** One round of the idle hooks; the first non-zero result. */
    A_Err callIdleHooks();
    CommandOutcome callCommandHook (AEGP_Command command, bool alreadyHandled = false);
    A_Err callUpdateMenuHook (AEGP_WindowType activeWindow = 0);
    /** The user opens a menu: update-menu hooks first, then the entries as they stand. */
    std::vector<MenuModel::Entry> showMenu (AEGP_MenuID menu);
    /** The user picks a menu entry by name: its command goes to the command hooks. */
    CommandOutcome chooseMenuEntry (AEGP_MenuID menu, const std::string& name);
    /** Gives the Win32 stand-in's message loop one turn, waiting at most timeoutMs. */
    bool pumpMessages (int timeoutMs = 0);
    int ticksRun() const { return tickCount; }

    //==============================================================================
    // Panels, as the user works them
    /** Opens (or brings to the front) a registered panel: a container window, then the create-panel hook. */
    A_Err openPanel (const std::string& matchName);
    /** Closes a panel's tab: it is no longer shown; its container is hidden and destroyed once a
        new one replaces it or the module is unloaded. */
    void closePanel (const std::string& matchName);
    /** What the Window menu does for a panel: open it when closed, close it when open. */
    A_Err togglePanel (const std::string& matchName);
    /** Another tab in the same frame comes to the front (false) or this one does (true). */
    void setPanelFrontmost (const std::string& matchName, bool frontmost);
    /** Resizes the container and sends WM_SIZING; false without a container window. */
    bool resizePanel (const std::string& matchName, int width, int height);
    /** Sends WM_PAINT to the container; false without a container window. */
    bool paintPanel (const std::string& matchName);
    /** Writes what the panel's container shows as a PNG; false, with a reason, without one. */
    bool snapshotPanel (const std::string& matchName, const std::string& pngPath, std::string& error);
    A_Err panelSnapSizes (const std::string& matchName, std::vector<A_LPoint>& sizes, A_long capacity = 8);
    FlyoutMenu panelFlyout (const std::string& matchName, A_long capacity = 64);
    A_Err panelFlyoutCommand (const std::string& matchName, AEGP_FlyoutMenuCmdID command);
    /** Carries out the visibility toggles the module asked for. */
    void servePendingPanelActions();
    /** The match names of the panels the module registered, in registration order. */
    std::vector<std::string> modulePanelNames() const;
    /** The first of them that is open, or empty. */
    std::string firstOpenPanel() const;
    /** The user clicked the close button of a container's frame: the panel's tab closes (the
        container is kept until it is replaced, as closePanel does). False for other windows. */
    bool containerCloseRequested (HWND container);

    //==============================================================================
    // Host state
    bool setColorScheme (const std::string& name);
    /** Adds the items of a project file (see ProjectFile); false, with a reason, when refused. */
    bool openProjectFile (const std::string& path, std::string* error = nullptr);
    /** The user clicks a project item by name (null name or unknown: nothing selected). */
    bool selectItem (const std::string& name);

    CallLog& callLog()                 { return log; }
    FaultInjector& faults()            { return faultInjector; }
    PersistentData& persistentData()   { return persistent; }
    ProjectModel& project()            { return projectModel; }
    MenuModel& menus()                 { return menuModel; }
    WorkspacePanels& panels()          { return panelState; }
    HostColors& colors()               { return hostColors; }
    HookRegistry& hooks()              { return hookRegistry; }
    MemoryHandles& memory()            { return memoryHandles; }
    FrameRenderer& renderer()          { return frameRenderer; }
    HostWindows& windows()             { return hostWindows; }
    const PersistentData::LoadOutcome& persistentDataLoad() const { return persistentLoad; }
    /** Why the persistent data file was not written at the last unload; empty when it was. */
    const std::string& persistentDataSaveProblem() const { return saveProblem; }
    bool savePersistentData();

    BalanceReport balance() const;

    //==============================================================================
    // Used by the suite functions
    void noteMisuse (const std::string& what) { misuses.push_back (what); }
    /** A call of a slot the host does not implement ("unexpected call to ..."), counted per text. */
    void noteUnexpectedCall (const std::string& what);
    void noteAcquire (const std::string& name, A_long version) { ++suiteCounts[{ name, version }].first; }
    void noteRelease (const std::string& name, A_long version) { ++suiteCounts[{ name, version }].second; }
    int heldCount (const std::string& name, A_long version) const;
    bool onHostThread() const { return std::this_thread::get_id() == hostThread; }
    void noteOtherThreadCall() { ++otherThreadCalls; }
    AEGP_PersistentBlobH applicationBlob() const { return (AEGP_PersistentBlobH) &persistent; }
    bool hooksAllowed() const { return acceptingHooks; }
    AEGP_PluginID loadedPluginId() const { return opts.pluginId; }

private:
    A_Err failLoad (LoadReport::Stage stage, A_Err error, const std::string& message);
    A_Err callCreatePanelHook (WorkspacePanels::Panel& panel);
    void destroyContainers();
    void refreshContainers (bool now);

    HostOptions opts;
    std::thread::id hostThread;
    CallLog log;
    FaultInjector faultInjector;
    PersistentData persistent;
    PersistentData::LoadOutcome persistentLoad;
    std::string saveProblem;
    ProjectModel projectModel;
    MenuModel menuModel;
    WorkspacePanels panelState;
    HostColors hostColors;
    HookRegistry hookRegistry;
    MemoryHandles memoryHandles;
    FrameRenderer frameRenderer;
    HostWindows hostWindows;

    LoadReport report;
    void* moduleHandle = nullptr;
    AEGP_GlobalRefcon moduleRefcon = nullptr;
    bool acceptingHooks = true;
    int tickCount = 0;
    std::map<std::pair<std::string, A_long>, std::pair<int, int>> suiteCounts;
    std::vector<std::string> misuses;
    std::vector<std::pair<std::string, int>> unexpectedCalls;   // in the order first seen
    std::atomic<int> otherThreadCalls { 0 };
};

} // namespace glanceway_host

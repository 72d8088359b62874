// Loading Glanceway.aex into the stand-in host: start-up, its failures, idle ticks, the death hook.
#include "ModuleTestSupport.h"

using namespace moduletest;

namespace
{
    // Gives the log position of the first matching call at or after from. The order checks compare
    // these positions, and a position below 0 counts as not found.
    long firstCall (CallLog& log, const std::string& function, const std::string& args = {}, std::size_t from = 0)
    {
        return log.indexOf (function, from, args);
    }

    // Keeps the order of the host's hook list, so that a comparison with an expected vector checks
    // order and number at once.
    std::vector<HookRegistration::Kind> registeredKinds (StandInHost& host)
    {
        std::vector<HookRegistration::Kind> kinds;
        for (const auto& h : host.hooks().all())
            kinds.push_back (h.kind);
        return kinds;
    }

    // Counts the palette reads in the half-open range from..to, cut off at the end of the log.
    // PF_AppGetBgColor is a different function and is not counted, which lets the tests tell the
    // cheap poll from a full refresh.
    std::size_t colourReadsBetween (CallLog& log, std::size_t from, std::size_t to)
    {
        std::size_t n = 0;
        const auto& entries = log.entries();
        for (std::size_t i = from; i < to && i < entries.size(); ++i)
            if (entries[i].function == "PF_AppGetColor")
                ++n;
        return n;
    }
}

TEST (ModuleLoad, AGoodLoadRegistersTheHooksInOrderAndTheWindowMenuEntry)
{
    StandInHost host (headless());
    ASSERT_EQ (loadModule (host), A_Err_NONE) << host.loadReport().message;

    EXPECT_EQ (host.loadReport().resource.entryPoint, "EntryPointFunc");
    EXPECT_NE (host.globalRefcon(), nullptr);

    using K = HookRegistration::Kind;
    // Vector equality also fails on an extra or repeated registration, not just on a wrong order.
    EXPECT_EQ (registeredKinds (host), (std::vector<K> { K::command, K::idle, K::death, K::updateMenu, K::createPanel }));

    const auto commandHooks = host.hooks().ofKind (K::command);
    ASSERT_EQ (commandHooks.size(), 1u);
    EXPECT_EQ (commandHooks[0].priority, AEGP_HP_BeforeAE);
    EXPECT_EQ (commandHooks[0].command, 0);
    EXPECT_EQ (host.hooks().ofKind (K::createPanel)[0].matchName, "QK Glanceway Main Panel");

    // Entries are counted rather than searched for, so a menu entry inserted twice fails too;
    // fromModule leaves out an entry of the same name that the module did not insert.
    int glancewayEntries = 0;
    for (const auto& e : host.showMenu (AEGP_Menu_WINDOW))
        glancewayEntries += (e.name == "Glanceway" && e.fromModule) ? 1 : 0;
    EXPECT_EQ (glancewayEntries, 1);

    // The two held suites come first; memory reporting goes off before the colours are read.
    auto& log = host.callLog();
    const long panelSuite = firstCall (log, "AcquireSuite", "Workspace Panel");
    const long advTime = firstCall (log, "AcquireSuite", "Adv Time");
    const long memReporting = firstCall (log, "AEGP_SetMemReportingOn");
    const long colours = firstCall (log, "PF_AppGetBgColor");
    const long settings = firstCall (log, "AEGP_GetString");
    const long commandHook = firstCall (log, "AEGP_RegisterCommandHook");
    // Only the first position needs its own check against 0. Each later one must be greater than
    // the one before it, so a call that is absent, with its negative position, breaks the chain as
    // well.
    ASSERT_GE (panelSuite, 0);
    EXPECT_LT (panelSuite, advTime);
    EXPECT_LT (advTime, memReporting);
    EXPECT_LT (memReporting, colours);
    EXPECT_LT (colours, settings);
    EXPECT_LT (settings, commandHook);

    EXPECT_EQ (host.unload(), A_Err_NONE);
    expectBalanced (host);
}

TEST (ModuleLoad, TheTenthTickRefreshesTheColoursOnceAndLaterOnlyOnAChange)
{
    StandInHost host (headless());
    ASSERT_EQ (loadModule (host), A_Err_NONE);
    auto& log = host.callLog();

    // Loading reads the colours too, so counting starts behind the load's own entries.
    const auto afterLoad = log.size();
    host.runIdleTicks (9);
    EXPECT_EQ (log.count ("PF_AppGetBgColor", afterLoad), 0u);   // the colour poll is every tenth tick

    const auto beforeTenth = log.size();
    host.runIdleTicks (1);
    EXPECT_EQ (log.count ("PF_AppGetBgColor", beforeTenth), 2u);   // the poll, then the refresh's own read
    // A full refresh is 69 palette reads. The first poll triggers one although the scheme has not
    // changed since the load.
    EXPECT_EQ (colourReadsBetween (log, beforeTenth, log.size()), 69u);

    // Ticks 11 to 40 hold the polls at 20, 30 and 40. Each reads the background colour once, finds
    // it unchanged and stops there, hence 3 background reads and no palette reads.
    const auto quiet = log.size();
    host.runIdleTicks (30);                                  // three more tenth ticks, no change
    EXPECT_EQ (log.count ("PF_AppGetBgColor", quiet), 3u);
    EXPECT_EQ (colourReadsBetween (log, quiet, log.size()), 0u);

    ASSERT_TRUE (host.setColorScheme ("light"));
    const auto switched = log.size();
    // Forty ticks have run by now, so these ten end exactly on the next poll, at tick 50, which
    // sees the new background and reads the palette again.
    host.runIdleTicks (10);
    EXPECT_EQ (colourReadsBetween (log, switched, log.size()), 69u);

    EXPECT_EQ (host.unload(), A_Err_NONE);
    expectBalanced (host);
}

TEST (ModuleLoad, AMissingHeldSuiteEndsStartUpWith13)
{
    // Each suite is withheld from a host of its own. With Adv Time missing, the Workspace Panel
    // suite has already been acquired, so the balance check also proves that a half-finished start
    // gives it back.
    for (const auto& [name, version] : { std::pair<std::string, A_long> { kAEGPWorkspacePanelSuite, 1 },
                                         std::pair<std::string, A_long> { kPFAdvTimeSuite, 1 } })
    {
        StandInHost host (headless());
        host.faults().missingSuite (name, version);
        EXPECT_EQ (loadModule (host), A_Err_MISSING_SUITE) << name;
        EXPECT_EQ (host.globalRefcon(), nullptr) << name;
        expectBalanced (host);
    }
}

TEST (ModuleLoad, AMissingLibrarySuiteEndsStartUpWith516)
{
    const std::pair<std::string, A_long> suites[] =
    {
        { kAEGPMemorySuite, 1 }, { kPFAppSuite, 6 }, { kAEGPPersistentDataSuite, 3 },
        { kAEGPRegisterSuite, 6 }, { kAEGPCommandSuite, 1 },
    };

    // These suites fail with a different code from the two held ones. After each failed entry
    // point loadModule takes a fresh copy of the module file, so no round inherits static data
    // from the one before.
    for (const auto& [name, version] : suites)
    {
        StandInHost host (headless());
        host.faults().missingSuite (name, version);
        EXPECT_EQ (loadModule (host), PF_Err_BAD_CALLBACK_PARAM) << name;
        EXPECT_EQ (host.globalRefcon(), nullptr) << name;
        expectBalanced (host);
    }
}

TEST (ModuleLoad, AHostErrorInAnyStartUpStepIs1AndUndoesEverything)
{
    const char* const steps[] =
    {
        "AEGP_SetMemReportingOn", "PF_AppGetBgColor", "PF_AppGetColor", "AEGP_GetApplicationBlob",
        "AEGP_GetString", "AEGP_RegisterCommandHook", "AEGP_RegisterIdleHook", "AEGP_RegisterDeathHook",
        "AEGP_RegisterUpdateMenuHook", "AEGP_GetUniqueCommand", "AEGP_InsertMenuCommand",
        "AEGP_RegisterCreatePanelHook",
    };

    // The injected host error is 7 but the module must answer A_Err_GENERIC, so host codes are not
    // passed through.
    for (const auto* step : steps)
    {
        StandInHost host (headless());
        host.faults().failFunction (step, 7);
        EXPECT_EQ (loadModule (host), A_Err_GENERIC) << step;
        EXPECT_EQ (host.globalRefcon(), nullptr) << step;
        // Exactly one call shows that the step was really reached, that it was not retried, and
        // that start-up stopped there: PF_AppGetColor, for one, would otherwise be called 69
        // times.
        EXPECT_EQ (host.callLog().callsTo (step).size(), 1u) << step;
        expectBalanced (host);
    }
}

TEST (ModuleLoad, AFailedPanelRegistrationStillWritesTheSettingsBack)
{
    // The panel registration fails after the four hooks were registered: the half-made object
    // goes again, and on its way stores the settings and releases every suite.
    StandInHost host (headless());
    // Emptied so that the search for the update-menu hook below can only find a call made by this
    // load.
    host.callLog().clear();
    host.faults().failFunction ("AEGP_InsertMenuCommand", 7);
    ASSERT_EQ (loadModule (host), A_Err_GENERIC);

    // Proves that the failure came late enough: the hooks were already registered when the menu
    // insertion was refused.
    EXPECT_GE (host.callLog().indexOf ("AEGP_RegisterUpdateMenuHook"), 0);
    EXPECT_EQ (storedSettings (host), defaultDocument);
    expectBalanced (host);
}

TEST (ModuleLoad, TheDeathHookStoresTheSettingsThenReleasesTheHeldSuitesLast)
{
    StandInHost host (headless());
    ASSERT_EQ (loadModule (host), A_Err_NONE);
    // Twelve ticks take the module past its first colour refresh at tick 10, so the shutdown is
    // checked on a module that has done its periodic work.
    host.runIdleTicks (12);

    auto& log = host.callLog();
    const auto beforeUnload = log.size();
    ASSERT_EQ (host.unload(), A_Err_NONE);

    const long death = log.indexOf ("deathHook", beforeUnload);
    const long setString = log.indexOf ("AEGP_SetString", beforeUnload);
    // The host logs a hook once it has returned, after the calls made inside it.
    ASSERT_GE (setString, (long) beforeUnload);
    ASSERT_GT (death, setString);

    // Collects the suite releases of the shutdown in log order. Each must come after the settings
    // were stored, including those of suites held only for a moment.
    std::vector<CallLogEntry> releases;
    for (std::size_t i = beforeUnload; i < log.size(); ++i)
    {
        if (log.entries()[i].function == "ReleaseSuite")
        {
            EXPECT_GT ((long) i, setString) << log.entries()[i].line();
            releases.push_back (log.entries()[i]);
        }
    }
    // The check on the next line indexes size() - 2, which is unsigned and would wrap around with
    // fewer than two releases.
    ASSERT_GE (releases.size(), 2u);
    // The held suites go in the reverse of the order in which start-up acquired them: Workspace
    // Panel was first in and is last out.
    EXPECT_NE (releases[releases.size() - 2].arguments.find ("Adv Time"), std::string::npos);
    EXPECT_NE (releases.back().arguments.find ("Workspace Panel"), std::string::npos);

    EXPECT_EQ (storedSettings (host), defaultDocument);
    expectBalanced (host);
}

TEST (ModuleLoad, AFailureToStoreTheSettingsStillShutsEverythingDown)
{
    StandInHost host (headless());
    ASSERT_EQ (loadModule (host), A_Err_NONE);
    // Set only after the load, so that start-up is untouched and the fault hits the store made
    // during unload. As at start-up, the host's 7 comes back as A_Err_GENERIC.
    host.faults().failFunction ("AEGP_SetString", 7);
    EXPECT_EQ (host.unload(), A_Err_GENERIC);   // reported, after the whole teardown
    expectBalanced (host);
}

TEST (ModuleLoad, AFailingShownQueryEndsTheIdleTickWith1)
{
    StandInHost host (headless());
    ASSERT_EQ (loadModule (host), A_Err_NONE);
    ASSERT_EQ (host.openPanel ("QK Glanceway Main Panel"), A_Err_NONE);
    host.faults().failFunction ("AEGP_IsShown", 7);
    EXPECT_EQ (host.callIdleHooks(), A_Err_GENERIC);
    // With the fault gone the very next tick must succeed: one failed query does not disable the
    // idle hook, and the later unload is still clean.
    host.faults().clear();
    EXPECT_EQ (host.callIdleHooks(), A_Err_NONE);
    EXPECT_EQ (host.unload(), A_Err_NONE);
    expectBalanced (host);
}

TEST (ModuleLoad, TheColourIdsFollowTheHostVersion)
{
    struct Case { A_long major; int askedForWord55; int askedForWord66; };
    // Version 111 has both ids moved up by 3 (54 to 57, 1000 to 1003). The cases 112 and 17, on
    // either side of it, use the unshifted ids, so the shift is not a simple "from this version
    // on".
    for (auto c : { Case { 111, 57, 1003 }, Case { 112, 54, 1000 }, Case { 17, 54, 1000 } })
    {
        HostOptions o = headless();
        o.majorVersion = c.major;
        StandInHost host (o);
        ASSERT_EQ (loadModule (host), A_Err_NONE) << c.major;

        const auto reads = host.callLog().callsTo ("PF_AppGetColor");
        // Stops the test before the fixed positions below are used on a shorter list. Position 53
        // is the last one before the shift and must ask for id 53 in each version.
        ASSERT_EQ (reads.size(), 69u);
        EXPECT_EQ (reads[54].arguments, "id=" + std::to_string (c.askedForWord55)) << c.major;
        EXPECT_EQ (reads[64].arguments, "id=" + std::to_string (c.askedForWord66)) << c.major;
        EXPECT_EQ (reads[53].arguments, "id=53") << c.major;
        EXPECT_EQ (host.unload(), A_Err_NONE);
    }
}

TEST (ModuleLoad, CommandsThatAreNotThePanelsAreNotTaken)
{
    StandInHost host (headless());
    ASSERT_EQ (loadModule (host), A_Err_NONE);

    const auto other = host.callCommandHook (99999);
    EXPECT_EQ (other.error, A_Err_NONE);
    EXPECT_FALSE (other.handled);

    // The panel's own command, but already handled by someone else: not taken, nothing toggled.
    const auto mark = host.callLog().size();
    // The number is handed out by the host during start-up, so it is looked up through the menu; 0
    // stays behind when the entry is not found.
    A_long panelCommand = 0;
    for (const auto& e : host.showMenu (AEGP_Menu_WINDOW))
        if (e.name == "Glanceway")
            panelCommand = e.command;
    ASSERT_NE (panelCommand, 0);

    const auto handledElsewhere = host.callCommandHook (panelCommand, true);
    EXPECT_FALSE (handledElsewhere.handled);
    EXPECT_EQ (host.callLog().count ("AEGP_ToggleVisibility", mark), 0u);

    // The count still starts at the same mark, so the single toggle belongs to this call and the
    // two refused ones added none.
    const auto ours = host.callCommandHook (panelCommand, false);
    EXPECT_TRUE (ours.handled);
    EXPECT_EQ (host.callLog().count ("AEGP_ToggleVisibility", mark), 1u);

    EXPECT_EQ (host.unload(), A_Err_NONE);
    expectBalanced (host);
}

// Loading a module the way After Effects does, driving its hooks and unloading it.
#include "TestSupport.h"
#include "fixture/FixtureState.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>
#include <unistd.h>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    // Loads the fixture modules into a StandInHost and compares two accounts of what followed: the
    // host's load report, hook list, call log and balance, and the counters the module keeps in
    // its FixtureState. That state is found by symbol, so it can be read only between a load and
    // the unload. The GLANCEWAY_FIXTURE variable picks a misbehaviour and is set before
    // loadModule, which runs the entry point. Idle ticks, menu choices and unload then drive the
    // hooks, and the balance is read last, when the module has had its chance to release what it
    // took.
    FixtureState* stateOf (StandInHost& host)
    {
        return static_cast<FixtureState*> (host.moduleSymbol ("Fixture_State"));
    }

    // Gives the hook kinds in the order the host keeps them. The cast is there because the host
    // arrives as const; the hooks are just read.
    std::vector<HookRegistration::Kind> kinds (const StandInHost& host)
    {
        std::vector<HookRegistration::Kind> out;
        for (const auto& h : const_cast<StandInHost&> (host).hooks().all())
            out.push_back (h.kind);
        return out;
    }

    // The variable belongs to the whole process, so it is cleared on both sides of a test: a mode
    // set by one test, or inherited from the shell, would change how the fixture behaves in the
    // next.
    class ModuleLoading : public ::testing::Test
    {
    protected:
        void SetUp() override    { ::unsetenv ("GLANCEWAY_FIXTURE"); }
        void TearDown() override { ::unsetenv ("GLANCEWAY_FIXTURE"); }
    };
}

TEST_F (ModuleLoading, EntryPointGetsTheHostsVersionAndIdAndHooksAreKeptInOrder)
{
    auto options = windowlessOptions();
    // The three numbers differ from one another, so arguments passed in the wrong order would be
    // noticed.
    options.majorVersion = 111;
    options.minorVersion = 3;
    options.pluginId = 77;
    StandInHost host (options);
    ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE) << host.loadReport().message;
    EXPECT_TRUE (host.isLoaded());

    auto* state = stateOf (host);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->entryCalls, 1);
    EXPECT_EQ (state->major, 111);
    EXPECT_EQ (state->minor, 3);
    EXPECT_EQ (state->pluginId, 77);
    // The fixture hands the host the address of its own state as the global refcon, which lets the
    // test compare pointers here and again in the idle hook.
    EXPECT_EQ ((void*) host.globalRefcon(), (void*) state);

    using K = HookRegistration::Kind;
    // The order is that of registration, which the front and back checks below rely on.
    EXPECT_EQ (kinds (host), (std::vector<K> { K::command, K::idle, K::death, K::updateMenu, K::createPanel }));
    EXPECT_EQ (host.hooks().all().front().priority, AEGP_HP_BeforeAE);
    EXPECT_EQ (host.hooks().all().back().matchName, "Fixture Panel Match");

    // The entry point appears in the log after the suites it acquired on the way.
    const auto entryAt = host.callLog().indexOf ("EntryPointFunc");
    // Must hold before the index is cast to an unsigned type and used to pick a log entry.
    ASSERT_GE (entryAt, 0);
    EXPECT_LT (host.callLog().indexOf ("AcquireSuite"), entryAt);
    EXPECT_NE (host.callLog().entries()[(std::size_t) entryAt].arguments.find ("major=111, minor=3, plugin=77"), std::string::npos);

    // Idle hooks get the global refcon the module stored.
    host.runIdleTicks (5);
    // One idle tick calls the idle hook once, so 5 ticks give 5 calls both in the module's counter
    // and in the host's log.
    EXPECT_EQ (state->idleCalls, 5);
    EXPECT_EQ ((void*) state->refconSeenByHooks, (void*) state);
    EXPECT_EQ (host.callLog().count ("idleHook"), 5u);
}

TEST_F (ModuleLoading, TheEntryPointNamedByTheResourceIsCalled)
{
    StandInHost host (windowlessOptions());
    ASSERT_EQ (host.loadModule (HOST_FIXTURE_ALT), A_Err_NONE) << host.loadReport().message;
    EXPECT_EQ (host.loadReport().resource.entryPoint, "FixtureAltEntry");
    // The module notes which of its entry functions ran; 2 is the one the resource names, and the
    // log uses that function's name too.
    EXPECT_EQ (stateOf (host)->entryUsed, 2);
    EXPECT_EQ (host.callLog().count ("FixtureAltEntry"), 1u);
}

TEST_F (ModuleLoading, HostRefusalsAreReportedByStage)
{
    // One row per stage at which loading can stop, in the order the stages are reached: reading
    // the file, finding the resource, opening the module, finding the entry point.
    struct Case { const char* path; LoadReport::Stage stage; const char* messagePart; };
    const Case cases[] =
    {
        { "/nonexistent/Glanceway.aex", LoadReport::Stage::fileUnreadable, "cannot read" },
        { HOST_FIXTURE_NOPIPL, LoadReport::Stage::noRegistrationResource, "section missing" },
        { HOST_FIXTURE_UNRESOLVED, LoadReport::Stage::openFailed, "glanceway_fixture_symbol_that_does_not_exist" },
        { HOST_FIXTURE_ABSENT, LoadReport::Stage::entryPointMissing, "FixtureAbsentEntry" },
    };
    for (const auto& c : cases)
    {
        StandInHost host (windowlessOptions());
        // None of these modules got to run its entry point, so the error is the host's own general
        // one. An error from the entry point is passed on unchanged, as the next test shows with
        // 7.
        EXPECT_EQ (host.loadModule (c.path), A_Err_GENERIC) << c.path;
        EXPECT_EQ (host.loadReport().stage, c.stage) << c.path;
        EXPECT_NE (host.loadReport().message.find (c.messagePart), std::string::npos) << host.loadReport().message;
        EXPECT_FALSE (host.isLoaded());
        EXPECT_TRUE (host.hooks().all().empty());
    }
    // A module refused before its entry point is not left open.
    EXPECT_EQ (dlopen (HOST_FIXTURE_ABSENT, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F (ModuleLoading, AFailedEntryPointsErrorIsReportedAndItsHooksAreNeverCalled)
{
    ::setenv ("GLANCEWAY_FIXTURE", "fail-entry=7", 1);
    StandInHost host (windowlessOptions());
    EXPECT_EQ (host.loadModule (HOST_FIXTURE), 7);
    EXPECT_EQ (host.loadReport().stage, LoadReport::Stage::entryPointFailed);
    EXPECT_EQ (host.loadReport().error, 7);
    // A failed start leaves no refcon behind, as it would point into a module that is not in use.
    EXPECT_EQ (host.globalRefcon(), nullptr);
    // It had registered four hooks before failing; the host dropped them.
    EXPECT_EQ (host.callLog().count ("AEGP_RegisterIdleHook"), 1u);
    // Registration did happen, as the log shows, so the empty list means the host threw the hooks
    // away afterwards.
    EXPECT_TRUE (host.hooks().all().empty());

    host.runIdleTicks (3);
    EXPECT_EQ (host.callLog().count ("idleHook"), 0u);
    // Unloading after a failed start is allowed and succeeds without calling the death hook, which
    // was dropped with the others.
    EXPECT_EQ (host.unload(), A_Err_NONE);
    EXPECT_EQ (host.callLog().count ("deathHook"), 0u);
}

TEST_F (ModuleLoading, UnloadCallsTheDeathHookThenClosesTheModuleAndEverythingBalances)
{
    // (When all tests share one process, a module whose start failed earlier stays mapped.)
    void* mappedBefore = dlopen (HOST_FIXTURE, RTLD_NOW | RTLD_NOLOAD);
    // With RTLD_NOLOAD, dlopen gives a handle only for a module that is already mapped, but that
    // handle counts as a reference. Without the dlclose the module would stay mapped after the
    // host's unload.
    if (mappedBefore != nullptr)
        dlclose (mappedBefore);
    StandInHost host (windowlessOptions());
    ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE);
    host.runIdleTicks (2);
    EXPECT_EQ (host.unload(), A_Err_NONE);
    EXPECT_EQ (host.loadReport().stage, LoadReport::Stage::unloaded);
    EXPECT_EQ (host.callLog().count ("deathHook"), 1u);
    // The host's data can still be read after the module has gone. This was the first run on fresh
    // data, so the counter stands at 1.
    EXPECT_EQ (host.persistentData().get ("FixtureSection", "runs"), std::optional<std::string> ("1"));
    if (mappedBefore == nullptr)
        EXPECT_EQ (dlopen (HOST_FIXTURE, RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_TRUE (host.hooks().all().empty());

    // Taken after unload, because a suite the module keeps until its death hook would count as
    // held before that.
    const auto b = host.balance();
    EXPECT_TRUE (b.ok()) << b.text();
    // Suites that were returned properly stay listed, so the size tells how many the module used
    // and not how many are left over.
    EXPECT_EQ (b.suites.size(), 7u);
    // Nothing is called after death.
    host.runIdleTicks (2);
    EXPECT_EQ (host.callLog().count ("idleHook"), 2u);
}

TEST_F (ModuleLoading, ASuiteKeptAtUnloadShowsInTheBalance)
{
    ::setenv ("GLANCEWAY_FIXTURE", "leak-suite", 1);
    StandInHost host (windowlessOptions());
    ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE);
    // A kept suite does not stop the unload; it is found afterwards, when the counts are compared.
    host.unload();
    const auto b = host.balance();
    EXPECT_FALSE (b.ok());
    const auto held = b.suitesStillHeld();
    // Guards the indexing of held[0] below.
    ASSERT_EQ (held.size(), 1u);
    EXPECT_EQ (held[0].name, kAEGPCommandSuite);
    EXPECT_EQ (held[0].version, 1);
    // The pair 1/0 is acquired against released.
    EXPECT_NE (b.text().find ("\"AEGP Command Suite\" 1: 1/0  <- unbalanced"), std::string::npos) << b.text();
}

TEST_F (ModuleLoading, AModuleThatCallsTheWrongSlotIsReportedByTheFunctionItReached)
{
    // The module means the active item and calls the Item suite's first slot.
    ::setenv ("GLANCEWAY_FIXTURE", "wrong-slot", 1);
    StandInHost host (windowlessOptions());
    // A still is selected so that the right call would have found "Clip". That gives the missing
    // name below its meaning.
    auto& clip = host.project().addFootage ({ "Clip", FootageKind::still, { "/tmp/x.png" } });
    host.project().select (&clip);
    // Loading succeeds, because the fixture makes its wrong call in the idle hook and not in its
    // entry point.
    ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE) << host.loadReport().message;
    host.runIdleTicks (3);
    EXPECT_EQ (std::string (stateOf (host)->lastName), "");   // it never got an item
    host.unload();

    EXPECT_EQ (host.callLog().count ("AEGP_GetActiveItem"), 0u);
    const auto calls = host.callLog().callsTo ("AEGP_GetFirstProjItem");
    // One wrong call per tick makes 3, and the assertion protects the use of calls[0].
    ASSERT_EQ (calls.size(), 3u) << host.callLog().text();
    // The function that was reached answers with an error instead of doing its work, so the module
    // can carry on until the unload.
    EXPECT_NE (calls[0].result, A_Err_NONE);
    EXPECT_NE (calls[0].line().find ("unexpected call to AEGP_GetFirstProjItem"), std::string::npos) << calls[0].line();

    const auto b = host.balance();
    EXPECT_FALSE (b.ok());
    // Repeated calls to the same slot are gathered into one problem with a count, so 3 calls give
    // one line.
    EXPECT_EQ (b.problems(), std::vector<std::string> { "unexpected call to AEGP_GetFirstProjItem "
                                                        "(slot 0 of \"AEGP Item Suite\" 13), 3 times" }) << b.text();
}

TEST_F (ModuleLoading, AMissingSuiteEndsTheStartWithTheModulesError)
{
    StandInHost host (windowlessOptions());
    // The fault has to be armed before loading, since the fixture asks for this suite inside its
    // entry point.
    host.faults().missingSuite (kPFAppSuite, 6);
    EXPECT_EQ (host.loadModule (HOST_FIXTURE), A_Err_MISSING_SUITE);
    const auto calls = host.callLog().callsTo ("AcquireSuite");
    ASSERT_FALSE (calls.empty());
    // The failed request is also the last one, so the module gave up at once and asked for no
    // further suites.
    EXPECT_EQ (calls.back().result, A_Err_MISSING_SUITE);
    EXPECT_NE (calls.back().arguments.find ("PF AE App Suite"), std::string::npos);
}

TEST_F (ModuleLoading, CommandHookGetsTheAlreadyHandledFlagAndTogglesThePanelOnTheNextTurn)
{
    StandInHost host (windowlessOptions());
    ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE);
    auto* state = stateOf (host);

    // With the flag set the hook is still called, but the fixture leaves the command alone: not
    // handled, and no toggle asked for.
    auto outcome = host.callCommandHook (state->command, true);
    EXPECT_FALSE (outcome.handled);
    EXPECT_EQ (outcome.hooksCalled, 1);
    EXPECT_EQ (host.callLog().callsTo ("commandHook").back().arguments.find ("already_handled=1") != std::string::npos, true);
    EXPECT_EQ (host.callLog().count ("AEGP_ToggleVisibility"), 0u);

    // This goes the way a user's choice would: from the entry's name to its command, then to the
    // command hook.
    outcome = host.chooseMenuEntry (AEGP_Menu_WINDOW, "Fixture Panel");
    EXPECT_TRUE (outcome.handled);
    EXPECT_EQ (outcome.error, A_Err_NONE);
    // The toggle is carried out by the host's loop, not inside the module's call.
    EXPECT_EQ (state->createPanelCalls, 0);
    // One turn of the loop carries out the waiting toggle and then calls the idle hooks, in the
    // order the log check below expects.
    host.runIdleTicks (1);
    EXPECT_EQ (state->createPanelCalls, 1);
    EXPECT_LT (host.callLog().indexOf ("createPanelHook"), host.callLog().indexOf ("idleHook"));

    // The update-menu hook marks the shown panel's command.
    host.showMenu (AEGP_Menu_WINDOW);
    EXPECT_EQ (state->updateMenuCalls, 1);
    // The panel is shown by now, so the hook ticks the entry; the host keeps that mark in the
    // command's state.
    EXPECT_TRUE (host.menus().state (state->command).checked);
}

TEST_F (ModuleLoading, ABareFileNameIsTheFileInTheWorkingFolderNotALibrarySearch)
{
    TempDir dir;
    // The copy has a name of its own in a fresh folder. dlopen searches the library folders for a
    // name without a slash, so passing the bare name straight on would not find it.
    writeBytes (dir.file ("Module.aex"), readBytes (HOST_FIXTURE));
    char previous[4096];
    // The working folder belongs to the whole process, so it is remembered here and put back at
    // the end, or later tests would resolve relative paths elsewhere.
    ASSERT_NE (::getcwd (previous, sizeof previous), nullptr);
    ASSERT_EQ (::chdir (dir.path().c_str()), 0);
    {
        StandInHost host (windowlessOptions());
        EXPECT_EQ (host.loadModule ("Module.aex"), A_Err_NONE) << host.loadReport().message;
        // The bare name was made absolute before it was opened and reported.
        EXPECT_EQ (host.loadReport().path.front(), '/');
        EXPECT_NE (host.loadReport().path.find ("/Module.aex"), std::string::npos);
        host.unload();
    }
    ASSERT_EQ (::chdir (previous), 0);
}

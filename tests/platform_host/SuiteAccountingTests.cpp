// The basic suite's accounting, missing suites, error injection and memory handles.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    // Every slot of a table the host hands out holds a function, up to the table's last slot.
    std::size_t emptySlots (const void* table, std::size_t slots)
    {
        // The table is read as a run of pointer-sized slots. It carries no length of its own, so
        // the caller's count must not exceed the real one, or the loop reads past the end.
        std::size_t empty = 0;
        for (std::size_t i = 0; i < slots; ++i)
        {
            void* slot = nullptr;
            // Copying the bytes avoids reading a function pointer through a pointer of another
            // type.
            std::memcpy (&slot, static_cast<const char*> (table) + i * sizeof (void*), sizeof slot);
            empty += slot == nullptr ? 1 : 0;
        }
        return empty;
    }
}

TEST (BasicSuite, EverySuiteOfTheInterfaceIsThereByExactNameAndVersionWithEverySlotFilled)
{
    StandInHost host (windowlessOptions());
    // Name, version and the number of slots of the host's table.
    const struct { const char* name; A_long version; std::size_t slots; } offered[] =
    {
        { "AEGP Workspace Panel Suite", 1, 5 }, { "PF AE Adv Time Suite", 1, 4 }, { "AEGP Register Suite", 6, 12 },
        { "AEGP Command Suite", 1, 8 }, { "AEGP Memory Suite", 1, 8 }, { "AEGP Item Suite", 13, 27 },
        { "AEGP Footage Suite", 11, 21 }, { "AEGP Comp Suite", 15, 34 }, { "AEGP Render Options Suite", 3, 21 },
        { "AEGP Render Suite", 2, 10 }, { "AEGP World Suite", 3, 13 }, { "AEGP Persistent Data Suite", 3, 18 },
        { "PF AE App Suite", 6, 11 },
    };
    // The basic suite is a table as well, with 7 slots, and is checked before anything is acquired
    // through it.
    EXPECT_EQ (emptySlots (host.basicSuite(), 7), 0u);
    for (const auto& [name, version, slots] : offered)
    {
        const void* suite = nullptr;
        EXPECT_EQ (host.basicSuite()->AcquireSuite (name, version, &suite), A_Err_NONE) << name;
        ASSERT_NE (suite, nullptr) << name;
        EXPECT_EQ (emptySlots (suite, slots), 0u) << name;
        // Each acquisition is paired with its release, which the balance check at the end depends
        // on.
        EXPECT_EQ (host.basicSuite()->ReleaseSuite (name, version), A_Err_NONE) << name;
    }
    // Another version, or a name that differs in case, is not the same suite.
    for (const auto& [name, version] : { std::pair<const char*, A_long> { "AEGP Item Suite", 11 }, { "AEGP item Suite", 13 },
                                         { "AEGP Layer Suite", 8 } })
    {
        // Starts as a non-null value that is never dereferenced, so finding null afterwards proves
        // that the host wrote to it.
        const void* suite = reinterpret_cast<const void*> (1);
        EXPECT_EQ (host.basicSuite()->AcquireSuite (name, version, &suite), A_Err_MISSING_SUITE) << name;
        EXPECT_EQ (suite, nullptr) << name;
    }
    // The three refused requests must not count as acquisitions either, otherwise the balance
    // would show suites still held.
    EXPECT_TRUE (host.balance().ok()) << host.balance().text();
}

// Calls slots of three suites and one of the basic suite, then compares the complete list of
// problems with the expected reports.
TEST (BasicSuite, ASlotTheHostDoesNotImplementAnswersAnErrorAndIsReportedByName)
{
    StandInHost host (windowlessOptions());
    auto* item = acquireSuite<AEGP_ItemSuite13> (host, kAEGPItemSuite, 13);
    auto* world = acquireSuite<AEGP_WorldSuite3> (host, kAEGPWorldSuite, 3);
    auto* time = acquireSuite<PF_AdvTimeSuite1> (host, kPFAdvTimeSuite, 1);
    ASSERT_TRUE (item != nullptr && world != nullptr && time != nullptr);

    // These slots share one type, so functions of different suites fit in one array. Slot numbers
    // count from 0, which makes 26 the last of the Item Suite's 27.
    const struct { AEGP_UnusedSlot slot; int calls; const char* report; } cases[] =
    {
        { item->AEGP_GetFirstProjItem, 2, "unexpected call to AEGP_GetFirstProjItem (slot 0 of \"AEGP Item Suite\" 13), 2 times" },
        { item->AEGP_GetItemMRUView, 1, "unexpected call to AEGP_GetItemMRUView (slot 26 of \"AEGP Item Suite\" 13)" },
        // The same name in two suites: the report says which one.
        { world->AEGP_Dispose, 1, "unexpected call to AEGP_Dispose (slot 1 of \"AEGP World Suite\" 3)" },
        { time->PF_GetTimeDisplayPref, 1, "unexpected call to PF_GetTimeDisplayPref (slot 3 of \"PF AE Adv Time Suite\" 1)" },
    };
    for (const auto& c : cases)
        for (int i = 0; i < c.calls; ++i)
            EXPECT_NE (c.slot(), A_Err_NONE) << c.report;
    // IsEqual answers 0 even for equal strings, and the call is reported like the others.
    EXPECT_EQ (host.basicSuite()->IsEqual ("a", "a"), 0);

    // The log keeps a line for every call, so the function called twice has 2 lines here, while
    // the balance merges them into one report ending in "2 times".
    EXPECT_EQ (host.callLog().lines ("unexpected call to AEGP_GetFirstProjItem").size(), 2u) << host.callLog().text();
    EXPECT_EQ (host.callLog().lines ("unexpected call to IsEqual").size(), 1u) << host.callLog().text();
    // Released before the balance is read, so that suites still held do not add problems to the
    // list.
    host.basicSuite()->ReleaseSuite (kAEGPItemSuite, 13);
    host.basicSuite()->ReleaseSuite (kAEGPWorldSuite, 3);
    host.basicSuite()->ReleaseSuite (kPFAdvTimeSuite, 1);

    const auto problems = host.balance().problems();
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back (c.report);
    expected.push_back ("unexpected call to IsEqual (slot 2 of the basic suite)");
    // Comparing whole lists also checks the order and that there is no further problem.
    EXPECT_EQ (problems, expected) << host.balance().text();
}

TEST (BasicSuite, AcquisitionsAndReleasesAreCountedPerNameAndVersion)
{
    StandInHost host (windowlessOptions());
    auto* basic = host.basicSuite();
    const void* a = nullptr;
    const void* b = nullptr;
    basic->AcquireSuite (kAEGPItemSuite, 13, &a);
    basic->AcquireSuite (kAEGPItemSuite, 13, &b);
    // Acquiring the same suite again gives the same table and raises its count.
    EXPECT_EQ (a, b);
    basic->AcquireSuite (kAEGPCommandSuite, 1, &a);
    basic->ReleaseSuite (kAEGPItemSuite, 13);

    auto balance = host.balance();
    EXPECT_FALSE (balance.ok());
    // The Item Suite was acquired twice and released once, the Command Suite acquired once and not
    // released, so each is still held once. The Command Suite comes first although it was acquired
    // last, so the list does not follow the order of acquisition.
    auto held = balance.suitesStillHeld();
    ASSERT_EQ (held.size(), 2u);
    EXPECT_EQ (held[0].name, kAEGPCommandSuite);
    EXPECT_EQ (held[1].acquired, 2);
    EXPECT_EQ (held[1].released, 1);

    basic->ReleaseSuite (kAEGPItemSuite, 13);
    basic->ReleaseSuite (kAEGPCommandSuite, 1);
    EXPECT_TRUE (host.balance().ok()) << host.balance().text();

    // One release too many is a misuse and an imbalance.
    EXPECT_NE (basic->ReleaseSuite (kAEGPCommandSuite, 1), A_Err_NONE);
    // The balance is read anew, since the extra release happened after the previous check. The
    // Command Suite now stands at 1 acquisition and 2 releases.
    balance = host.balance();
    EXPECT_FALSE (balance.ok());
    EXPECT_EQ (balance.misuses.size(), 1u);
    EXPECT_NE (balance.text().find ("released 2 times, acquired only 1"), std::string::npos) << balance.text();
}

TEST (FaultInjection, AMissingSuiteAnswersMissingAndNull)
{
    StandInHost host (windowlessOptions());
    host.faults().missingSuite ("PF AE App Suite", 6);
    const void* suite = reinterpret_cast<const void*> (1);
    EXPECT_EQ (host.basicSuite()->AcquireSuite ("PF AE App Suite", 6, &suite), A_Err_MISSING_SUITE);
    EXPECT_EQ (suite, nullptr);
    // A request that was refused leaves no entry at all, so a module that copes with a missing
    // suite has nothing to release.
    EXPECT_TRUE (host.balance().suites.empty());

    // Lifting the fault is enough for the same host to hand out the suite again.
    host.faults().restoreSuite ("PF AE App Suite", 6);
    EXPECT_EQ (host.basicSuite()->AcquireSuite ("PF AE App Suite", 6, &suite), A_Err_NONE);
    EXPECT_NE (suite, nullptr);
}

TEST (FaultInjection, AFunctionFailsAlwaysOnlyOnItsNthCallOrFromItsNthCallOn)
{
    StandInHost host (windowlessOptions());
    auto* item = acquireSuite<AEGP_ItemSuite13> (host, kAEGPItemSuite, 13);
    ASSERT_NE (item, nullptr);
    auto& footage = host.project().addFootage ({ "clip.mov", FootageKind::movie, { "/tmp/clip.mov" } });
    auto h = ProjectModel::handleOf (footage);

    // Makes n calls in a row and returns their error codes, so each expected list below reads as a
    // timeline of calls.
    auto results = [&] (int n)
    {
        std::vector<A_Err> out;
        for (int i = 0; i < n; ++i)
        {
            AEGP_ItemFlags flags = -1;
            out.push_back (item->AEGP_GetItemFlags (h, &flags));
        }
        return out;
    };

    host.faults().failFunction ("AEGP_GetItemFlags", 7);
    EXPECT_EQ (results (3), (std::vector<A_Err> { 7, 7, 7 }));
    // A new rule replaces the one before, and calls are counted from the moment it is set. The
    // three calls made above do not matter, so the second call from here on fails and gives 0, 9,
    // 0, 0.
    host.faults().failFunctionOnCall ("AEGP_GetItemFlags", 9, 2);
    EXPECT_EQ (results (4), (std::vector<A_Err> { 0, 9, 0, 0 }));
    // Counting starts again here: two calls pass and the third to fifth fail with 11.
    host.faults().failFunctionFromCall ("AEGP_GetItemFlags", 11, 3);
    EXPECT_EQ (results (5), (std::vector<A_Err> { 0, 0, 11, 11, 11 }));
    host.faults().restoreFunction ("AEGP_GetItemFlags");
    EXPECT_EQ (results (1), (std::vector<A_Err> { 0 }));

    // An injected failure leaves the out-parameter alone and is marked in the log.
    host.faults().failFunction ("AEGP_GetItemFlags", 7);
    // A recognisable value, to show that the failing call did not write its result.
    AEGP_ItemFlags flags = 12345;
    EXPECT_EQ (item->AEGP_GetItemFlags (h, &flags), 7);
    EXPECT_EQ (flags, 12345);
    const auto last = host.callLog().entries().back();
    EXPECT_TRUE (last.injected);
    EXPECT_NE (last.line().find ("AEGP_GetItemFlags(item=#1 \"clip.mov\") -> 7 (injected)"), std::string::npos) << last.line();
    // Adds up the failures under each rule, 3, 1, 3 and 1, which makes 8. Calls that were let
    // through are not counted, and replacing or restoring a rule does not reset the total.
    EXPECT_EQ (host.faults().injectedCount(), 3 + 1 + 3 + 1);
}

TEST (MemoryHandles, HostTextIsZeroTerminatedUtf16AndAFreedHandleBalances)
{
    StandInHost host (windowlessOptions());
    auto* item = acquireSuite<AEGP_ItemSuite13> (host, kAEGPItemSuite, 13);
    auto* mem = acquireSuite<AEGP_MemorySuite1> (host, kAEGPMemorySuite, 1);
    // "Clip é 😀": a two-byte letter and a character outside the basic plane (a surrogate pair).
    auto& clip = host.project().addFootage ({ "Clip \xC3\xA9 \xF0\x9F\x98\x80", FootageKind::still, { "/tmp/x.png" } });

    AEGP_MemHandle name = nullptr;
    ASSERT_EQ (item->AEGP_GetItemName (host.options().pluginId, ProjectModel::handleOf (clip), &name), A_Err_NONE);
    AEGP_MemSize size = 0;
    mem->AEGP_GetMemHandleSize (name, &size);
    const std::u16string expected = u"Clip \u00E9 \U0001F600";
    // The text has 9 UTF-16 units: five for "Clip ", one for the accented letter, one for the
    // space and two for the surrogate pair. With the terminating zero that is 10 units, or 20
    // bytes.
    EXPECT_EQ (size, (expected.size() + 1) * 2);
    void* p = nullptr;
    ASSERT_EQ (mem->AEGP_LockMemHandle (name, &p), A_Err_NONE);
    EXPECT_EQ (std::u16string (static_cast<const char16_t*> (p)), expected);
    // Index 9 is the unit just behind the text and has to be the terminator that readers of the
    // handle rely on.
    EXPECT_EQ (static_cast<const char16_t*> (p)[expected.size()], 0);
    EXPECT_FALSE (host.balance().ok());   // live and locked
    mem->AEGP_UnlockMemHandle (name);
    EXPECT_EQ (mem->AEGP_FreeMemHandle (name), A_Err_NONE);

    host.basicSuite()->ReleaseSuite (kAEGPItemSuite, 13);
    host.basicSuite()->ReleaseSuite (kAEGPMemorySuite, 1);
    const auto b = host.balance();
    EXPECT_TRUE (b.ok()) << b.text();
    // The name was the only block allocated. Locking and unlocking it do not change the counts.
    EXPECT_EQ (b.memoryAllocated, 1u);
    EXPECT_EQ (b.memoryFreed, 1u);
}

// Makes three blocks and frees two, leaving the footage path as the one leak, then misuses handles
// in three different ways.
TEST (MemoryHandles, LeaksDoubleFreesAndStrayUnlocksAreReported)
{
    StandInHost host (windowlessOptions());
    auto* item = acquireSuite<AEGP_ItemSuite13> (host, kAEGPItemSuite, 13);
    auto* footage = acquireSuite<AEGP_FootageSuite11> (host, kAEGPFootageSuite, 11);
    auto* mem = acquireSuite<AEGP_MemorySuite1> (host, kAEGPMemorySuite, 1);
    auto& clip = host.project().addFootage ({ "clip", FootageKind::movie, { "/media/clip.mov" } });

    AEGP_FootageH f = nullptr;
    ASSERT_EQ (footage->AEGP_GetMainFootageFromItem (ProjectModel::handleOf (clip), &f), A_Err_NONE);
    AEGP_MemHandle path = nullptr, name = nullptr, own = nullptr;
    ASSERT_EQ (footage->AEGP_GetFootagePath (f, 0, 0, &path), A_Err_NONE);
    // handleText reads the block from the host's own records and takes no lock, so nothing has to
    // be unlocked afterwards.
    EXPECT_EQ (handleText (host, path), u"/media/clip.mov");
    ASSERT_EQ (item->AEGP_GetItemName (host.options().pluginId, ProjectModel::handleOf (clip), &name), A_Err_NONE);
    ASSERT_EQ (mem->AEGP_NewMemHandle (host.options().pluginId, "scratch", 64, 0, &own), A_Err_NONE);
    mem->AEGP_FreeMemHandle (name);
    mem->AEGP_FreeMemHandle (own);

    EXPECT_NE (mem->AEGP_FreeMemHandle (name), A_Err_NONE);          // twice
    EXPECT_NE (mem->AEGP_UnlockMemHandle (own), A_Err_NONE);         // freed
    // The address of the host object serves as a value that the memory suite did not give out.
    EXPECT_NE (mem->AEGP_FreeMemHandle ((AEGP_MemHandle) &host), A_Err_NONE);   // never a handle

    const auto b = host.balance();
    // The refused second free does not raise the number of freed blocks, so 3 allocated and 2
    // freed leave one live.
    EXPECT_EQ (b.memoryAllocated, 3u);
    EXPECT_EQ (b.memoryFreed, 2u);
    ASSERT_EQ (b.memoryLive.size(), 1u);
    EXPECT_NE (b.memoryLive[0].find ("footage path"), std::string::npos);
    // Misuses are kept in the order they happened: the double free at index 0, the stray unlock at
    // 1 and the unknown handle at 2.
    ASSERT_EQ (b.misuses.size(), 3u);
    EXPECT_NE (b.misuses[0].find ("freed twice"), std::string::npos);
    EXPECT_NE (b.misuses[2].find ("unknown handle"), std::string::npos);
    // The path has 15 characters, and with the terminating zero 16 units of 2 bytes give the 32
    // bytes in the report.
    EXPECT_NE (b.text().find ("leaked: footage path (32 bytes)"), std::string::npos) << b.text();
}

TEST (MemoryHandles, AnOversizedBlockIsAnAllocationFailure)
{
    StandInHost host (windowlessOptions());
    auto* mem = acquireSuite<AEGP_MemorySuite1> (host, kAEGPMemorySuite, 1);
    AEGP_MemHandle h = nullptr;
    // The size is the largest a 32-bit number can hold, one byte under 4 GiB. The request fails
    // with an allocation error, leaves the handle null and is not counted as allocated.
    EXPECT_EQ (mem->AEGP_NewMemHandle (host.options().pluginId, "huge", 0xFFFFFFFFu, 0, &h), A_Err_ALLOC);
    EXPECT_EQ (h, nullptr);
    EXPECT_EQ (host.balance().memoryAllocated, 0u);
}

TEST (SuiteCalls, CallsFromAnotherThreadAreRefusedAndCounted)
{
    StandInHost host (windowlessOptions());
    auto* app = acquireSuite<PF_AppSuite6> (host, kPFAppSuite, 6);
    // Taken after the suite is acquired, so that the comparison below covers the other thread's
    // call alone.
    const auto logged = host.callLog().size();
    A_Err fromThread = 0;
    std::thread t ([&] { PF_App_Color c {}; fromThread = app->PF_AppGetBgColor (&c); });
    // Joining first makes the result written by the thread visible here and ensures that the call
    // has finished before the counters are read.
    t.join();
    EXPECT_NE (fromThread, A_Err_NONE);
    // The refused call stays out of the call log and does not reach the colours. It shows only in
    // the balance's own counter.
    EXPECT_EQ (host.callLog().size(), logged);
    EXPECT_EQ (host.balance().callsFromOtherThreads, 1);
    EXPECT_EQ (host.colors().backgroundReads, 0);
}

TEST (FaultInjection, OnlyCallsWithMatchingArgumentsFail)
{
    StandInHost host (windowlessOptions());
    auto* app = acquireSuite<PF_AppSuite6> (host, kPFAppSuite, 6);
    // The rule also compares the arguments, written as "id=30". Of the 64 calls with ids 0 to 63
    // only that one fails, and shorter matches such as id 3 pass.
    host.faults().failFunctionMatching ("PF_AppGetColor", 5, "id=30");
    std::vector<int> failed;
    for (int id = 0; id <= 63; ++id)
    {
        PF_App_Color c {};
        if (app->PF_AppGetColor ((PF_App_ColorType) id, &c) != A_Err_NONE)
            failed.push_back (id);
    }
    EXPECT_EQ (failed, std::vector<int> { 30 });
}

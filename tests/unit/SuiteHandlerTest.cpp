/*
 * Checks that the suite handler gets a suite from the host on first use, keeps it, and gives it
 * back once when it is destroyed; the fake basic suite counts both sides. The static getters reach
 * the handler through the global hostSuiteHandler, so a test points that at a handler on its own
 * stack and clears it before the handler ends. Failures arrive as a thrown A_Err with the number
 * 516.
 */
#include "AESuiteHandler.h"
#include "AEHostContext.h"
#include "FakeBasicSuite.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
    // Only the addresses of these zeroed suites matter: the tests compare pointers and call no
    // function through them.
    AEGP_MemorySuite1 memorySuite {};
    AEGP_ItemSuite13 itemSuite {};
    AEGP_CompSuite15 compSuite {};

    struct SuiteHandlerTest : ::testing::Test
    {
        FakeBasicSuite fake;

        void SetUp() override
        {
            // The register suite gets no entry, and the refusal test relies on that.
            fake.suites[{ kAEGPMemorySuite, 1 }] = &memorySuite;
            fake.suites[{ kAEGPItemSuite, 13 }] = &itemSuite;
            fake.suites[{ kAEGPCompSuite, 15 }] = &compSuite;
        }

        // This also runs after a test has stopped early, when the global could still point to a
        // handler that is gone.
        void TearDown() override { hostSuiteHandler = nullptr; }
    };

    // Gives the A_Err that f throws, 0 if it throws nothing and -1 for another exception type. The
    // parameter is a plain function pointer, so a lambda passed here cannot capture.
    A_Err thrownNumber (void (*f)())
    {
        try { f(); } catch (A_Err e) { return e; } catch (...) { return -1; }
        return 0;
    }
}

TEST_F (SuiteHandlerTest, AcquiresOnceOnFirstUseAndReleasesOnceAtTheEnd)
{
    {
        AESuiteHandler handler (&fake.basic);
        hostSuiteHandler = &handler;

        EXPECT_EQ (AESuiteHandler::getItemSuite(), &itemSuite);
        EXPECT_EQ (AESuiteHandler::getItemSuite(), &itemSuite);
        EXPECT_EQ (AESuiteHandler::getCompSuite(), &compSuite);
        EXPECT_EQ (fake.acquired[FakeBasicSuite::Key (kAEGPItemSuite, 13)], 1);
        EXPECT_TRUE (fake.released.empty());
        hostSuiteHandler = nullptr;
    }

    EXPECT_EQ (fake.released[FakeBasicSuite::Key (kAEGPItemSuite, 13)], 1);
    EXPECT_EQ (fake.released[FakeBasicSuite::Key (kAEGPCompSuite, 15)], 1);
    EXPECT_EQ (fake.released.count (FakeBasicSuite::Key (kAEGPMemorySuite, 1)), 0u);   // never asked for, never released
}

TEST_F (SuiteHandlerTest, ARefusedSuiteIs516EveryTimeAndNothingIsReleasedForIt)
{
    {
        AESuiteHandler handler (&fake.basic);
        hostSuiteHandler = &handler;

        EXPECT_EQ (thrownNumber ([] { AESuiteHandler::getRegisterSuite(); }), 516);
        EXPECT_EQ (thrownNumber ([] { AESuiteHandler::getRegisterSuite(); }), 516);

        fake.refuse[{ kAEGPItemSuite, 13 }] = 0;   // "success" with a null suite is refused too
        EXPECT_EQ (thrownNumber ([] { AESuiteHandler::getItemSuite(); }), 516);

        fake.refuse.clear();
        EXPECT_EQ (AESuiteHandler::getItemSuite(), &itemSuite);   // a later call asks the host again
        hostSuiteHandler = nullptr;
    }

    EXPECT_EQ (fake.released.count (FakeBasicSuite::Key (kAEGPRegisterSuite, 6)), 0u);
    EXPECT_EQ (fake.released[FakeBasicSuite::Key (kAEGPItemSuite, 13)], 1);
}

TEST_F (SuiteHandlerTest, NoHandlerOrNoBasicSuiteIs516)
{
    hostSuiteHandler = nullptr;
    EXPECT_EQ (thrownNumber ([] { AESuiteHandler::getItemSuite(); }), 516);
    // Here the constructor itself throws, so no handler comes into being.
    EXPECT_EQ (thrownNumber ([] { AESuiteHandler handler (nullptr); }), 516);
}

TEST (SuiteHandlerTable, Knows102DistinctPairsUnderTheirRegisteredNames)
{
    int count = 0;
    const auto* table = AESuiteHandler::knownSuites (count);
    ASSERT_EQ (count, 102);

    std::set<std::pair<std::string, A_long>> pairs;
    std::set<std::string> names;
    for (int i = 0; i < count; ++i)
    {
        pairs.insert ({ table[i].name, table[i].version });
        names.insert (table[i].name);
    }

    // 102 pairs share 64 names, so 38 entries are further versions of a name already in the table.
    EXPECT_EQ (pairs.size(), 102u);
    EXPECT_EQ (names.size(), 64u);
    for (auto n : { "PF iterate16 Suite", "PF ColorParamSuite", "AE Plugin Helper Suite2" })
        EXPECT_TRUE (names.count (n)) << n;
}

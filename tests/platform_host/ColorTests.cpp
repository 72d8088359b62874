// The host's interface colours, their schemes and the colour picker.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    // Drives the interface colours through the app suite a module calls and through host.colors()
    // directly. Each test builds its own StandInHost, so the chosen scheme, the read counters and
    // the picker script start fresh. Scheme changes are made on the host and seen through a suite
    // pointer acquired earlier. Colour checks mostly go through high, which packs the top byte of
    // each 16-bit channel into 0xRRGGBB and drops the low byte.
    unsigned high (const PF_App_Color& c) { return ((c.red >> 8) << 16) | ((c.green >> 8) << 8) | (c.blue >> 8); }
}

TEST (HostColors, DarkAndLightSchemesAndSwitchingAtRunTime)
{
    StandInHost host (windowlessOptions());
    auto* app = acquireSuite<PF_AppSuite6> (host, kPFAppSuite, 6);
    PF_App_Color bg {}, text {};
    ASSERT_EQ (app->PF_AppGetBgColor (&bg), A_Err_NONE);
    ASSERT_EQ (app->PF_AppGetColor (2, &text), A_Err_NONE);
    // A byte b fills a channel as b * 257, so 0x40 becomes 0x4040, and high takes 0x40 back out of
    // each of the three.
    EXPECT_EQ (bg.red, 0x4040);   // 16-bit channels: the byte repeated
    EXPECT_EQ (high (bg), 0x404040u);
    EXPECT_GE (text.green >> 8, 128);   // light text on a dark interface

    ASSERT_TRUE (host.setColorScheme ("light"));
    ASSERT_EQ (app->PF_AppGetBgColor (&bg), A_Err_NONE);
    ASSERT_EQ (app->PF_AppGetColor (2, &text), A_Err_NONE);
    EXPECT_GE (bg.green >> 8, 0xC0);
    EXPECT_LT (text.green >> 8, 128);
    // One background read and one colour read were made per scheme. The id loops below add more
    // reads, so these counts have to be checked before them.
    EXPECT_EQ (host.colors().backgroundReads, 2);
    EXPECT_EQ (host.colors().colorReads, 2);
    EXPECT_FALSE (host.setColorScheme ("purple"));

    // Every id the module reads exists in both schemes, and nothing beyond them.
    for (const char* scheme : { "dark", "light" })
    {
        host.setColorScheme (scheme);
        PF_App_Color c {};
        for (int id = 0; id <= 63; ++id)
            EXPECT_EQ (app->PF_AppGetColor ((PF_App_ColorType) id, &c), A_Err_NONE) << scheme << " " << id;
        for (int id = 1000; id <= 1007; ++id)
            EXPECT_EQ (app->PF_AppGetColor ((PF_App_ColorType) id, &c), A_Err_NONE) << scheme << " " << id;
        // 64 and 1008 are the first ids past the two ranges, 0 to 63 and 1000 to 1007.
        EXPECT_NE (app->PF_AppGetColor (64, &c), A_Err_NONE);
        EXPECT_NE (app->PF_AppGetColor (1008, &c), A_Err_NONE);
    }
}

TEST (HostColors, AnOlderHostNumbersTheIdsFrom54ThreeHigher)
{
    auto options = windowlessOptions();
    StandInHost current (options);
    PF_App_Color expected54 {}, expected53 {}, expected1000 {};
    // The second argument of lookup selects the numbering: 112 for the current ids, 111 for the
    // older ones. These three colours are the reference for the older lookups below.
    ASSERT_TRUE (current.colors().lookup (54, 112, expected54));
    ASSERT_TRUE (current.colors().lookup (53, 112, expected53));
    ASSERT_TRUE (current.colors().lookup (1000, 112, expected1000));

    PF_App_Color c {};
    // 57 in the older numbering is 54 + 3, while 53 lies below the shift and keeps its number. The
    // ids from 1000 shift as well, so 1003 stands for 1000.
    ASSERT_TRUE (current.colors().lookup (57, 111, c));
    EXPECT_EQ (high (c), high (expected54));
    ASSERT_TRUE (current.colors().lookup (53, 111, c));
    EXPECT_EQ (high (c), high (expected53));
    ASSERT_TRUE (current.colors().lookup (1003, 111, c));
    EXPECT_EQ (high (c), high (expected1000));
    // 66 - 3 is 63, the last id of the first range, so it exists only in the older numbering.
    ASSERT_TRUE (current.colors().lookup (66, 111, c));
    EXPECT_FALSE (current.colors().lookup (66, 112, c));
}

TEST (HostColors, ThePickerAnswersFromItsScriptAndRecordsWhatItWasAsked)
{
    StandInHost host (windowlessOptions());
    auto* app = acquireSuite<PF_AppSuite6> (host, kPFAppSuite, 6);
    // Scripted answers are used up in the order they were added: first this colour, then the
    // cancel. PF_PixelFloat lists alpha first, so red is 0.5 and green 0.2.
    host.colors().scriptPickerColor ({ 1.0f, 0.5f, 0.2f, 0.0f });
    host.colors().scriptPickerCancel();

    const PF_PixelFloat sample { 1.0f, 0.0f, 0.0f, 0.0f };
    PF_PixelFloat result { 0.25f, 0.25f, 0.25f, 0.25f };
    ASSERT_EQ (app->PF_AppColorPickerDialog ("Pick background color", &sample, 1, &result), A_Err_NONE);
    EXPECT_FLOAT_EQ (result.red, 0.5f);
    EXPECT_FLOAT_EQ (result.green, 0.2f);

    // The 0.25 filling shows whether a cancelled call wrote to the result; it must leave it alone.
    PF_PixelFloat untouched { 0.25f, 0.25f, 0.25f, 0.25f };
    EXPECT_NE (app->PF_AppColorPickerDialog ("Pick background color", &sample, 1, &untouched), A_Err_NONE);
    EXPECT_FLOAT_EQ (untouched.red, 0.25f);
    // With nothing scripted the user cancels.
    EXPECT_NE (app->PF_AppColorPickerDialog (nullptr, &sample, 0, &untouched), A_Err_NONE);

    // Cancelled calls are recorded too, so all three requests are here, and the last one was made
    // with a null title.
    ASSERT_EQ (host.colors().pickerRequests.size(), 3u);
    EXPECT_EQ (host.colors().pickerRequests[0].title, "Pick background color");
    EXPECT_TRUE (host.colors().pickerRequests[0].workingSpaceToMonitor);
    EXPECT_FLOAT_EQ (host.colors().pickerRequests[0].sample.alpha, 1.0f);
    EXPECT_FALSE (host.colors().pickerRequests[2].hadTitle);
}

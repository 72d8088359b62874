/*
 * Runs the colour table, the look-and-feel built from it and the colour picker against a fake host
 * application suite. The fixture puts that suite in a FakeBasicSuite and points the global
 * hostSuiteHandler at a handler over it; AEColors::refresh then pulls colours through the fake
 * callbacks into the process-wide table, which the tests read back. The fake's state is static
 * because a suite holds plain function pointers, so SetUp resets what an earlier test may have
 * changed.
 */
#include "AEColors.h"
#include "AEHostContext.h"
#include "AELookAndFeel.h"
#include "AESettingsText.h"
#include "AESuiteHandler.h"
#include "ScopedColourTable.h"
#include "FakeBasicSuite.h"
#include "QKException.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace
{
    // A host whose colour id n is (n, n, n) in the high bytes, whose background is given, and
    // which can fail on one id. It records the ids it was asked for.
    struct FakeAppHost
    {
        static inline PF_App_Color background { 0x3F3F, 0x3F3F, 0x3F3F };
        // Looked up before the generated grey, so a test can fix one id, such as 2 for the text
        // colour.
        static inline std::map<int, PF_App_Color> overrides;
        // In call order and including a failing id, because getColor records the id before it
        // checks failOnId.
        static inline std::vector<int> askedIds;
        static inline int failOnId = -1;
        static inline A_Err pickerResult = 0;
        static inline PF_PixelFloat pickerAnswer {};
        static inline PF_PixelFloat pickerSample {};

        static A_Err getBg (PF_App_Color* c) { *c = background; return 0; }
        static A_Err getColor (PF_App_ColorType id, PF_App_Color* c)
        {
            askedIds.push_back (id);
            if (id == failOnId) return 7;
            auto o = overrides.find (id);
            // The low byte is 0xFF so that reading the wrong byte, or rounding, shows up. Id 1000
            // is 0x3E8: its low byte gives 0xE8FF, and the table must hold 0xE8.
            const A_u_short v = (A_u_short) ((id & 0xff) << 8 | 0xff);
            *c = o != overrides.end() ? o->second : PF_App_Color { v, v, v };
            return 0;
        }
        // Writes the answer only on success, so a cancelled dialog leaves the caller's result
        // untouched; the sample is kept in both cases.
        static A_Err picker (const A_char*, const PF_PixelFloat* sample, PF_Boolean, PF_PixelFloat* result)
        {
            pickerSample = *sample;
            if (pickerResult == 0) *result = pickerAnswer;
            return pickerResult;
        }
    };

    PF_AppSuite6 makeAppSuite()
    {
        PF_AppSuite6 s {};
        s.PF_AppGetBgColor = &FakeAppHost::getBg;
        s.PF_AppGetColor = &FakeAppHost::getColor;
        s.PF_AppColorPickerDialog = &FakeAppHost::picker;
        return s;
    }

    PF_AppSuite6 appSuite = makeAppSuite();

    struct ColorsTest : ::testing::Test
    {
        // Declared before the handler and so destroyed after it, which keeps &fake.basic valid for
        // as long as the handler lives.
        FakeBasicSuite fake;
        std::unique_ptr<AESuiteHandler> handler;

        // The colour table is the process's: each test starts from the defaults and gives back
        // the table it found, so a test that reads the table as the module starts still can.
        const ScopedColourTable colours;

        void SetUp() override
        {
            fake.suites[{ kPFAppSuite, 6 }] = &appSuite;
            handler = std::make_unique<AESuiteHandler> (&fake.basic);
            hostSuiteHandler = handler.get();
            // Class 3 asks for unshifted ids. The version test changes this global, so it is set
            // again for each test.
            hostVersionClass = 3;
            FakeAppHost::askedIds.clear();
            FakeAppHost::overrides.clear();
            FakeAppHost::failOnId = -1;
            FakeAppHost::background = { 0x3F3F, 0x3F3F, 0x3F3F };
            FakeAppHost::pickerResult = 0;
            AEColors::setDefaults (*reinterpret_cast<AEColors::Table*> (AEColors::table()));
        }

        void TearDown() override
        {
            // Cleared before the handler is destroyed, so the global does not point at a dead
            // object.
            hostSuiteHandler = nullptr;
            handler.reset();
        }
    };
}

TEST (ColorChannels, HighByteOfEach16BitChannelAndOpaque)
{
    // The high byte is cut out, not rounded: 0x00FF gives 0x00 although it is almost 0x0100.
    EXPECT_EQ (AEColors::fromHostChannels (0x80FF, 0x00FF, 0xFFFF), 0xFF8000FFu);
    EXPECT_EQ (AEColors::fromHostChannels (0, 0, 0), 0xFF000000u);
}

// Uses no fixture, so nothing sets the defaults first: it depends on the other tests putting the
// table back as they found it.
TEST (ColorTable, StartsWithTheDefaults)
{
    EXPECT_EQ (AEColors::panelBackground(), 0xFF3F3F3Fu);
    EXPECT_EQ (AEColors::textColor(), 0xFFBCBCBCu);
    EXPECT_EQ (AEColors::color55(), 0xFF7C81B5u);
    EXPECT_EQ (AEColors::word (65), 0xFF9F9F9Fu);
    EXPECT_EQ (AEColors::word (70), 0xFFFFFFFFu);
    EXPECT_TRUE (AEColors::isDarkScheme());
}

TEST_F (ColorsTest, RefreshReadsBackgroundIdsAndTheExtraIdsButNeverWord65)
{
    FakeAppHost::background = { 0x1234, 0x5678, 0x9ABC };
    AEColors::refresh();

    EXPECT_EQ (AEColors::panelBackground(), 0xFF12569Au);
    EXPECT_EQ (AEColors::word (1), 0xFF000000u);     // id 0
    EXPECT_EQ (AEColors::word (64), 0xFF3F3F3Fu);    // id 63
    EXPECT_EQ (AEColors::word (66), 0xFFE8E8E8u);    // id 1000 (low byte 0xE8)
    EXPECT_EQ (AEColors::word (65), 0xFF9F9F9Fu);
    // 64 ids for words 1 to 64 and 5 for words 66 to 70. The background has its own callback and
    // is not recorded.
    EXPECT_EQ (FakeAppHost::askedIds.size(), 69u);
}

// Class 2 adds 3 to the ids above 53: word 55 asks for 57 instead of 54 and word 66 for 1003
// instead of 1000, while word 54 still asks for 53.
TEST_F (ColorsTest, VersionClass2ShiftsTheIdsAbove53)
{
    struct Case { A_long versionClass; int wordIndex; int askedId; };
    for (auto c : { Case { 2, 55, 57 }, Case { 2, 54, 53 }, Case { 2, 66, 1003 }, Case { 2, 70, 1007 },
                    Case { 3, 55, 54 }, Case { 3, 66, 1000 }, Case { 0, 64, 63 } })
    {
        hostVersionClass = c.versionClass;
        FakeAppHost::askedIds.clear();
        AEColors::refresh();

        const auto& asked = FakeAppHost::askedIds;
        // Word 65 has no id, so the list closes up behind it: word 64 is at position 63, word 66
        // at 64 and word 70 at 68.
        const size_t position = (size_t) (c.wordIndex <= 64 ? c.wordIndex - 1 : 64 + (c.wordIndex - 66));
        ASSERT_LT (position, asked.size());
        EXPECT_EQ (asked[position], c.askedId) << "class " << c.versionClass << " word " << c.wordIndex;
    }
}

TEST_F (ColorsTest, AFailingHostLeavesTheWholeTableAsItWas)
{
    // The first refresh moves the table off its defaults, so a fall back to the defaults on
    // failure would be caught too.
    FakeAppHost::background = { 0x1111, 0x1111, 0x1111 };
    AEColors::refresh();
    const std::vector<juce::uint32> before (AEColors::table(), AEColors::table() + AEColors::numColors);

    FakeAppHost::background = { 0x2222, 0x2222, 0x2222 };
    // Ids 0 to 29 have been answered by then, so a refresh that wrote each word as it read it
    // would leave a mixed table.
    FakeAppHost::failOnId = 30;
    EXPECT_THROW (AEColors::refresh(), AEException);

    const std::vector<juce::uint32> after (AEColors::table(), AEColors::table() + AEColors::numColors);
    EXPECT_EQ (before, after);
}

TEST_F (ColorsTest, DarkOrLightFollowsTheGreenOfTheTextColour)
{
    struct Case { A_u_short grey; bool dark; juce::uint32 contrast; };
    // The limit is a high byte of 0x80: 0x8000 gives 0x80 and a dark scheme, 0x7FFF gives 0x7F and
    // a light one.
    for (auto c : { Case { 0x8000, true, 0xFF8E8E8E }, Case { 0x7FFF, false, 0xFFFFFFFF } })
    {
        FakeAppHost::overrides[2] = { c.grey, c.grey, c.grey };
        AEColors::refresh();
        EXPECT_EQ (AEColors::isDarkScheme(), c.dark);
        EXPECT_EQ (AEColors::contrastGrey(), c.contrast);
    }
}

TEST_F (ColorsTest, ALookAndFeelKeepsTheColoursOfTheMomentItWasMade)
{
    FakeAppHost::overrides[2] = { 0xC0C0, 0xC0C0, 0xC0C0 };   // light text: dark interface
    AEColors::refresh();
    // Checked only after the second refresh, so a look-and-feel that read the live table would
    // report the light colours here.
    juce::AELookAndFeel dark;

    FakeAppHost::background = { 0xE0E0, 0xE0E0, 0xE0E0 };
    FakeAppHost::overrides[2] = { 0x2020, 0x2020, 0x2020 };   // dark text: light interface
    AEColors::refresh();
    juce::AELookAndFeel light;

    EXPECT_EQ (dark.getColourTable().size(), 39u);
    EXPECT_EQ (dark.findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF3F3F3Fu);
    EXPECT_EQ (dark.findColour (juce::Label::textColourId).getARGB(), 0xFFC0C0C0u);
    EXPECT_EQ (dark.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xFF8E8E8Eu);
    EXPECT_EQ (light.findColour (juce::TextButton::buttonColourId).getARGB(), 0xFFE0E0E0u);
    EXPECT_EQ (light.findColour (juce::Label::textColourId).getARGB(), 0xFF202020u);
    EXPECT_EQ (light.findColour (juce::TextEditor::backgroundColourId).getARGB(), 0xFFFFFFFFu);

    for (auto* lf : { &dark, &light })
    {
        EXPECT_EQ (lf->findColour (juce::TooltipWindow::backgroundColourId).getARGB(), 0xFFFEF6C3u);
        EXPECT_EQ (lf->findColour (juce::Label::backgroundColourId).getARGB(), 0u);
        EXPECT_EQ (lf->findColour (juce::TreeView::selectedItemBackgroundColourId).getARGB(), 0u);
        // ids outside the table keep LookAndFeel_V2's defaults
        juce::LookAndFeel_V2 v2;
        EXPECT_EQ (lf->findColour (juce::TooltipWindow::textColourId), v2.findColour (juce::TooltipWindow::textColourId));
        EXPECT_EQ (lf->findColour (juce::ResizableWindow::backgroundColourId), v2.findColour (juce::ResizableWindow::backgroundColourId));
    }
}

TEST (ColorGradients, PressedAndHighlightedIsAFlatFillOfTheDarkenedBase)
{
    // Not const, because makeButtonGradient changes the base through its reference and the caller
    // gets the darkened colour back.
    juce::Colour base (0xFF606060);
    const auto expected = juce::Colour (0xFF606060).brighter (0.05f).darker (1.0f);
    const auto g = AEColors::makeButtonGradient (base, { 0, 10, 50, 20 }, true, true);

    EXPECT_EQ (base, expected);
    EXPECT_EQ (g.getColour (0), expected);
    EXPECT_EQ (g.getColour (1), expected);
    EXPECT_FLOAT_EQ (g.point1.y, 10.0f);
    EXPECT_FLOAT_EQ (g.point2.y, 30.0f);
}

TEST_F (ColorsTest, PickerConversionsAreExactInversesAndCancelChangesNothing)
{
    for (int v = 0; v < 256; ++v)
    {
        // Takes each channel through all 256 values. Green runs backwards, so it differs from the
        // others at each step and a swap would show: v = 200 gives 0xC8C837C8.
        const juce::uint32 argb = (juce::uint32) (v << 24 | v << 16 | (255 - v) << 8 | v);
        EXPECT_EQ (fromFloatRGBA (toFloatRGBA (argb)), argb) << v;
    }

    FakeAppHost::pickerResult = 0;
    // The fields run alpha, red, green, blue. Red is 0.5 * 255 = 127.5, cut to 0x7F; green is 0.2
    // * 255 = 51, or 0x33.
    FakeAppHost::pickerAnswer = { 1.0f, 0.5f, 0.2f, 0.0f };
    juce::uint32 picked = 0;
    ASSERT_TRUE (pickColor (0xFF000000, picked));
    EXPECT_EQ (picked, 0xFF7F3300u);
    EXPECT_FLOAT_EQ (FakeAppHost::pickerSample.alpha, 1.0f);
    EXPECT_FLOAT_EQ (FakeAppHost::pickerSample.red, 0.0f);

    FakeAppHost::pickerResult = 1;   // the user cancelled
    picked = 0x12345678;
    EXPECT_FALSE (pickColor (0xFF000000, picked));
    EXPECT_EQ (picked, 0x12345678u);

    // Nonsense from the host is no undefined behaviour.
    EXPECT_EQ (floatChannelToByte (std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ (floatChannelToByte (std::numeric_limits<float>::infinity()), 0);
    // Wraps instead of clamping: 1.5 * 255 = 382.5 is cut to 382, whose low byte is 126.
    EXPECT_EQ (floatChannelToByte (1.5f), (juce::uint8) (382 & 0xff));
}

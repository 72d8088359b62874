/*
 * Checks how the process-wide settings are turned into text and back: tests set the values
 * directly, call saveSettings() and loadSettings(), then compare the text or the values. The
 * fixture loads the default document before each test, so whatever one test leaves behind is
 * overwritten before the next. A derived fixture repeats the volume checks under a locale with a
 * decimal comma.
 */
#include "PreviewSettings.h"
#include "SettingsDocuments.h"

#include <gtest/gtest.h>
#include <clocale>
#include <string>

using namespace PreviewSettings;

namespace
{
    // Serves both as the input that resets the settings and as the exact text a save must give
    // back.
    const char* const defaultDocument = testdocuments::defaultSettings;

    // The settings are process-wide: every test starts from the defaults.
    struct SettingsDocument : ::testing::Test
    {
        // A failed load here is fatal, so the test body doesn't run on values left by an earlier
        // test.
        void SetUp() override { ASSERT_TRUE (loadSettings (defaultDocument)); }
    };
}

TEST_F (SettingsDocument, DefaultsSaveToTheExactSevenLines)
{
    EXPECT_EQ (saveSettings().toStdString(), std::string (defaultDocument));
}

TEST_F (SettingsDocument, EveryValueRoundTrips)
{
    backgroundType = 2; scalingMode = 1; soundMuted = true; soundVolume = 0.37f;
    autoPlay = false; loopPlayback = false; showInfo = false; startupUpdateCheck = false;
    backgroundColor = 0xFF336699;

    const auto text = saveSettings();
    EXPECT_TRUE (text.contains ("soundVolume=\"0.37\""));
    // The colour is written as an unsigned decimal: 0xFF336699 is 4281558681, which doesn't fit a
    // signed 32-bit integer.
    EXPECT_TRUE (text.contains ("backgroundColor=\"4281558681\""));

    // Every value is changed after the save, so the checks below pass only if the load really
    // restores each one.
    backgroundType = 1; scalingMode = 0; soundMuted = false; soundVolume = 1.0f;
    autoPlay = loopPlayback = showInfo = startupUpdateCheck = true; backgroundColor = 0;

    ASSERT_TRUE (loadSettings (text));
    EXPECT_EQ (backgroundType, 2);
    EXPECT_EQ (scalingMode, 1);
    EXPECT_TRUE (soundMuted);
    EXPECT_FLOAT_EQ (soundVolume, 0.37f);
    EXPECT_FALSE (autoPlay);
    EXPECT_FALSE (loopPlayback);
    EXPECT_FALSE (showInfo);
    EXPECT_FALSE (startupUpdateCheck);
    EXPECT_EQ (backgroundColor, 0xFF336699u);
}

TEST_F (SettingsDocument, VolumeIsWrittenWithoutTrailingZeros)
{
    struct Case { float volume; const char* text; };
    // 0.123456789 comes out as 0.123457, rounded at the sixth decimal.
    for (auto c : { Case { 1.0f, "\"1\"" }, Case { 0.5f, "\"0.5\"" }, Case { 0.37f, "\"0.37\"" },
                    Case { 0.0f, "\"0\"" }, Case { 0.123456789f, "\"0.123457\"" } })
    {
        soundVolume = c.volume;
        EXPECT_TRUE (saveSettings().contains (juce::String ("soundVolume=") + c.text)) << c.volume;
    }
}

TEST_F (SettingsDocument, VolumeIsClampedAndNotANumberReadsAsZero)
{
    struct Case { const char* text; float expected; };
    // 1e999 overflows even a double, while 1e300 fits a double but not a float; both must end at
    // 1. Text without a number, such as "loud", reads as 0.
    for (auto c : { Case { "1.7", 1.0f }, Case { "-2", 0.0f }, Case { "0.25", 0.25f }, Case { "nan", 0.0f },
                    Case { "-nan", 0.0f }, Case { "inf", 1.0f }, Case { "INF", 1.0f }, Case { "1e999", 1.0f },
                    Case { "-inf", 0.0f }, Case { "-1e999", 0.0f }, Case { "1e300", 1.0f }, Case { "loud", 0.0f } })
    {
        // 0.5 is none of the expected results, so a load that left the volume untouched would
        // fail.
        soundVolume = 0.5f;
        ASSERT_TRUE (loadSettings (juce::String ("<G><Settings soundVolume=\"") + c.text + "\"/></G>"));
        EXPECT_FLOAT_EQ (soundVolume, c.expected) << c.text;
    }
}

TEST_F (SettingsDocument, APartialDocumentChangesOnlyWhatItHolds)
{
    // The root element's name doesn't matter; the values that are not in the text keep what SetUp
    // loaded.
    ASSERT_TRUE (loadSettings ("<AnyRoot><Settings showInfo=\"0\"/></AnyRoot>"));
    EXPECT_FALSE (showInfo);
    EXPECT_EQ (backgroundType, 1);
    EXPECT_EQ (scalingMode, 0);
    EXPECT_FLOAT_EQ (soundVolume, 1.0f);
    EXPECT_TRUE (autoPlay);
    EXPECT_EQ (backgroundColor, 0xFF000000u);
}

// Unlike the volume, these two are not clamped, so code that reads them can't assume a known
// value.
TEST_F (SettingsDocument, OutOfRangeTypesAreKeptAsTheyAre)
{
    ASSERT_TRUE (loadSettings ("<Glanceway><Settings scalingMode=\"7\" backgroundType=\"9\"/></Glanceway>"));
    EXPECT_EQ (scalingMode, 7);
    EXPECT_EQ (backgroundType, 9);
}

TEST_F (SettingsDocument, UnusableTextKeepsEveryDefault)
{
    for (auto text : { "", "not xml at all", "<Glanceway><Other/></Glanceway>", "<Glanceway><Settings", "<<<>>>" })
    {
        EXPECT_FALSE (loadSettings (text)) << text;
        // Comparing the whole saved text covers every setting at once. Nothing is reloaded between
        // the cases, so the defaults must survive all of them in turn.
        EXPECT_EQ (saveSettings().toStdString(), std::string (defaultDocument)) << text;
    }
}

namespace
{
    // The host process may run under any locale; a decimal-comma one is where printf and strtod
    // would write "0,5" and read it back as 0. (scripts/install-deps.sh generates de_DE.UTF-8.)
    struct SettingsUnderADecimalCommaLocale : SettingsDocument
    {
        void SetUp() override
        {
            SettingsDocument::SetUp();
            // Copied into a string because later setlocale calls may overwrite the buffer it
            // returns.
            previous = std::setlocale (LC_ALL, nullptr);

            for (auto name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" })
                if (std::setlocale (LC_ALL, name) != nullptr)
                    break;

            // A setlocale call that fails leaves the locale as it was, so without this check the
            // test could pass under a decimal point and prove nothing.
            ASSERT_STREQ (std::localeconv()->decimal_point, ",")
                << "no decimal-comma locale on this machine: run scripts/install-deps.sh";
        }

        // The locale belongs to the whole process and would otherwise carry over into later tests.
        void TearDown() override { std::setlocale (LC_ALL, previous.c_str()); }

        std::string previous;
    };
}

TEST_F (SettingsUnderADecimalCommaLocale, TheVolumeIsWrittenAndReadWithAPoint)
{
    struct Case { float volume; const char* text; };
    for (auto c : { Case { 0.5f, "\"0.5\"" }, Case { 0.37f, "\"0.37\"" }, Case { 1.0f, "\"1\"" } })
    {
        soundVolume = c.volume;
        const auto text = saveSettings();
        EXPECT_TRUE (text.contains (juce::String ("soundVolume=") + c.text)) << text;

        // Zero is also what a misread "0.5" would give under this locale, and no case expects it.
        soundVolume = 0.0f;
        ASSERT_TRUE (loadSettings (text));
        EXPECT_FLOAT_EQ (soundVolume, c.volume);
    }

    // A fixed text checks the reading on its own, independent of what saveSettings() writes.
    ASSERT_TRUE (loadSettings ("<Glanceway><Settings soundVolume=\"0.25\"/></Glanceway>"));
    EXPECT_FLOAT_EQ (soundVolume, 0.25f);
}

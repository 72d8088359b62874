/*
 * Checks the conversion of times in seconds into timecode text, and the steps beneath it: choosing
 * drop-frame from the rate, renumbering frame counts and dividing a host time's value by its
 * scale. Tables of inputs and expected strings drive the formatter, either directly with explicit
 * drop-frame and rounding flags or through the variant that derives drop-frame from the rate.
 * Semicolons in an expected string mark drop-frame numbering, colons plain counting. The cases
 * share no state, so they can run in any order.
 */
#include "AETimecode.h"
#include "QKException.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
    struct TimecodeCase
    {
        double seconds, rate;
        bool dropFrame, nearest;
        const char* text;
    };

    // Seconds that floor to exactly `frames` at `rate`, clear of rounding at the frame edges.
    double secondsForFrame (juce::uint64 frames, double rate)
    {
        // The 0.001 offsets the millisecond the formatter's expected results include before
        // flooring. Frame 1800 at 29.97 gives 60.0757 s; with the millisecond back, the product is
        // 1800.5, mid-frame, so floating-point error cannot tip it into a neighbour.
        return ((double) frames + 0.5) / rate - 0.001;
    }
}

TEST (Timecode, WorkedExamples)
{
    // Flooring happens a millisecond late: 60.06 x 29.97 is 1799.998, yet the row expects frame
    // 1800, since 60.061 x 29.97 is 1800.03. The nearest flag matters at 1.5 s and 25 fps: about
    // 37.5 frames floor to 37 (1 s, 12 frames) but round to 38 (13 frames). Hours are unpadded and
    // reach 10000; one hour more shows zeros.
    const TimecodeCase cases[] = {
        { 1.5,         25.0,   false, false, "0:00:01:12" },
        { -1.5,        25.0,   false, false, "-0:00:01:12" },
        { 1.0,         30.0,   false, false, "0:00:01:00" },
        { 1.0 / 3.0,   30.0,   false, false, "0:00:00:10" },
        { -0.0005,     25.0,   false, false, "0:00:00:00" },
        { 0.98,        30.0,   false, true,  "0:00:00:29" },
        { 2.0,         23.976, false, false, "0:00:01:23" },
        { 45296.5,     24.0,   false, false, "12:34:56:12" },
        { 59.95,       29.97,  true,  false, "0;00;59;26" },
        { 60.06,       29.97,  true,  false, "0;01;00;02" },
        { 600.0,       29.97,  true,  false, "0;10;00;00" },
        { 60.0,        59.94,  true,  true,  "0;00;59;56" },
        { 36000000.0,  1.0,    false, false, "10000:00:00:00" },
        { 36003600.0,  1.0,    false, false, "0:00:00:00" },
        // Beyond the worked examples: rounding, field widths and the zero rate.
        { 1.5,         25.0,   false, true,  "0:00:01:13" },
        { 9 * 3600.0,  25.0,   false, false, "9:00:00:00" },
        { 10 * 3600.0, 25.0,   false, false, "10:00:00:00" },
        { 0.99,        120.0,  false, false, "0:00:00:118" },
        { 5.0,         0.0,    false, false, "0:00:00:00" },
        { 5.0,         0.0,    true,  false, "0;00;00;00" },
    };

    for (const auto& c : cases)
    {
        // All rows share one assertion, so the trace is what identifies the failing row.
        SCOPED_TRACE (testing::Message() << c.seconds << " s at " << c.rate);
        EXPECT_EQ (formatTimecode (c.seconds, c.rate, c.dropFrame, c.nearest), c.text);
    }
}

TEST (Timecode, HighRatesSplitAtTheirOwnNominalRate)
{
    // A nominal rate narrowed to 32 bits would turn 2^32 + 1 into 1 and ruin the split. Here 1.501
    // s less one whole second leaves 2151778615 frames. The uneven endings near 1e16 and 1e17 come
    // from double precision, whose steps there are 2 and 16.
    const TimecodeCase cases[] = {
        { 1.5,     4294967297.0,         false, false, "0:00:01:2151778615" },     // 2^32 + 1
        { 0.999,   8589934592.0,         false, false, "0:00:01:00" },             // 2^33
        { 59.999,  8589934592.0,         false, false, "0:01:00:00" },
        { 1.5,     1.0e10,               false, true,  "0:00:01:5010000000" },
        { 7200.5,  1099511627776.0,      false, false, "2:00:00:550855325516" },   // 2^40
        { 18000.0, 1.0e15,               false, false, "5:00:00:1000000000000" },  // a count just below 2^64
        { 1.0,     1.0e16,               false, false, "0:00:01:9999999999998" },  // 3600 n beyond 64 bits
        { 1.0,     1.0e17,               true,  false, "0;00;01;99999999999984" }, // 600 n beyond 64 bits
        { 2000.0,  1.0e16,               false, false, "0:00:00:00" },             // a count beyond 64 bits
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.seconds << " s at " << c.rate);
        EXPECT_EQ (formatTimecode (c.seconds, c.rate, c.dropFrame, c.nearest), c.text);
    }
}

TEST (Timecode, DropFrameNumberingAtMinuteBoundaries)
{
    // Two numbers are skipped at each minute except every tenth. Minute 0 therefore holds 1800
    // frames and the next nine 1798 each, so ten minutes take 1800 + 9 x 1798 = 17982 frames, and
    // six such blocks make the hour's 107892.
    struct Case { juce::uint64 frames; double rate; const char* text; };
    const Case cases[] = {
        { 1799,  29.97, "0;00;59;29" },   // last frame of minute 0
        { 1800,  29.97, "0;01;00;02" },   // minute 1 starts at frame number 2
        { 3597,  29.97, "0;01;59;29" },
        { 3598,  29.97, "0;02;00;02" },
        { 17981, 29.97, "0;09;59;29" },
        { 17982, 29.97, "0;10;00;00" },   // every tenth minute keeps its first two numbers
        { 17983, 29.97, "0;10;00;01" },
        { 19781, 29.97, "0;10;59;29" },
        { 19782, 29.97, "0;11;00;02" },
        { 107892, 29.97, "1;00;00;00" },  // one hour of 29.97 material
        { 3599,  59.94, "0;00;59;59" },
        { 3600,  59.94, "0;01;00;02" },   // two numbers skipped at 59.94 too, not four
        { 29,    29.97, "0;00;00;29" },   // below one second nothing is renumbered
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "frame " << c.frames << " at " << c.rate);
        EXPECT_EQ (formatTimecodeAtRate (secondsForFrame (c.frames, c.rate), c.rate, false), c.text);
    }
}

TEST (Timecode, ToDropFrameNumber)
{
    EXPECT_EQ (toDropFrameNumber (1799, 30), 1799u);
    EXPECT_EQ (toDropFrameNumber (1800, 30), 1802u);
    // Nine of the first ten minutes skip two numbers, so 18 are added.
    EXPECT_EQ (toDropFrameNumber (17982, 30), 18000u);
    EXPECT_EQ (toDropFrameNumber (3600, 60), 3602u);

    for (juce::uint64 f = 0; f < 30; ++f)
        EXPECT_EQ (toDropFrameNumber (f, 30), f);

    // At a nominal rate of 1 the count 1 must not wrap below zero.
    EXPECT_EQ (toDropFrameNumber (1, 1), 1u);
    EXPECT_EQ (toDropFrameNumber (0, 0), 0u);
    const auto huge = std::numeric_limits<juce::uint64>::max();
    // The largest count must come back unchanged, because adding skipped numbers would wrap it
    // round to a small one.
    EXPECT_EQ (toDropFrameNumber (huge, 30), huge);
}

TEST (Timecode, IsDropFrameRate)
{
    for (double rate : { 29.97, 59.94, 29.5, 59.001 })
        EXPECT_TRUE (isDropFrameRate (rate)) << rate;

    // Whole rates bound the two accepted ranges and are themselves excluded.
    for (double rate : { 29.0, 30.0, 59.0, 60.0, 25.0, 23.976, 0.0, -29.97 })
        EXPECT_FALSE (isDropFrameRate (rate)) << rate;

    EXPECT_EQ (formatTimecodeAtRate (1.0, 30.0, false), "0:00:01:00");
    // 1.001 x 29.97 is 29.99997, still frame 29, so one second of clock time has not yet reached
    // 00;00;01.
    EXPECT_EQ (formatTimecodeAtRate (1.0, 29.97, false), "0;00;00;29");
}

TEST (Timecode, NonFiniteAndHugeValuesAreClamped)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Counts beyond 64 bits show all fields 0, as times above 10000 hours do; NaN counts as 0.
    EXPECT_EQ (formatTimecode (nan, 25.0, false, false), "0:00:00:00");
    EXPECT_EQ (formatTimecode (inf, 25.0, false, false), "0:00:00:00");
    EXPECT_EQ (formatTimecode (1.0e300, 29.97, true, true), "0;00;00;00");
    // The minus sign survives although every field is zero, unlike -0.0005 s, which prints without
    // one.
    EXPECT_EQ (formatTimecode (-inf, 25.0, false, false), "-0:00:00:00");
    EXPECT_EQ (formatTimecode (1.0, nan, false, false), "0:00:00:00");
    EXPECT_EQ (formatTimecode (1.0, inf, false, false), "0:00:00:00");
    EXPECT_EQ (formatTimecode (1.0, -25.0, false, false), "0:00:00:00");
    EXPECT_EQ (formatTimecode (1.0e12, 1.0e12, true, false), "0;00;00;00");
}

TEST (Timecode, TimeToSeconds)
{
    // The quotient is value over scale; the frame rate plays no part.
    EXPECT_DOUBLE_EQ (timeToSeconds (AETime ({ -3, 2 }, 25.0)), -1.5);
    EXPECT_DOUBLE_EQ (timeToSeconds (AETime ({ 3003, 30000 }, 29.97)), 0.1001);
    // The value is signed and the scale unsigned, also at the ends of their ranges.
    EXPECT_DOUBLE_EQ (timeToSeconds (AETime ({ std::numeric_limits<A_long>::min(), 0x80000000u }, 25.0)), -1.0);
    EXPECT_DOUBLE_EQ (timeToSeconds (AETime ({ 0x7fffffff, 0xffffffffu }, 25.0)), 2147483647.0 / 4294967295.0);

    try
    {
        timeToSeconds (AETime ({ 10, 0 }, 25.0));
        FAIL() << "a scale of 0 must throw";
    }
    catch (const AEException&)
    {
        FAIL() << "not a host error";
    }
    catch (const QKException& e)
    {
        // Callers can tell a zero scale from a host failure by the exception type and this code.
        EXPECT_EQ (e.code, 4);
        EXPECT_EQ (e.message, "invalid time scale");
    }
}

TEST (Timecode, AETimeRecord)
{
    const AETime drop ({ 100, 30 }, 29.97);
    EXPECT_EQ (drop.time.value, 100);
    EXPECT_EQ (drop.time.scale, 30u);
    EXPECT_DOUBLE_EQ (drop.frameRate, 29.97);
    EXPECT_FALSE (drop.flag);
    // Drop-frame is derived from the frame rate on construction, not passed in.
    EXPECT_TRUE (drop.dropFrame);

    EXPECT_FALSE (AETime ({ 1, 1 }, 30.0).dropFrame);
}

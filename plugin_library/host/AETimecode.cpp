#include "AETimecode.h"
#include "QKException.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr juce::uint64 maxCount = std::numeric_limits<juce::uint64>::max();
    constexpr double twoTo64 = 18446744073709551616.0;

    // Products of a frame count and a multiple of the nominal rate (3600 × n, 600 × n) leave 64
    // bits at high rates; the arithmetic runs in 128 bits so that every rate gives its own fields.
    __extension__ typedef unsigned __int128 Wide;

    // Doubles at or above 2^64 do not fit a 64-bit count; converting them would be undefined, so
    // every double-to-count conversion goes through here. NaN and negatives give 0.
    juce::uint64 clampToCount (double x) noexcept
    {
        if (! (x > 0.0))
            return 0;

        if (x >= twoTo64)
            return maxCount;

        return (juce::uint64) x;
    }

    // The renumbered count; it can exceed 64 bits only for counts near 2^64.
    Wide dropFrameNumber (juce::uint64 frameCount, juce::uint64 nominalRate) noexcept
    {
        const Wide n = nominalRate;
        const Wide f = frameCount;

        // Below one second nothing is skipped yet; at a nominal rate of 1, f − 2 would wrap at f = 1.
        if (n == 0 || f < n || f < 2)
            return f;

        const Wide d = (f - 2) / (600 * n - 18);
        const Wide m = (f - 2 * d - 2) / (60 * n - 2);
        const Wide g = f + 2 * m;
        return g - 2 * (g / (600 * n + 2));
    }

    juce::String twoDigits (juce::uint64 value)
    {
        return juce::String (value).paddedLeft ('0', 2);
    }
}

bool isDropFrameRate (double frameRate) noexcept
{
    return (frameRate > 29.0 && frameRate < 30.0) || (frameRate > 59.0 && frameRate < 60.0);
}

juce::uint64 toDropFrameNumber (juce::uint64 frameCount, juce::uint64 nominalRate) noexcept
{
    const auto renumbered = dropFrameNumber (frameCount, nominalRate);
    return renumbered > maxCount ? maxCount : (juce::uint64) renumbered;
}

juce::String formatTimecode (double seconds, double frameRate, bool dropFrame, bool roundToNearest)
{
    const bool negative = seconds < 0.0;
    const double x = frameRate * (std::abs (seconds) + 0.001);
    const double rounded = roundToNearest ? std::round (x) : std::floor (x);

    // A count beyond 64 bits is a time far past what is shown: its fields are all 0, as above
    // 10000 hours. A rate of 2^64 or more keeps every count inside its first second, which the
    // largest 64-bit nominal rate does too.
    const bool countOverflows = rounded >= twoTo64;
    const auto n = clampToCount (std::ceil (frameRate));
    const char separator = dropFrame ? ';' : ':';

    Wide frames = clampToCount (rounded);

    if (dropFrame && frames >= n)
        frames = dropFrameNumber ((juce::uint64) frames, n);

    juce::uint64 hours = 0, minutes = 0, secs = 0, frameField = 0;

    if (n > 0 && ! countOverflows && frames <= maxCount)
    {
        const Wide hour = (Wide) 3600 * n, minute = (Wide) 60 * n;
        const Wide h = frames / hour;
        const Wide rest = frames - h * hour;
        const Wide m = rest / minute;
        const Wide restOfMinute = rest - m * minute;

        if (h <= 10000)
        {
            hours = (juce::uint64) h;
            minutes = (juce::uint64) m;
            secs = (juce::uint64) (restOfMinute / n);
            frameField = (juce::uint64) (restOfMinute - (Wide) secs * n);
        }
    }

    juce::String text;

    if (negative && frames != 0)
        text << '-';

    text << juce::String (hours) << separator << twoDigits (minutes) << separator << twoDigits (secs)
         << separator << twoDigits (frameField);
    return text;
}

juce::String formatTimecodeAtRate (double seconds, double frameRate, bool roundToNearest)
{
    return formatTimecode (seconds, frameRate, isDropFrameRate (frameRate), roundToNearest);
}

AETime::AETime (A_Time t, double rate) noexcept
    : time (t), frameRate (rate), flag (false), dropFrame (isDropFrameRate (rate))
{
}

double timeToSeconds (const AETime& t)
{
    if (t.time.scale == 0)
        throw QKException (4, "invalid time scale");

    return (double) (juce::int32) t.time.value / (double) (juce::uint32) t.time.scale;
}

#include "AETimecode.h"
#include "QKException.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr juce::uint64 maxCount = std::numeric_limits<juce::uint64>::max();

    // Doubles at or above 2^64 do not fit a 64-bit count; converting them would be undefined, so
    // every double-to-count conversion goes through here. NaN and negatives give 0.
    juce::uint64 clampToCount (double x) noexcept
    {
        if (! (x > 0.0))
            return 0;

        if (x >= 18446744073709551616.0)
            return maxCount;

        return (juce::uint64) x;
    }

    // Rates beyond 2^32 frames per second are meaningless; capping the nominal rate keeps
    // 3600 × n inside 64 bits.
    juce::uint64 nominalRateOf (double frameRate) noexcept
    {
        const auto n = clampToCount (std::ceil (frameRate));
        return juce::jmin (n, (juce::uint64) 1 << 32);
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
    const auto n = nominalRate;
    const auto f = frameCount;

    // Below one second nothing is skipped yet. A nominal rate of 1 would let f − 2 wrap at f = 1,
    // and counts in the upper half of the range would wrap in g; such counts are far beyond the
    // 10000 hours that are ever shown, so they are left as they are.
    if (n == 0 || f < n || f < 2 || f > maxCount / 2)
        return f;

    const auto d = (f - 2) / (600 * n - 18);
    const auto m = (f - 2 * d - 2) / (60 * n - 2);
    const auto g = f + 2 * m;
    return g - 2 * (g / (600 * n + 2));
}

juce::String formatTimecode (double seconds, double frameRate, bool dropFrame, bool roundToNearest)
{
    const bool negative = seconds < 0.0;
    const double x = frameRate * (std::abs (seconds) + 0.001);
    auto frames = clampToCount (roundToNearest ? std::round (x) : std::floor (x));

    const auto n = nominalRateOf (frameRate);
    const char separator = dropFrame ? ';' : ':';

    if (dropFrame && frames >= n)
        frames = toDropFrameNumber (frames, n);

    juce::uint64 hours = 0, minutes = 0, secs = 0, frameField = 0;

    if (n > 0)
    {
        hours = frames / (3600 * n);
        const auto rest = frames - hours * 3600 * n;
        minutes = rest / (60 * n);
        const auto restOfMinute = rest - minutes * 60 * n;
        secs = restOfMinute / n;
        frameField = restOfMinute - secs * n;

        if (hours > 10000)
            hours = minutes = secs = frameField = 0;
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

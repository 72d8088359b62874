#pragma once

#include "AEGPInterface.h"
#include <juce_core/juce_core.h>

/*  Timecode arithmetic for the players' position and length labels: seconds to a frame count at a
    frame rate, the drop-frame renumbering, the "h:mm:ss:ff" text, and host times to seconds.
    All functions are pure; the players call them on the message thread.
*/

/** True for the rates that count in drop-frame timecode: strictly between 29 and 30 or 59 and 60. */
bool isDropFrameRate (double frameRate) noexcept;

/** The timecode text of a time in seconds, e.g. "0:00:01:12" or, drop-frame, "0;01;00;02".

    The frame count is rate × (|seconds| + 1 ms), floored or rounded to nearest; fields are split at
    the nominal rate ceil(rate). Hours above 10000, and counts beyond 64 bits, show as all zeros; a
    negative time that does not round to frame 0 gets a "-". Never fails: non-finite values count
    as beyond 64 bits (NaN as 0).
*/
juce::String formatTimecode (double seconds, double frameRate, bool dropFrame, bool roundToNearest);

/** formatTimecode with drop-frame numbering whenever the rate is a drop-frame rate. */
juce::String formatTimecodeAtRate (double seconds, double frameRate, bool roundToNearest);

/** Drop-frame renumbering: two frame numbers skipped at the start of every minute except every
    tenth. Counts below the nominal rate come back unchanged; a result beyond 64 bits is the
    largest count.
*/
juce::uint64 toDropFrameNumber (juce::uint64 frameCount, juce::uint64 nominalRate) noexcept;

/** A host time together with the frame rate it was read at. */
struct AETime
{
    AETime (A_Time time, double frameRate) noexcept;

    A_Time time;
    double frameRate;
    bool flag;          // always false; kept so the record stays as the players expect it
    bool dropFrame;     // isDropFrameRate (frameRate)
};

/** The host time in seconds: value (signed) / scale (unsigned).
    @throws QKException code 4 "invalid time scale" for a scale of 0.
*/
double timeToSeconds (const AETime& time);

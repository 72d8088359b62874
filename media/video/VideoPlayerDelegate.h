#pragma once

#include <juce_core/juce_core.h>

/** How a video back-end reports to its owner (the video player): a state code and the current
    position in seconds, called synchronously on the message thread. Not owned by the back-end.

    State codes: 0 no video is open, 2 a video was loaded (only for loads that ask to notify),
    3 playback started, 4 paused or playback ended. 1 and 5 are never sent.
*/
class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;

    enum StateCode
    {
        stateNoVideo = 0,
        stateLoaded = 2,
        statePlaying = 3,
        statePaused = 4
    };

    virtual void videoStateChanged (int state)       { juce::ignoreUnused (state); }
    virtual void videoPositionChanged (double seconds) { juce::ignoreUnused (seconds); }
};

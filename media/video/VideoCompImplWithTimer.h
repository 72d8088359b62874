#pragma once

#include "VideoCompImpl.h"

/** A back-end with a 100 ms position poll: from play until the tick that finds playback
    stopped or the video closed, it reports the position, then the pause (state 4) or the loss of
    the video (state 0). The timer runs on the message thread.
*/
class VideoCompImplWithTimer : public VideoCompImpl,
                               private juce::Timer
{
public:
    VideoCompImplWithTimer() = default;
    ~VideoCompImplWithTimer() override;

    void play (bool notify) override;
    void pause (bool notify) override;
    bool load (const juce::File& file, double framesPerSecond, bool notify) override;

    /** Stops the poll, then pauses without a report. */
    virtual void stopAndPause();

    static constexpr int pollIntervalMs = 100;

    bool isPolling() const noexcept   { return isTimerRunning(); }

private:
    void timerCallback() override;
};

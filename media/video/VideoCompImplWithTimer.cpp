#include "VideoCompImplWithTimer.h"

VideoCompImplWithTimer::~VideoCompImplWithTimer()
{
    stopTimer();
}

void VideoCompImplWithTimer::play (bool notify)
{
    startTimer (pollIntervalMs);   // also with nothing open: the first tick then reports state 0
    VideoCompImpl::play (notify);
}

void VideoCompImplWithTimer::pause (bool notify)
{
    // The timer keeps running: its next tick sees the pause, reports the position and stops.
    VideoCompImpl::pause (notify);
}

bool VideoCompImplWithTimer::load (const juce::File& file, double framesPerSecond, bool notify)
{
    stopTimer();
    return VideoCompImpl::load (file, framesPerSecond, notify);
}

void VideoCompImplWithTimer::stopAndPause()
{
    stopTimer();
    rawPause();
}

void VideoCompImplWithTimer::timerCallback()
{
    if (! isOpen())
    {
        stopTimer();
        reportState (VideoPlayerDelegate::stateNoVideo);
        return;
    }

    if (delegate == nullptr)
        return;

    if (isPlaying())
    {
        reportPosition();
        return;
    }

    stopTimer();
    reportPosition();
    reportState (VideoPlayerDelegate::statePaused);
}

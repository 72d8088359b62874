/*
 * Puts shared playback rules on top of a concrete back-end's raw calls. Requests become whole
 * frames and then seek positions, and the raw position is read back the opposite way, so the
 * delegate receives a frame's start time and not the raw position. The rate stored by load drives
 * these conversions; before a load succeeds, or after one fails to open, they work with zeros and
 * return 0.
 */
#include "VideoCompImpl.h"
#include "QKException.h"

#include <cmath>

void VideoCompImpl::play (bool notify)
{
    rawPlay();
    if (notify && isPlaying())
        reportState (VideoPlayerDelegate::statePlaying);
}

void VideoCompImpl::pause (bool notify)
{
    rawPause();
    // The paused position moves onto the seek position of the frame it shows.
    setFrame (getCurrentFrame(), false);
    if (notify && ! isPlaying())
        reportState (VideoPlayerDelegate::statePaused);
}

bool VideoCompImpl::load (const juce::File& file, double framesPerSecond, bool notify)
{
    // Checked before openFile, so a zero rate leaves the current video and its rate as they were.
    if (framesPerSecond == 0.0)
        throw QKException (5, "fps = 0");

    const bool opened = openFile (file);
    if (opened)
    {
        fps = framesPerSecond;
        frameDuration = 1.0 / framesPerSecond;
        if (notify)
            reportState (VideoPlayerDelegate::stateLoaded);
    }
    else
    {
        fps = 0.0;
        frameDuration = 0.0;
    }
    return opened;
}

void VideoCompImpl::setPosition (double seconds, bool notify)
{
    // The time is truncated to the frame that holds it.
    rawSeek (frameToPosition (timeToFrame (seconds)));
    if (notify)
        reportPosition();
}

void VideoCompImpl::setFrame (juce::int64 frame, bool notify)
{
    rawSeek (frameToPosition (frame));
    if (notify)
        reportPosition();
}

juce::int64 VideoCompImpl::getCurrentFrame()          { return positionToFrame (rawGetPosition()); }
double VideoCompImpl::getCurrentTime()                { return frameToTime (getCurrentFrame()); }
void VideoCompImpl::setDelegate (VideoPlayerDelegate* d)   { delegate = d; }
VideoPlayerDelegate* VideoCompImpl::getDelegate()     { return delegate; }

juce::int64 VideoCompImpl::timeToFrame (double seconds)    { return (juce::int64) (seconds * fps); }
double VideoCompImpl::frameToTime (juce::int64 frame)      { return (double) frame * frameDuration; }

juce::int64 VideoCompImpl::positionToFrame (double p)
{
    // Without this branch, position 0 at 25 fps would give floor (-0.75), which is frame -1.
    if (p < frameDuration)
        return 0;
    return (juce::int64) std::floor (((p - frameDuration) + frameDuration * 0.25) * fps);
}

// Raw positions run one frame late, and the extra quarter frame keeps small rounding errors from
// landing in a neighbour. At 25 fps frame 10 becomes 0.40 + 0.04 + 0.01 = 0.45, which
// positionToFrame turns into (0.41 + 0.01) * 25 = 10.5, floored to 10.
double VideoCompImpl::frameToPosition (juce::int64 frame)
{
    return ((double) frame * frameDuration + frameDuration) + frameDuration * 0.25;
}

void VideoCompImpl::reportPosition()
{
    if (delegate != nullptr)
        delegate->videoPositionChanged (getCurrentTime());
}

void VideoCompImpl::reportState (int state)
{
    if (delegate != nullptr)
        delegate->videoStateChanged (state);
}

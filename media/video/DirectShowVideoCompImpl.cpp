/*
 * Maps the video back-end's operations onto the movie component this class also inherits from,
 * mostly by plain forwarding. The logic of its own is the conversion between positions and frame
 * numbers, which relies on fps and frameDuration.
 */
#include "DirectShowVideoCompImpl.h"

#include <cmath>

void DirectShowVideoCompImpl::rawPlay()                  { QKDirectShowComponent::play(); }
// The component is this same object, so the pointer is valid only as long as the back-end.
juce::Component* DirectShowVideoCompImpl::getComponent() { return static_cast<QKDirectShowComponent*> (this); }

juce::int64 DirectShowVideoCompImpl::positionToFrame (double p)
{
    if (p < 0.0)
        return 0;
    return (juce::int64) std::round (p * fps);   // halves away from zero
}

// The quarter frame keeps the position clear of the frame boundary yet still rounds back. With fps
// 25 and frameDuration 0.04, frame 10 gives 0.39, and 0.39 * 25 = 9.75 rounds to 10. Frame 0 would
// give -0.01 and becomes 0.
double DirectShowVideoCompImpl::frameToPosition (juce::int64 frame)
{
    const double p = (double) frame * frameDuration - frameDuration * 0.25;
    return p < 0.0 ? 0.0 : p;
}

juce::File DirectShowVideoCompImpl::getFile()             { return getCurrentMoviePath(); }
bool DirectShowVideoCompImpl::isOpen()                    { return isMovieOpen(); }
double DirectShowVideoCompImpl::getDuration()             { return getMovieDuration(); }
void DirectShowVideoCompImpl::getVideoSize (int& w, int& h) { getMovieNormalSize (w, h); }

void DirectShowVideoCompImpl::setVideoBounds (juce::Rectangle<int> area, juce::RectanglePlacement placement)
{
    setBoundsWithCorrectAspectRatio (area, placement);
}

void DirectShowVideoCompImpl::setVolume (float gain)      { setMovieVolume (gain); }
float DirectShowVideoCompImpl::getVolume()                { return getMovieVolume(); }
// The qualification is essential: a bare setLooping, isLooping or isPlaying would find this
// class's own override and recurse without end.
void DirectShowVideoCompImpl::setLooping (bool shouldLoop) { QKDirectShowComponent::setLooping (shouldLoop); }
bool DirectShowVideoCompImpl::isLooping()                 { return QKDirectShowComponent::isLooping(); }
bool DirectShowVideoCompImpl::isPlaying()                 { return QKDirectShowComponent::isPlaying(); }
void DirectShowVideoCompImpl::rawPause()                  { QKDirectShowComponent::stop(); }
void DirectShowVideoCompImpl::rawGoToStart()              { goToStart(); }
void DirectShowVideoCompImpl::rawSeek (double p)          { QKDirectShowComponent::setPosition (p); }
double DirectShowVideoCompImpl::rawGetPosition()          { return getPosition(); }
void DirectShowVideoCompImpl::setRate (float rate)        { setSpeed (rate); }
bool DirectShowVideoCompImpl::rawQuery()                  { return false; }
bool DirectShowVideoCompImpl::openFile (const juce::File& file) { return loadMovie (file); }
void DirectShowVideoCompImpl::closeFile()                 { closeMovie(); }

#pragma once

#include "VideoPlayerDelegate.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A video back-end: keeps the frame rate of the open video, turns times into frame numbers and
    frame numbers into seek positions, and builds the player's requests (play, pause, seek to a
    time or a frame, read the current frame or time) on the raw operations that a concrete
    back-end supplies. Owned by the VideoComponent that hosts it; it does not own its delegate.
*/
class VideoCompImpl
{
public:
    VideoCompImpl() = default;

    virtual void rawPlay() = 0;
    virtual void play (bool notify);
    virtual void pause (bool notify);
    virtual bool load (const juce::File& file, double framesPerSecond, bool notify);
    virtual void setPosition (double seconds, bool notify);
    virtual void setFrame (juce::int64 frame, bool notify);
    virtual juce::int64 getCurrentFrame();
    /** The start time of the current frame: always on the frame grid. */
    virtual double getCurrentTime();
    virtual juce::Component* getComponent() = 0;
    virtual void setDelegate (VideoPlayerDelegate* newDelegate);
    virtual VideoPlayerDelegate* getDelegate();
    virtual juce::int64 timeToFrame (double seconds);
    virtual double frameToTime (juce::int64 frame);
    virtual juce::int64 positionToFrame (double rawPosition);
    virtual double frameToPosition (juce::int64 frame);
    virtual ~VideoCompImpl() = default;
    virtual juce::File getFile() = 0;
    virtual bool isOpen() = 0;
    virtual double getDuration() = 0;
    virtual void getVideoSize (int& width, int& height) = 0;
    virtual void setVideoBounds (juce::Rectangle<int> area, juce::RectanglePlacement placement) = 0;
    virtual void setVolume (float gain) = 0;
    virtual float getVolume() = 0;
    virtual void setLooping (bool shouldLoop) = 0;
    virtual bool isLooping() = 0;
    virtual bool isPlaying() = 0;
    virtual void rawPause() = 0;
    virtual void rawGoToStart() = 0;
    virtual void rawSeek (double rawPosition) = 0;
    virtual double rawGetPosition() = 0;
    virtual void setRate (float rate) = 0;
    virtual bool rawQuery() = 0;
    virtual bool openFile (const juce::File& file) = 0;
    virtual void closeFile() = 0;

protected:
    double fps = 0.0;            // of the open video; 0 while none is open
    double frameDuration = 0.0;  // 1 / fps; 0 while none is open
    VideoPlayerDelegate* delegate = nullptr;

    void reportPosition();
    void reportState (int state);
};

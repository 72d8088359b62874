#pragma once

#include "QKDirectShowComponent.h"
#include "VideoCompImplWithTimer.h"

/** The DirectShow video back-end: the raw operations of VideoCompImpl mapped onto the movie
    component, which is at the same time the back-end's JUCE component. Made and owned by the
    VideoComponent.
*/
class DirectShowVideoCompImpl : public VideoCompImplWithTimer,
                                public QKDirectShowComponent
{
public:
    DirectShowVideoCompImpl() = default;
    ~DirectShowVideoCompImpl() override = default;

    void rawPlay() override;
    juce::Component* getComponent() override;
    /** Rounds to the nearest frame, so that reading back a seek position gives its frame. */
    juce::int64 positionToFrame (double rawPosition) override;
    /** A quarter of a frame before the frame's start (never below 0). */
    double frameToPosition (juce::int64 frame) override;
    juce::File getFile() override;
    bool isOpen() override;
    double getDuration() override;
    void getVideoSize (int& width, int& height) override;
    void setVideoBounds (juce::Rectangle<int> area, juce::RectanglePlacement placement) override;
    void setVolume (float gain) override;
    float getVolume() override;
    void setLooping (bool shouldLoop) override;
    bool isLooping() override;
    bool isPlaying() override;
    void rawPause() override;
    void rawGoToStart() override;
    void rawSeek (double rawPosition) override;
    double rawGetPosition() override;
    void setRate (float rate) override;
    bool rawQuery() override;
    bool openFile (const juce::File& file) override;
    void closeFile() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectShowVideoCompImpl)
};

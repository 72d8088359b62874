#pragma once

#include "VideoCompImpl.h"

#include <memory>

/** Hosts a video back-end and forwards every playback request of the video player to it. The
    back-end's component is this component's child; its bounds come only from setVideoBounds, so
    the native video window follows the back-end's component, not this one. Made and owned by the
    video player.
*/
class VideoComponent : public juce::Component
{
public:
    VideoComponent();
    ~VideoComponent() override;

    /** Installs a back-end (or none), deleting the old one after pausing it. */
    void setImpl (VideoCompImpl* newImpl);
    /** The delegate is handed to every back-end installed; never throws. */
    void setDelegate (VideoPlayerDelegate* newDelegate);

    // Each of these throws QKException code 5 "VideoCompImpl not set" without a back-end.
    void applyLoopSetting();
    void setVolume (float gain);
    bool isPlaying();
    void setVideoBounds (juce::Rectangle<int> area, juce::RectanglePlacement placement);
    void play();
    void pause();
    double getCurrentTime();
    void previousFrame();
    void nextFrame();
    void goToFirstFrame();
    void setPosition (double seconds);
    /** Pauses the back-end without a report; the file stays open. */
    void stopPlayback();
    bool loadVideo (const juce::File& file, double framesPerSecond);

    void resized() override;
    void paint (juce::Graphics&) override;

    VideoCompImpl* getImpl() const noexcept   { return impl.get(); }

private:
    VideoCompImpl& requireImpl();

    std::unique_ptr<VideoCompImpl> impl;
    VideoPlayerDelegate* delegate = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoComponent)
};

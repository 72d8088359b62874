#pragma once

#include "VideoComponent.h"
#include "VideoControlsComponent.h"
#include "VideoPlayerDelegate.h"

#include "AEGPInterface.h"

#include <memory>

namespace juce
{

/** Previews a footage item with moving video: a VideoComponent over the transport bar, with an
    error label over the video area for files that cannot be opened ("Unsupported format"). It
    turns the bar's clicks and slider moves into playback calls, keeps the bar in step with what
    the back-end reports, and reads and writes the shared playback settings. Owned by the content
    component for the panel's life; it owns its three children.
*/
class VideoPlayerComponent : public Component,
                             public Button::Listener,
                             public Slider::Listener,
                             public VideoPlayerDelegate
{
public:
    VideoPlayerComponent();
    ~VideoPlayerComponent() override;

    void resized() override;
    void buttonClicked (Button*) override;
    void sliderValueChanged (Slider*) override;
    void sliderDragStarted (Slider*) override;
    void sliderDragEnded (Slider*) override;
    void videoStateChanged (int state) override;
    void videoPositionChanged (double seconds) override;

    /** Opens the file and waits at its first frame or starts playing (autoPlay). Throws
        QKException code 4 for a host duration with time scale 0; a file that cannot be opened
        shows "Unsupported format" instead. */
    void loadFile (const File& file, A_Time duration, double frameRate);
    /** Stops using the current video without closing it. */
    void unload();
    /** Takes the loopPlayback setting again. */
    void applyLoopSetting();

    /** How the video is fitted into the video area; the owner sets it, then calls resized(). */
    RectanglePlacement videoPlacement { RectanglePlacement::centred };

    VideoComponent* getVideoComponent() const noexcept         { return videoComponent.get(); }
    VideoControlsComponent* getControls() const noexcept       { return controls.get(); }
    Label* getErrorLabel() const noexcept                      { return errorLabel.get(); }
    bool isLoaded() const noexcept                             { return loaded; }

private:
    void applyVolume();
    String formatTime (double seconds, bool nearestFrame) const;
    void setTimeLabel (double seconds);

    bool resumeAfterDrag = false;
    double frameRate = 0.0;
    double durationSeconds = 0.0;
    bool loaded = false;
    std::unique_ptr<VideoComponent> videoComponent;
    std::unique_ptr<VideoControlsComponent> controls;
    std::unique_ptr<Label> errorLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoPlayerComponent)
};

} // namespace juce

#pragma once

#include "AEImageButton.h"
#include "AESliderLookAndFeels.h"
#include "QKEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{

/** The transport bar at the bottom of the video player: eight image buttons, a volume slider,
    a time slider and two timecode labels in a fixed pixel layout. It has no playback behaviour of
    its own; the video player listens to its buttons and sliders and drives it. It follows host
    colour changes by reloading its icons and label colours. Owned by the video player; it owns
    its children and the two slider looks, and deletes the children first.
*/
class VideoControlsComponent : public Component,
                               public Slider::Listener,
                               public Button::Listener,
                               public QKStaticEventListener<AEColorsChangedEvent>
{
public:
    VideoControlsComponent();
    ~VideoControlsComponent() override;

    void paint (Graphics&) override;
    void resized() override;
    void sliderValueChanged (Slider*) override {}
    void buttonClicked (Button*) override {}
    void onEvent (const AEColorsChangedEvent&) override   { updateIcons(); }

    /** Enables or disables play, stop, previous, next and first frame; nothing else. */
    void setTransportEnabled (bool enabled);
    /** Shows the stop button while playing, the play button otherwise. */
    void setPlaying (bool playing);
    /** Shows mute or unmute after the shared soundMuted setting. */
    void updateMuteButtons();
    /** Button images of the current colour scheme and the label colours. */
    void updateIcons();

    std::unique_ptr<VolumeSliderLookAndFeel> volumeSliderLookAndFeel;
    std::unique_ptr<VideoSliderLookAndFeel> videoSliderLookAndFeel;
    std::unique_ptr<Slider> volumeSlider;
    std::unique_ptr<AEImageButton> btnFirstFrame;
    std::unique_ptr<AEImageButton> btnPrevFrame;
    std::unique_ptr<AEImageButton> btnPlay;
    std::unique_ptr<AEImageButton> btnNextFrame;
    std::unique_ptr<AEImageButton> btnLastFrame;
    std::unique_ptr<AEImageButton> btnMute;
    std::unique_ptr<AEImageButton> btnStop;
    std::unique_ptr<AEImageButton> btnUnmute;
    std::unique_ptr<Label> lblTime;
    std::unique_ptr<Label> lblLength;
    std::unique_ptr<Slider> timeSlider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoControlsComponent)
};

} // namespace juce

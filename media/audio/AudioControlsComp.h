#pragma once

#include "AEImageButton.h"
#include "QKEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VolumeSliderLookAndFeel;

namespace juce
{

/** The audio player's transport bar: play and stop (one place), first frame, mute and unmute (one
    place), the volume slider and the position and length timecodes, in a fixed pixel layout.

    It has no playback behaviour of its own: the owning AudioPlayerComponent listens to its buttons
    and slider, writes its labels and slider and calls setPlaying. The bar only follows host colour
    changes, reloading its icons and label colours. It owns its children and the slider's look and
    feel, and deletes the children first. Message thread only.
*/
class AudioControlsComp : public Component,
                          public Button::Listener,
                          public Slider::Listener,
                          public QKStaticEventListener<AEColorsChangedEvent>
{
public:
    AudioControlsComp();
    ~AudioControlsComp() override;

    /** Shows the stop button while playing and the play button otherwise. */
    void setPlaying (bool playing);
    /** The button images of the current host scheme and the label colours. */
    void updateIcons();

    AEImageButton& getPlayButton() noexcept        { return *playButton; }
    AEImageButton& getFirstFrameButton() noexcept  { return *firstFrameButton; }
    AEImageButton& getMuteButton() noexcept        { return *muteButton; }
    AEImageButton& getUnmuteButton() noexcept      { return *unmuteButton; }
    AEImageButton& getStopButton() noexcept        { return *stopButton; }
    Slider& getVolumeSlider() noexcept             { return *volumeSlider; }
    Label& getTimeLabel() noexcept                 { return *lblTime; }
    Label& getLengthLabel() noexcept               { return *lblLength; }
    LookAndFeel* getVolumeSliderLookAndFeel() const noexcept;

    void resized() override;
    void buttonClicked (Button*) override;
    void sliderValueChanged (Slider*) override;
    void onEvent (const AEColorsChangedEvent&) override;

private:
    std::unique_ptr<VolumeSliderLookAndFeel> volumeSliderLookAndFeel;
    std::unique_ptr<AEImageButton> playButton, firstFrameButton, muteButton, unmuteButton, stopButton;
    std::unique_ptr<Slider> volumeSlider;
    std::unique_ptr<Label> lblTime, lblLength;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioControlsComp)
};

} // namespace juce

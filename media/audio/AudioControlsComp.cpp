/*
 * Builds the transport bar's children, places them at fixed pixel positions and swaps their
 * pictures when the host colours change. The constructor creates each widget through the helpers,
 * then updateIcons fills in images and colours, and setSize leads into resized. Play and stop
 * share one spot, as do mute and unmute, so visibility alone decides which of a pair the user sees
 * and can click. Clicks and slider moves have no effect here, because the handlers are empty.
 */
#include "AudioControlsComp.h"

#include "AEColors.h"
#include "AEIcons.h"
#include "AESliderLookAndFeels.h"

namespace juce
{

namespace
{
    // The parent only shows the button and does not own it, so the caller must keep the returned
    // pointer. The button comes back visible, whichever pair it belongs to.
    std::unique_ptr<AEImageButton> makeButton (Component& parent, Button::Listener& listener, const String& name)
    {
        auto button = std::make_unique<AEImageButton> (name);
        parent.addAndMakeVisible (*button);
        button->addListener (&listener);
        return button;
    }

    std::unique_ptr<Label> makeTimecodeLabel (Component& parent, const String& name)
    {
        auto label = std::make_unique<Label> (name, "0:00:00:00");
        parent.addAndMakeVisible (*label);
        label->setFont (Font (13.0f, Font::bold));
        label->setJustificationType (Justification::centredRight);
        label->setEditable (false, false, false);
        label->setColour (Label::textWhenEditingColourId, Colour (0xff000000));
        label->setColour (Label::backgroundWhenEditingColourId, Colour (0x00000000));
        return label;
    }

    void setIcons (AEImageButton& button, AEIcons::IconType type)
    {
        // No down image: a pressed button shows its hover image.
        const Colour none (0x00000000);
        button.setImages (AEIcons::getNormalIcon (type), 1.0f, none,
                          AEIcons::getHoverIcon (type), 1.0f, none,
                          Image(), 1.0f, none,
                          0.0f);
    }
}

AudioControlsComp::AudioControlsComp()
{
    playButton       = makeButton (*this, *this, "play");
    firstFrameButton = makeButton (*this, *this, "first frame");
    muteButton       = makeButton (*this, *this, "mute button");
    unmuteButton     = makeButton (*this, *this, "unmute button");
    stopButton       = makeButton (*this, *this, "stop button");

    volumeSlider = std::make_unique<Slider> ("volume slider");
    addAndMakeVisible (*volumeSlider);
    volumeSlider->setTooltip ("Volume");
    // The zero interval leaves values unsnapped. The scale is percent: the player divides by 100,
    // so 50 becomes a gain of 0.5.
    volumeSlider->setRange (0.0, 100.0, 0.0);
    volumeSlider->setSliderStyle (Slider::LinearHorizontal);
    volumeSlider->setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
    volumeSlider->setColour (Slider::thumbColourId, Colour (0xffb5b5b5));
    volumeSlider->addListener (this);

    lblTime = makeTimecodeLabel (*this, "lblTime");
    lblLength = makeTimecodeLabel (*this, "lblLength");

    volumeSliderLookAndFeel = std::make_unique<VolumeSliderLookAndFeel>();
    volumeSlider->setLookAndFeel (volumeSliderLookAndFeel.get());

    updateIcons();
    // Changing the size calls resized at once, which dereferences the children, so they must all
    // exist by this point.
    setSize (600, 400);

    // makeButton left both halves of each pair visible; hide one of each until the player sets the
    // real state.
    muteButton->setVisible (true);
    unmuteButton->setVisible (false);
    stopButton->setVisible (true);
    playButton->setVisible (false);
}

AudioControlsComp::~AudioControlsComp()
{
    playButton.reset();
    firstFrameButton.reset();
    muteButton.reset();
    unmuteButton.reset();
    stopButton.reset();
    volumeSlider.reset();
    lblTime.reset();
    lblLength.reset();

    // Only now that the slider is gone.
    volumeSliderLookAndFeel.reset();
}

LookAndFeel* AudioControlsComp::getVolumeSliderLookAndFeel() const noexcept
{
    return volumeSliderLookAndFeel.get();
}

void AudioControlsComp::setPlaying (bool playing)
{
    stopButton->setVisible (playing);
    playButton->setVisible (! playing);
}

// Buttons and labels keep the images and colours they were given, so a scheme change shows only
// after these are set again.
void AudioControlsComp::updateIcons()
{
    setIcons (*playButton, AEIcons::play);
    setIcons (*stopButton, AEIcons::stop);
    setIcons (*firstFrameButton, AEIcons::firstFrame);
    setIcons (*muteButton, AEIcons::mute);
    setIcons (*unmuteButton, AEIcons::unmute);

    lblTime->setColour (Label::textColourId, Colour (AEColors::color55()));
    lblLength->setColour (Label::textColourId, Colour (AEColors::textColor()));
}

void AudioControlsComp::onEvent (const AEColorsChangedEvent&)
{
    updateIcons();
}

void AudioControlsComp::resized()
{
    // At the player's bar height of 28, buttons span y 5 to 23, and the labels 0 to 15 and 13 to
    // 28, overlapping by two pixels.
    const auto w = getWidth(), h = getHeight();

    playButton->setBounds (30, h - 23, 20, 18);
    firstFrameButton->setBounds (5, h - 23, 20, 18);
    muteButton->setBounds (55, h - 23, 20, 18);
    unmuteButton->setBounds (55, h - 23, 20, 18);
    stopButton->setBounds (30, h - 23, 20, 18);
    volumeSlider->setBounds (80, h - 23, 48, 18);
    lblTime->setBounds (w - 77, h - 28, 72, 15);
    lblLength->setBounds (w - 77, h - 15, 72, 15);
}

// The player listens to the same buttons and slider and does the work.
void AudioControlsComp::buttonClicked (Button*) {}
void AudioControlsComp::sliderValueChanged (Slider*) {}

} // namespace juce

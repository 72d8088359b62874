/*
 * Builds and lays out the transport bar and offers a few switches for its look: enabled, playing,
 * muted and icon scheme. The constructor makes the children first, then gives the sliders their
 * looks, loads the icons and sets the size, because the later steps reach through the child
 * pointers. The bar registers itself as listener, but its own handlers are empty; behaviour comes
 * from listeners that the owner adds to the public children. Play and stop share one place, as do
 * mute and unmute, so the owner has to call setPlaying and updateMuteButtons to show one of each
 * pair.
 */
#include "VideoControlsComponent.h"
#include "AEColors.h"
#include "AEIcons.h"
#include "PreviewSettings.h"

namespace juce
{

namespace
{
    // The caller owns the returned button; the parent only refers to it as a child, so the button
    // must be deleted no later than the parent. The listener is not owned either.
    std::unique_ptr<AEImageButton> makeButton (Component& parent, const char* name, Button::Listener& listener)
    {
        auto b = std::make_unique<AEImageButton> (name);
        parent.addAndMakeVisible (*b);
        b->addListener (&listener);
        return b;
    }

    std::unique_ptr<Label> makeTimeLabel (Component& parent, const char* name)
    {
        auto l = std::make_unique<Label> (name, "0:00:00:00");
        parent.addAndMakeVisible (*l);
        l->setFont (Font (13.0f, Font::bold));
        l->setJustificationType (Justification::centredRight);
        // Text changes come from code only: neither a single nor a double click opens an editor.
        l->setEditable (false, false, false);
        return l;
    }
}

VideoControlsComponent::VideoControlsComponent()
{
    volumeSlider = std::make_unique<Slider> ("volume slider");
    addAndMakeVisible (*volumeSlider);
    // The scale is a percentage, and the interval of 0 makes it continuous. The player divides by
    // 100 to get the gain, so 75 becomes 0.75.
    volumeSlider->setRange (0.0, 100.0, 0.0);
    volumeSlider->setSliderStyle (Slider::LinearHorizontal);
    volumeSlider->setTextBoxStyle (Slider::NoTextBox, false, 80, 20);
    volumeSlider->setTooltip ("Volume");
    volumeSlider->setColour (Slider::thumbColourId, Colour (0xffb5b5b5));
    volumeSlider->addListener (this);

    btnFirstFrame = makeButton (*this, "btnFirstFrame", *this);
    btnPrevFrame  = makeButton (*this, "btnPrevFrame", *this);
    btnPlay       = makeButton (*this, "btnPlay", *this);
    btnNextFrame  = makeButton (*this, "btnNextFrame", *this);
    btnLastFrame  = makeButton (*this, "btnLastFrame", *this);
    btnMute       = makeButton (*this, "btnMute", *this);
    btnStop       = makeButton (*this, "btnStop", *this);
    btnUnmute     = makeButton (*this, "btnUnmute", *this);

    lblTime = makeTimeLabel (*this, "lblTime");
    lblLength = makeTimeLabel (*this, "lblLength");

    timeSlider = std::make_unique<Slider> ("time slider");
    addAndMakeVisible (*timeSlider);
    // The value is the fraction of the duration, not seconds, so the range stays the same for
    // videos of different lengths.
    timeSlider->setRange (0.0, 1.0, 0.0);
    timeSlider->setSliderStyle (Slider::LinearHorizontal);
    timeSlider->setTextBoxStyle (Slider::NoTextBox, false, 80, 20);
    // Alpha 00 makes the background colour fully transparent, while the thumb below is opaque.
    timeSlider->setColour (Slider::backgroundColourId, Colour (0x00ffb600));
    timeSlider->setColour (Slider::thumbColourId, Colour (0xffffb300));
    timeSlider->addListener (this);

    videoSliderLookAndFeel = std::make_unique<VideoSliderLookAndFeel>();
    // JUCE keeps only a pointer to the look, so this component must hold it for as long as the
    // slider uses it.
    timeSlider->setLookAndFeel (videoSliderLookAndFeel.get());
    volumeSliderLookAndFeel = std::make_unique<VolumeSliderLookAndFeel>();
    volumeSlider->setLookAndFeel (volumeSliderLookAndFeel.get());

    updateIcons();
    // Runs resized at once, which uses every child without a null check, so it has to stay after
    // the last one is made.
    setSize (600, 400);
}

VideoControlsComponent::~VideoControlsComponent()
{
    // The sliders go before the looks they point at.
    volumeSlider.reset();
    btnFirstFrame.reset();
    btnPrevFrame.reset();
    btnPlay.reset();
    btnNextFrame.reset();
    btnLastFrame.reset();
    btnMute.reset();
    btnStop.reset();
    btnUnmute.reset();
    lblTime.reset();
    lblLength.reset();
    timeSlider.reset();
    videoSliderLookAndFeel.reset();
    volumeSliderLookAndFeel.reset();
}

void VideoControlsComponent::paint (Graphics& g)
{
    const auto w = (float) getWidth();
    // The second line separates the time slider from the button row. In a bar 50 high it lies at y
    // = 22, below the slider, which covers 1 to 18, and above the buttons, which start at 27.
    const auto y = (float) (getHeight() - 28);

    g.setColour (Colour (AEColors::color16()));
    g.drawLine (0.0f, 0.0f, w, 0.0f, 1.0f);
    g.setColour (Colour (AEColors::color11()));
    g.drawLine (0.0f, y, w, y, 1.0f);
}

// The rows are measured from the bottom edge, so extra height opens up at the top. Buttons keep
// fixed x positions, while the two labels follow the right edge: at width 600 they run from 523 to
// 595.
void VideoControlsComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    volumeSlider->setBounds (130, h - 23, 48, 18);
    btnFirstFrame->setBounds (5, h - 23, 20, 18);
    btnPrevFrame->setBounds (30, h - 23, 20, 18);
    btnPlay->setBounds (55, h - 23, 20, 18);
    btnNextFrame->setBounds (80, h - 23, 20, 18);
    btnLastFrame->setBounds (80, h - 100, 24, 24);   // above the bar: never seen, never clicked
    btnMute->setBounds (105, h - 23, 20, 18);
    // Almost the same place as the play button, one pixel to the right; setPlaying decides which
    // of the two can be clicked.
    btnStop->setBounds (56, h - 23, 20, 18);
    btnUnmute->setBounds (104, h - 23, 20, 18);
    lblTime->setBounds (w - 77, h - 28, 72, 15);
    lblLength->setBounds (w - 77, h - 15, 72, 15);
    timeSlider->setBounds (5, h - 49, w - 5, 17);
}

// Sets the buttons' own flags, which are separate from the enabled state of the whole bar. In JUCE
// a child counts as enabled only if its parents are too, so a button needs both before it can be
// clicked.
void VideoControlsComponent::setTransportEnabled (bool enabled)
{
    btnPlay->setEnabled (enabled);
    btnStop->setEnabled (enabled);
    btnPrevFrame->setEnabled (enabled);
    btnNextFrame->setEnabled (enabled);
    btnFirstFrame->setEnabled (enabled);
}

void VideoControlsComponent::setPlaying (bool playing)
{
    btnStop->setVisible (playing);
    btnPlay->setVisible (! playing);
}

void VideoControlsComponent::updateMuteButtons()
{
    // Both buttons are set from the same flag, so exactly one of them is visible after the call.
    btnMute->setVisible (! PreviewSettings::soundMuted);
    btnUnmute->setVisible (PreviewSettings::soundMuted);
}

void VideoControlsComponent::updateIcons()
{
    // The pointers are read afresh on each call, which the constructor makes once and a colour
    // change makes again; all eight buttons must exist by then.
    const std::pair<AEImageButton*, int> buttons[] = {
        { btnPlay.get(),       AEIcons::play },
        { btnStop.get(),       AEIcons::stop },
        { btnPrevFrame.get(),  AEIcons::previousFrame },
        { btnFirstFrame.get(), AEIcons::firstFrame },
        { btnNextFrame.get(),  AEIcons::nextFrame },
        { btnLastFrame.get(),  AEIcons::lastFrame },
        { btnMute.get(),       AEIcons::mute },
        { btnUnmute.get(),     AEIcons::unmute },
    };

    for (auto& [button, type] : buttons)
        button->setImages (AEIcons::getNormalIcon (type), 1.0f, Colours::transparentBlack,
                           AEIcons::getHoverIcon (type), 1.0f, Colours::transparentBlack,
                           Image(), 1.0f, Colours::transparentBlack,
                           0.0f);

    lblTime->setColour (Label::textColourId, Colour (AEColors::color55()));
    lblLength->setColour (Label::textColourId, Colour (AEColors::textColor()));
}

} // namespace juce

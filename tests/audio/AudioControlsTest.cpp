// The audio transport bar: its fixed layout, the play/stop pair and the host colour changes.

#include "AEIcons.h"
#include "AudioControlsComp.h"
#include "AudioTestSupport.h"

using namespace audio_test;
using juce::AudioControlsComp;

namespace
{
    using AudioControls = GuiTest;

    TEST_F (AudioControls, LaysOutTheBarAtTheHeightThePlayerGivesIt)
    {
        AudioControlsComp bar;
        bar.setSize (300, 28);

        using R = juce::Rectangle<int>;
        // The buttons are 20 wide with gaps of 5, so each slot starts 25 after the last: 5, 30,
        // 55, then the slider at 80. Play and stop share one slot, as do mute and unmute, because
        // one of each pair shows at a time.
        EXPECT_EQ (bar.getFirstFrameButton().getBounds(), R (5, 5, 20, 18));
        EXPECT_EQ (bar.getPlayButton().getBounds(), R (30, 5, 20, 18));
        EXPECT_EQ (bar.getStopButton().getBounds(), R (30, 5, 20, 18));
        EXPECT_EQ (bar.getMuteButton().getBounds(), R (55, 5, 20, 18));
        EXPECT_EQ (bar.getUnmuteButton().getBounds(), R (55, 5, 20, 18));
        EXPECT_EQ (bar.getVolumeSlider().getBounds(), R (80, 5, 48, 18));
        // 223 + 72 = 295, which leaves a margin of 5 at the right edge of a bar 300 wide. The
        // upper label covers rows 0 to 14 and the lower one 13 to 27, so rows 13 and 14 belong to
        // both.
        EXPECT_EQ (bar.getTimeLabel().getBounds(), R (223, 0, 72, 15));
        EXPECT_EQ (bar.getLengthLabel().getBounds(), R (223, 13, 72, 15));
        // The length label lies above the time label where they overlap.
        EXPECT_GT (bar.getIndexOfChildComponent (&bar.getLengthLabel()), bar.getIndexOfChildComponent (&bar.getTimeLabel()));
    }

    TEST_F (AudioControls, StartsShowingStopAndMuteAndSetPlayingSwapsThePair)
    {
        AudioControlsComp bar;

        EXPECT_TRUE (bar.getStopButton().isVisible());
        EXPECT_FALSE (bar.getPlayButton().isVisible());
        EXPECT_TRUE (bar.getMuteButton().isVisible());
        EXPECT_FALSE (bar.getUnmuteButton().isVisible());

        // Stop shows at first, so starting with false makes the first pass a real change; the
        // other two cover the swap in each direction.
        for (bool playing : { false, true, false })
        {
            bar.setPlaying (playing);
            EXPECT_EQ (bar.getStopButton().isVisible(), playing);
            EXPECT_EQ (bar.getPlayButton().isVisible(), ! playing);
        }
    }

    TEST_F (AudioControls, TheVolumeSliderRunsFromZeroToAHundredWithoutSteps)
    {
        AudioControlsComp bar;
        auto& slider = bar.getVolumeSlider();

        EXPECT_EQ (slider.getMinimum(), 0.0);
        EXPECT_EQ (slider.getMaximum(), 100.0);
        EXPECT_EQ (slider.getInterval(), 0.0);
        EXPECT_EQ (slider.getTooltip(), "Volume");
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (&slider.getLookAndFeel(), bar.getVolumeSliderLookAndFeel());
        // A fractional value shows that nothing is rounded: with an interval of 1 it would come
        // back as 37.
        slider.setValue (37.25);
        EXPECT_EQ (slider.getValue(), 37.25);
    }

    TEST_F (AudioControls, FollowsAHostColourChange)
    {
        // Set before the bar is built, because the first checks expect these colours without any
        // event. Entry 3 is the length label's text colour and its brightness also picks the icon
        // set; entry 55 colours the time label.
        AEColors::table()[3] = 0xff202020;   // dark text: a light interface
        AEColors::table()[55] = 0xff112233;
        AudioControlsComp bar;
        auto* lookAndFeel = bar.getVolumeSliderLookAndFeel();

        // The middle argument is 0 for the normal picture and 1 for hover; the last is true for a
        // dark interface.
        EXPECT_TRUE (bar.getPlayButton().getNormalImage() == AEIcons::getIconOfScheme (AEIcons::play, 0, false));
        EXPECT_EQ (bar.getTimeLabel().findColour (juce::Label::textColourId).getARGB(), 0xff112233u);
        EXPECT_EQ (bar.getLengthLabel().findColour (juce::Label::textColourId).getARGB(), 0xff202020u);

        AEColors::table()[3] = 0xffe0e0e0;   // light text: a dark interface
        AEColors::table()[55] = 0xff445566;
        // No message loop runs before the checks below, so the bar has to update itself within
        // this call.
        QKEventListenerContainer::sendEvent (AEColorsChangedEvent());

        EXPECT_TRUE (bar.getPlayButton().getNormalImage() == AEIcons::getIconOfScheme (AEIcons::play, 0, true));
        EXPECT_TRUE (bar.getStopButton().getOverImage() == AEIcons::getIconOfScheme (AEIcons::stop, 1, true));
        EXPECT_TRUE (bar.getUnmuteButton().getNormalImage() == AEIcons::getIconOfScheme (AEIcons::unmute, 0, true));
        // No down image: pressed shows the hover picture.
        EXPECT_TRUE (bar.getMuteButton().getDownImage() == AEIcons::getIconOfScheme (AEIcons::mute, 1, true));
        EXPECT_EQ (bar.getTimeLabel().findColour (juce::Label::textColourId).getARGB(), 0xff445566u);
        EXPECT_EQ (bar.getLengthLabel().findColour (juce::Label::textColourId).getARGB(), 0xffe0e0e0u);
        // The slider's look-and-feel must be the same object as before the event, not a
        // replacement.
        EXPECT_EQ (bar.getVolumeSliderLookAndFeel(), lookAndFeel);
    }

    TEST_F (AudioControls, ADisabledBarTakesNoClicks)
    {
        AudioControlsComp bar;
        bar.setSize (300, 28);
        // A new bar shows stop in this slot, so play has to be brought up before it can be
        // clicked.
        bar.setPlaying (false);
        bar.setVisible (true);
        bar.addToDesktop (0);

        int clicks = 0;
        bar.getPlayButton().onClick = [&] { ++clicks; };

        bar.setEnabled (false);
        // The centre of the play button: 30 + 20 / 2 = 40 and 5 + 18 / 2 = 14.
        click (bar, { 40.0f, 14.0f });
        runFor (20);
        EXPECT_EQ (clicks, 0);

        // The same click now has to count, which proves that the zero above came from disabling
        // the bar and not from a click that missed.
        bar.setEnabled (true);
        click (bar, { 40.0f, 14.0f });
        runFor (20);
        EXPECT_EQ (clicks, 1);
        bar.removeFromDesktop();
    }
}

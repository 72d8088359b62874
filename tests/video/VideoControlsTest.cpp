// The video transport bar: its pixel layout, which controls each state touches, its icons and
// colours after a host colour change, and its two separator lines.

#include "AEColors.h"
#include "AEIcons.h"
#include "PreviewSettings.h"
#include "QKEvent.h"
#include "VideoControlsComponent.h"

#include <gtest/gtest.h>

namespace
{
    // The colour table and the sound settings are shared by the whole process. SetUp restores the
    // colours before it makes the bar, so a scheme left by one test does not reach the next. The
    // mute setting is not restored here, so a test that changes it has to put it back.
    class VideoControlsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            AEColors::setDefaults (*reinterpret_cast<AEColors::Table*> (AEColors::table()));
            bar = std::make_unique<juce::VideoControlsComponent>();
            bar->setBounds (0, 0, 600, 50);
        }

        void TearDown() override   { bar.reset(); }

        // Writing the table tells nobody, so the event has to follow, and in this order: a
        // listener that reads the table on the event must find the new colour there.
        static void setHostText (juce::uint32 argb)
        {
            AEColors::table()[3] = argb;
            QKEventListenerContainer::sendEvent (AEColorsChangedEvent());
        }

        static bool samePixels (const juce::Image& a, const juce::Image& b)
        {
            // A missing image counts as a difference, so two null icons do not pass as equal.
            // Equal bounds also let one pair of loops serve both images.
            if (a.isNull() || b.isNull() || a.getBounds() != b.getBounds())
                return false;
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;
            return true;
        }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        std::unique_ptr<juce::VideoControlsComponent> bar;
    };
}

TEST_F (VideoControlsTest, LaysOutItsChildrenInFixedPixels)
{
    bar->setBounds (0, 0, 600, 50);
    // Measured in a bar of 600 x 50. The labels end at 523 + 72 = 595, five pixels from the right
    // edge, and the time slider runs to 5 + 595 = 600. Play and stop, like mute and unmute, lie
    // over each other one pixel apart, since one of each pair is shown at a time.
    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] = {
        { bar->volumeSlider.get(),  { 130, 27, 48, 18 } },
        { bar->btnFirstFrame.get(), { 5, 27, 20, 18 } },
        { bar->btnPrevFrame.get(),  { 30, 27, 20, 18 } },
        { bar->btnPlay.get(),       { 55, 27, 20, 18 } },
        { bar->btnNextFrame.get(),  { 80, 27, 20, 18 } },
        { bar->btnLastFrame.get(),  { 80, -50, 24, 24 } },
        { bar->btnMute.get(),       { 105, 27, 20, 18 } },
        { bar->btnStop.get(),       { 56, 27, 20, 18 } },
        { bar->btnUnmute.get(),     { 104, 27, 20, 18 } },
        { bar->lblTime.get(),       { 523, 22, 72, 15 } },
        { bar->lblLength.get(),     { 523, 35, 72, 15 } },
        { bar->timeSlider.get(),    { 5, 1, 595, 17 } },
    };
    for (auto& [child, bounds] : layout)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    // The last-frame button lies wholly above the bar: never seen, never clicked.
    EXPECT_FALSE (bar->getLocalBounds().intersects (bar->btnLastFrame->getBounds()));
    // getComponentAt finds nothing in an invisible component. The point x = 90 is within the
    // last-frame button's columns, 80 to 103, but that button's rows end above 0, so the time
    // slider is found.
    bar->setVisible (true);
    EXPECT_EQ (bar->getComponentAt (90, 5), bar->timeSlider.get());
}

TEST_F (VideoControlsTest, ChildrenCarryTheirNamesAndSettings)
{
    EXPECT_EQ (bar->volumeSlider->getName(), "volume slider");
    EXPECT_EQ (bar->timeSlider->getName(), "time slider");
    // The volume runs up to 100 and the time up to 1, a fraction of the movie. An interval of 0
    // leaves the slider without steps.
    EXPECT_EQ (bar->volumeSlider->getMaximum(), 100.0);
    EXPECT_EQ (bar->volumeSlider->getInterval(), 0.0);
    EXPECT_EQ (bar->volumeSlider->getTooltip(), "Volume");
    EXPECT_EQ (bar->volumeSlider->findColour (juce::Slider::thumbColourId), juce::Colour (0xffb5b5b5));
    EXPECT_EQ (bar->timeSlider->getMaximum(), 1.0);
    EXPECT_EQ (bar->timeSlider->findColour (juce::Slider::thumbColourId), juce::Colour (0xffffb300));
    EXPECT_EQ (bar->timeSlider->findColour (juce::Slider::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (&bar->timeSlider->getLookAndFeel(), bar->videoSliderLookAndFeel.get());
    EXPECT_EQ (&bar->volumeSlider->getLookAndFeel(), bar->volumeSliderLookAndFeel.get());
    EXPECT_EQ (bar->lblTime->getText(), "0:00:00:00");
    EXPECT_TRUE (bar->lblLength->getFont().isBold());
    EXPECT_EQ (bar->lblLength->getFont().getHeight(), 13.0f);
    EXPECT_EQ (bar->lblTime->getJustificationType(), juce::Justification (juce::Justification::centredRight));
}

TEST_F (VideoControlsTest, TransportStateTouchesOnlyTheTransportButtons)
{
    bar->setTransportEnabled (false);
    for (auto* b : { bar->btnPlay.get(), bar->btnStop.get(), bar->btnPrevFrame.get(), bar->btnNextFrame.get(), bar->btnFirstFrame.get() })
        EXPECT_FALSE (b->isEnabled()) << b->getName();
    // The casts give the braced list one element type, without which the loop would not compile.
    for (juce::Component* c : { (juce::Component*) bar->btnMute.get(), (juce::Component*) bar->btnUnmute.get(),
                                (juce::Component*) bar->volumeSlider.get(), (juce::Component*) bar->timeSlider.get(),
                                (juce::Component*) bar->btnLastFrame.get() })
        EXPECT_TRUE (c->isEnabled()) << c->getName();

    bar->setPlaying (true);
    EXPECT_TRUE (bar->btnStop->isVisible());
    EXPECT_FALSE (bar->btnPlay->isVisible());
    bar->setPlaying (false);
    EXPECT_FALSE (bar->btnStop->isVisible());
    EXPECT_TRUE (bar->btnPlay->isVisible());

    PreviewSettings::soundMuted = true;
    bar->updateMuteButtons();
    EXPECT_FALSE (bar->btnMute->isVisible());
    EXPECT_TRUE (bar->btnUnmute->isVisible());
    PreviewSettings::soundMuted = false;
    bar->updateMuteButtons();
    EXPECT_TRUE (bar->btnMute->isVisible());
    EXPECT_FALSE (bar->btnUnmute->isVisible());
}

TEST_F (VideoControlsTest, AColourChangeBringsTheIconsAndLabelColoursOfTheNewScheme)
{
    const std::pair<juce::AEImageButton*, int> buttons[] = {
        { bar->btnPlay.get(), AEIcons::play }, { bar->btnStop.get(), AEIcons::stop },
        { bar->btnPrevFrame.get(), AEIcons::previousFrame }, { bar->btnFirstFrame.get(), AEIcons::firstFrame },
        { bar->btnNextFrame.get(), AEIcons::nextFrame }, { bar->btnLastFrame.get(), AEIcons::lastFrame },
        { bar->btnMute.get(), AEIcons::mute }, { bar->btnUnmute.get(), AEIcons::unmute },
    };

    // Going back to dark shows that the icons follow each change and not just the first. Light
    // host text means the dark scheme.
    for (const bool dark : { true, false, true })
    {
        setHostText (dark ? 0xffe0e0e0 : 0xff202020);
        // This slot is written after setHostText has sent its event, so a second event is needed
        // for the time label to take it up.
        AEColors::table()[55] = dark ? 0xff11aa22 : 0xff2233cc;
        QKEventListenerContainer::sendEvent (AEColorsChangedEvent());

        for (auto& [button, type] : buttons)
        {
            // The middle argument picks the icon: 0 for the normal one, 1 for the one under the
            // mouse.
            EXPECT_TRUE (samePixels (button->getNormalImage(), AEIcons::getIconOfScheme (type, 0, dark))) << button->getName();
            EXPECT_TRUE (samePixels (button->getOverImage(), AEIcons::getIconOfScheme (type, 1, dark))) << button->getName();
            EXPECT_TRUE (samePixels (button->getDownImage(), button->getOverImage()));   // no down image
        }
        EXPECT_EQ (bar->lblTime->findColour (juce::Label::textColourId).getARGB(), AEColors::table()[55]);
        EXPECT_EQ (bar->lblLength->findColour (juce::Label::textColourId).getARGB(), AEColors::table()[3]);
    }
}

TEST_F (VideoControlsTest, PaintsTwoSeparatorLinesInHostColours)
{
    // Slot 16 colours the upper line and slot 11 the lower one; red and blue tell them apart.
    AEColors::table()[16] = 0xffff0000;
    AEColors::table()[11] = 0xff0000ff;
    // The image starts cleared, so an alpha of 0 between the lines means that nothing was painted
    // there.
    juce::Image image (juce::Image::ARGB, 600, 50, true);
    {
        // The inner scope ends the graphics context before the pixels are read.
        juce::Graphics g (image);
        bar->paint (g);
    }
    EXPECT_EQ (image.getPixelAt (300, 0).getRed(), 255);
    EXPECT_GT (image.getPixelAt (300, 22).getBlue(), 100);
    EXPECT_EQ (image.getPixelAt (300, 10).getAlpha(), 0);   // no background
}

#include "AELookAndFeel.h"
#include "AESliderLookAndFeels.h"
#include "AEIcons.h"
#include "TransportTestSupport.h"

using namespace transport_test;
using juce::Colour;
using juce::Image;
using juce::Slider;

namespace
{
    // Distinct host colours, so every pixel tells which word painted it.
    constexpr juce::uint32 panel = 0xff406080;   // word 0
    constexpr juce::uint32 track = 0xff00c000;   // word 7
    constexpr juce::uint32 outline = 0xffc00000; // word 8
    constexpr juce::uint32 pointer = 0xff0000c0; // word 9

    class SliderDrawing : public GuiTest
    {
    protected:
        void SetUp() override
        {
            GuiTest::SetUp();
            setWord (0, panel);
            setWord (3, 0xffbcbcbc);   // dark interface
            setWord (7, track);
            setWord (8, outline);
            setWord (9, pointer);
            slider.setSliderStyle (Slider::LinearHorizontal);
            slider.setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
        }

        void TearDown() override
        {
            slider.setLookAndFeel (nullptr);
            GuiTest::TearDown();
        }

        // Calls the look and feel as the slider's paint would, with a chosen track area and value.
        Image draw (juce::LookAndFeel& lf, int x, int y, int w, int h, float pos,
                    Slider::SliderStyle style = Slider::LinearHorizontal, float minPos = 0.0f, float maxPos = 0.0f)
        {
            slider.setSliderStyle (style);
            slider.setLookAndFeel (&lf);   // colours not set on the slider come from its look
            auto image = canvas (slider.getWidth(), slider.getHeight());
            juce::Graphics g (image);
            lf.drawLinearSlider (g, x, y, w, h, pos, minPos, maxPos, style, slider);
            return image;
        }

        static int alphaAt (const Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

        Slider slider;
    };

    // The thumb image drawn over a transparent canvas shows its own pixels (premultiplied round
    // trip aside) at full opacity.
    Colour thumbPixel (bool hover, int x, int y)
    {
        return (hover ? AEIcons::getHoverIcon (AEIcons::videoSliderThumb)
                      : AEIcons::getNormalIcon (AEIcons::videoSliderThumb)).getPixelAt (x, y);
    }
}

//==============================================================================
TEST_F (SliderDrawing, VolumeWedgeAndThumbFollowTheSliderState)
{
    VolumeSliderLookAndFeel lf;
    slider.setBounds (0, 0, 60, 20);

    // 60 x 20 at (0, 0): wedge (-1, 18), (59, 18), (59, 6). The value 10 puts the thumb box at
    // (7, 2, 6, 16), where the wedge is still low.
    auto image = draw (lf, 0, 0, 60, 20, 10.0f);
    // Pixels wholly inside the wedge carry its alpha exactly: 0.7 × 255.996 truncated is 179,
    // where JUCE's own rounding would give 178.
    EXPECT_TRUE (near (image.getPixelAt (55, 16), Colour (track).withAlpha ((juce::uint8) 179), 0));
    EXPECT_TRUE (near (image.getPixelAt (58, 10), Colour (track).withAlpha ((juce::uint8) 179), 0)) << "inside the right edge";
    EXPECT_TRUE (near (image.getPixelAt (30, 17), Colour (track).withAlpha ((juce::uint8) 179), 0));
    EXPECT_EQ (alphaAt (image, 30, 10), 0) << "above the rising edge";
    EXPECT_EQ (alphaAt (image, 55, 18), 0) << "the wedge ends at y = 18";
    EXPECT_EQ (alphaAt (image, 59, 10), 0) << "the wedge ends at x = 59";

    // Thumb: the face is the panel colour at the mark's alpha, its outline word 8, heavier on
    // the right (1.5 pixels around x = 13) than on the left (1 pixel around x = 7).
    const auto face = image.getPixelAt (10, 12);
    EXPECT_EQ (face.getAlpha(), 179);
    EXPECT_NEAR (face.getBlue(), Colour (panel).getBlue(), 0x10);
    EXPECT_NEAR (face.getRed(), Colour (panel).getRed(), 0x10);
    EXPECT_GT (image.getPixelAt (12, 12).getRed(), 0x80);
    EXPECT_GT (image.getPixelAt (7, 12).getRed(), 0x60);
    EXPECT_EQ (alphaAt (image, 10, 0), 0) << "above the thumb's tip at y = 2";
    EXPECT_EQ (alphaAt (image, 5, 12), 0) << "left of the thumb, above the wedge";

    slider.setEnabled (false);
    image = draw (lf, 0, 0, 60, 20, 10.0f);
    EXPECT_TRUE (near (image.getPixelAt (55, 16), Colour (track).withAlpha ((juce::uint8) 51))) << "disabled track at 0.2";
    EXPECT_NEAR (alphaAt (image, 10, 12), 89, 1) << "disabled thumb at 0.35";
}

TEST_F (SliderDrawing, VolumeThumbBrightensUnderTheMouse)
{
    VolumeSliderLookAndFeel lf;
    slider.setBounds (0, 0, 60, 20);
    MouseOver mouse (slider);

    auto image = draw (lf, 0, 0, 60, 20, 10.0f);
    EXPECT_NEAR (alphaAt (image, 10, 12), 179, 1);

    mouse.hover();
    ASSERT_TRUE (slider.isMouseOverOrDragging());
    image = draw (lf, 0, 0, 60, 20, 10.0f);
    EXPECT_EQ (alphaAt (image, 10, 12), 255);
    EXPECT_TRUE (near (image.getPixelAt (55, 16), Colour (track).withAlpha ((juce::uint8) 179))) << "the track stays at 0.7";
}

TEST_F (SliderDrawing, LowVolumeTrackHasNoWedgeAndVerticalSlidersNoThumb)
{
    VolumeSliderLookAndFeel lf;
    slider.setBounds (0, 0, 60, 8);
    auto image = draw (lf, 0, 0, 60, 8, 30.0f);

    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 8; ++y)
            if (x < 26 || x > 34)
                ASSERT_EQ (alphaAt (image, x, y), 0) << x << "," << y;

    // Vertical: the narrow track rectangle (x + round(10 - 2), width 4) and nothing else.
    slider.setBounds (0, 0, 20, 60);
    image = draw (lf, 0, 0, 20, 60, 30.0f, Slider::LinearVertical);
    EXPECT_TRUE (near (image.getPixelAt (8, 30), Colour (track).withAlpha ((juce::uint8) 179)));
    EXPECT_TRUE (near (image.getPixelAt (11, 5), Colour (track).withAlpha ((juce::uint8) 179)));
    EXPECT_EQ (alphaAt (image, 7, 30), 0);
    EXPECT_EQ (alphaAt (image, 12, 30), 0);

    // Two values: only the wedge, no pointers and no thumb.
    slider.setBounds (0, 0, 60, 20);
    image = draw (lf, 0, 0, 60, 20, 30.0f, Slider::TwoValueHorizontal, 10.0f, 50.0f);
    EXPECT_EQ (alphaAt (image, 30, 5), 0);
    EXPECT_EQ (alphaAt (image, 10, 10), 0);
}

//==============================================================================
TEST_F (SliderDrawing, ZoomTrackRowsAndThumbBox)
{
    ZoomSliderLookAndFeel lf;
    slider.setBounds (0, 0, 100, 20);
    slider.setColour (Slider::backgroundColourId, Colour (0xff202020));

    // 20 pixels high at y = 0: track rows 12..15; thumb box (46, 4, 8, 15) at value 50.
    const auto image = draw (lf, 0, 0, 100, 20, 50.0f);
    for (int y = 12; y <= 15; ++y)
        EXPECT_TRUE (near (image.getPixelAt (10, y), Colour (track))) << "row " << y;
    EXPECT_TRUE (near (image.getPixelAt (10, 11), Colour (0xff202020)));
    EXPECT_TRUE (near (image.getPixelAt (10, 16), Colour (0xff202020)));

    // The face is the panel's button gradient: brighter at the top, darker at the bottom.
    const auto upper = image.getPixelAt (50, 9), lower = image.getPixelAt (50, 16);
    EXPECT_GT (upper.getBlue(), lower.getBlue());
    EXPECT_NEAR (upper.getBlue(), Colour (panel).getBlue(), 0x14);
    EXPECT_EQ (upper.getGreen() > 0xa0, false) << "no track colour inside the thumb";
    EXPECT_TRUE (near (image.getPixelAt (50, 2), Colour (0xff202020))) << "above the tip at y = 4";
    EXPECT_TRUE (near (image.getPixelAt (46, 5), Colour (0xff202020))) << "beside the pointed top";
    EXPECT_GT (image.getPixelAt (53, 18).getRed(), 0x80) << "heavier bottom-right outline in word 8";
    EXPECT_TRUE (near (image.getPixelAt (44, 14), Colour (track))) << "track beside the thumb";
}

TEST_F (SliderDrawing, ZoomThumbIgnoresTheMouse)
{
    ZoomSliderLookAndFeel lf;
    slider.setBounds (0, 0, 100, 20);
    MouseOver mouse (slider);

    const auto away = draw (lf, 0, 0, 100, 20, 50.0f);
    mouse.hover();
    ASSERT_TRUE (slider.isMouseOverOrDragging());
    const auto over = draw (lf, 0, 0, 100, 20, 50.0f);

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (away.getPixelAt (x, y).getARGB(), over.getPixelAt (x, y).getARGB()) << x << "," << y;
}

TEST_F (SliderDrawing, ZoomAndVideoBarStyleDrawOnlyTheBar)
{
    ZoomSliderLookAndFeel zoom;
    VideoSliderLookAndFeel video;
    slider.setBounds (0, 0, 100, 20);
    slider.setColour (Slider::thumbColourId, Colour (0xff0000ff));
    slider.setColour (Slider::textBoxTextColourId, Colour (0xffffffff));
    slider.setColour (Slider::backgroundColourId, Colour (0x00000000));

    for (juce::LookAndFeel* lf : { (juce::LookAndFeel*) &zoom, (juce::LookAndFeel*) &video })
    {
        const auto image = draw (*lf, 0, 0, 100, 20, 40.7f, Slider::LinearBar);
        EXPECT_TRUE (near (image.getPixelAt (20, 10), Colour (0xff0000ff)));
        // The outline, white at half alpha, over the bar's edge pixels.
        EXPECT_TRUE (near (image.getPixelAt (20, 0), Colour (0xff0000ff).overlaidWith (Colour (0x80ffffff)), 2));
        EXPECT_TRUE (near (image.getPixelAt (39, 10), Colour (0xff0000ff).overlaidWith (Colour (0x80ffffff)), 2));
        EXPECT_EQ (image.getPixelAt (40, 10).getAlpha(), 0) << "(int) 40.7 - 0 = 40 pixels wide";
        EXPECT_EQ (image.getPixelAt (70, 14).getAlpha(), 0) << "no track";
    }
}

TEST_F (SliderDrawing, ZoomPointersForTwoAndThreeValues)
{
    ZoomSliderLookAndFeel lf;
    slider.setBounds (0, 0, 100, 20);

    // Three values: pointers below the track at the extra values, thumb at the value.
    const auto image = draw (lf, 0, 0, 100, 20, 50.0f, Slider::ThreeValueHorizontal, 20.0f, 80.0f);
    EXPECT_TRUE (near (image.getPixelAt (18, 16), Colour (pointer), 8)) << "min pointer, left of its value";
    EXPECT_TRUE (near (image.getPixelAt (82, 16), Colour (pointer), 8)) << "max pointer, right of its value";
    EXPECT_GT (image.getPixelAt (50, 16).getAlpha(), 0) << "the thumb";

    // Vertical value pointer: right of the centre line at the value.
    slider.setBounds (0, 0, 20, 100);
    slider.setColour (Slider::backgroundColourId, Colour (0x00000000));
    const auto vertical = draw (lf, 0, 0, 20, 100, 50.0f, Slider::LinearVertical);
    EXPECT_TRUE (near (vertical.getPixelAt (14, 50), Colour (pointer), 8));
    EXPECT_EQ (vertical.getPixelAt (14, 40).getAlpha(), 0);
}

//==============================================================================
TEST_F (SliderDrawing, VideoThumbImageSitsWithItsSlitOnTheValue)
{
    VideoSliderLookAndFeel lf;
    slider.setBounds (0, 0, 100, 20);
    slider.setColour (Slider::backgroundColourId, Colour (0x00ffb600));
    slider.setColour (Slider::trackColourId, Colour (0xff00ff00));

    // 10.7: the image's left edge at 4, so its slit (column 6) on x = 10.
    auto image = draw (lf, 0, 0, 100, 20, 10.7f);
    for (int row = 8; row < 12; ++row)   // above the track, which shows through the tip
    {
        EXPECT_TRUE (near (image.getPixelAt (9, row + 2), thumbPixel (false, 5, row), 2)) << row;
        EXPECT_TRUE (near (image.getPixelAt (11, row + 2), thumbPixel (false, 7, row), 2)) << row;
    }
    EXPECT_EQ (image.getPixelAt (10, 12).getAlpha(), 0) << "the slit shows what is behind it";
    EXPECT_TRUE (near (image.getPixelAt (10, 15), Colour (0xff00ff00))) << "track rows 14..17 through the slit";
    EXPECT_TRUE (near (image.getPixelAt (6, 2), thumbPixel (false, 2, 0), 2)) << "top row at y + 2";

    // 3.5: -2.5 truncates toward zero to -2, so the slit falls on x = 4.
    image = draw (lf, 0, 0, 100, 20, 3.5f);
    EXPECT_TRUE (near (image.getPixelAt (4, 15), Colour (0xff00ff00)));
    EXPECT_TRUE (near (image.getPixelAt (3, 12), thumbPixel (false, 5, 10), 2));
    EXPECT_TRUE (near (image.getPixelAt (5, 12), thumbPixel (false, 7, 10), 2));
}

TEST_F (SliderDrawing, VideoTrackAndDisabledLook)
{
    VideoSliderLookAndFeel lf;
    slider.setBounds (0, 0, 100, 20);
    slider.setColour (Slider::backgroundColourId, Colour (0x00000000));
    slider.setColour (Slider::trackColourId, Colour (0xff00ff00));
    MouseOver mouse (slider);
    mouse.hover();
    ASSERT_TRUE (slider.isMouseOverOrDragging());

    // Enabled and hovered: the hover image at full opacity; track rows 14..17 (0.7 h, 0.2 h).
    auto image = draw (lf, 0, 0, 100, 20, 50.0f);
    EXPECT_TRUE (near (image.getPixelAt (45, 5), thumbPixel (true, 1, 3), 2));
    EXPECT_TRUE (near (image.getPixelAt (80, 14), Colour (0xff00ff00)));
    EXPECT_TRUE (near (image.getPixelAt (80, 17), Colour (0xff00ff00)));
    EXPECT_EQ (image.getPixelAt (80, 13).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (80, 18).getAlpha(), 0);

    // Disabled: the normal image at opacity 0.35 even under the mouse, the track at 0.3 alpha.
    slider.setEnabled (false);
    image = draw (lf, 0, 0, 100, 20, 50.0f);
    const auto normal = thumbPixel (false, 1, 3);
    const auto drawn = image.getPixelAt (45, 5);
    EXPECT_NEAR (drawn.getAlpha(), 89, 2);
    EXPECT_NEAR (drawn.getRed(), normal.getRed(), 3);
    EXPECT_NEAR (drawn.getGreen(), normal.getGreen(), 3);
    EXPECT_NEAR (image.getPixelAt (80, 15).getAlpha(), 77, 1);
}

//==============================================================================
TEST_F (SliderDrawing, DefaultLookBarStylesAndGroove)
{
    juce::AELookAndFeel lf;
    slider.setBounds (0, 0, 100, 20);
    slider.setColour (Slider::backgroundColourId, Colour (0x00000000));
    slider.setColour (Slider::thumbColourId, Colour (0xff2080ff));

    // Horizontal bar: (x, y, pos - x, h) in the thumb colour at 0.8 alpha, a darker line at pos.
    auto image = draw (lf, 0, 0, 100, 20, 60.0f, Slider::LinearBar);
    const auto barPixel = image.getPixelAt (30, 10);
    EXPECT_NEAR (barPixel.getAlpha(), 204, 1);
    EXPECT_GT (image.getPixelAt (30, 1).getRed(), image.getPixelAt (30, 18).getRed()) << "gradient from row 0 down";
    EXPECT_LT (image.getPixelAt (60, 10).getBlue(), 0xe0) << "the value line is darker";
    EXPECT_EQ (image.getPixelAt (61, 10).getAlpha(), 0);

    // Vertical bar: from pos to the bottom.
    slider.setBounds (0, 0, 20, 100);
    image = draw (lf, 0, 0, 20, 100, 40.0f, Slider::LinearBarVertical);
    EXPECT_EQ (image.getPixelAt (10, 30).getAlpha(), 0);
    EXPECT_NEAR (image.getPixelAt (10, 70).getAlpha(), 204, 1);

    // Groove of the other styles: a rounded band around the centre row in the track colour.
    slider.setBounds (0, 0, 100, 20);
    slider.setColour (Slider::trackColourId, Colour (0xffffffff));
    image = draw (lf, 10, 0, 80, 20, 50.0f);
    const auto groove = image.getPixelAt (30, 10);
    EXPECT_EQ (groove.getAlpha(), 255);
    EXPECT_NEAR (groove.getRed(), 0xf3, 4) << "white overlaid with 7 % black at the top, 2 % at the bottom";
    EXPECT_EQ (image.getPixelAt (30, 2).getAlpha(), 0);
}

TEST_F (SliderDrawing, ValueBoxIsLeftAlignedIgnoresTheWheelAndEditsInBlack)
{
    juce::AELookAndFeel lf;
    slider.setColour (Slider::textBoxTextColourId, Colour (0xff11ff11));
    slider.setColour (Slider::textBoxBackgroundColourId, Colour (0xff223344));
    slider.setColour (Slider::textBoxOutlineColourId, Colour (0xff556677));
    slider.setColour (Slider::textBoxHighlightColourId, Colour (0xff8899aa));

    std::unique_ptr<juce::Label> box (lf.createSliderTextBox (slider));
    ASSERT_NE (dynamic_cast<juce::AELookAndFeel::SliderLabelComp*> (box.get()), nullptr);
    EXPECT_EQ (box->getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 13.0f);
    EXPECT_FALSE (box->getFont().isBold());
    EXPECT_EQ (box->findColour (juce::Label::textColourId), Colour (0xff11ff11));
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), Colour (0xff223344));
    EXPECT_EQ (box->findColour (juce::TextEditor::textColourId), Colour (0xff000000));
    EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), Colour (0xff223344));
    EXPECT_EQ (box->findColour (juce::TextEditor::outlineColourId), Colour (0xff556677));
    EXPECT_EQ (box->findColour (juce::TextEditor::highlightColourId), Colour (0xff8899aa));
    EXPECT_EQ (box->getText(), juce::String());

    // Bar styles: a transparent label over the bar, the editor at alpha 0.7 (179).
    slider.setSliderStyle (Slider::LinearBar);
    box.reset (lf.createSliderTextBox (slider));
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), Colour (0x00000000));
    EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), Colour (0xb3223344));

    // As the slider's child the box draws with the slider's look; its editor copies the box's
    // explicit colours.
    box->setLookAndFeel (&lf);
    box->showEditor();
    auto* editor = box->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), Colour (0xff000000));
    box->hideEditor (true);
    box->setLookAndFeel (nullptr);
}

TEST_F (SliderDrawing, WheelOverTheValueBoxDoesNotReachTheSlider)
{
    juce::AELookAndFeel lf;
    slider.setLookAndFeel (&lf);
    slider.setRange (0.0, 100.0, 0.0);
    slider.setValue (50.0);
    slider.setTextBoxStyle (Slider::TextBoxLeft, false, 40, 20);
    slider.setBounds (0, 0, 200, 20);
    MouseOver mouse (slider);

    mouse.wheel ({ 10.0f, 10.0f }, 0.5f);   // over the value box
    EXPECT_DOUBLE_EQ (slider.getValue(), 50.0);

    mouse.wheel ({ 120.0f, 10.0f }, 0.5f);  // over the track: the dispatch itself works
    EXPECT_NE (slider.getValue(), 50.0);
}

#include "AEImageButton.h"
#include "TransportTestSupport.h"

using namespace transport_test;
using juce::AEImageButton;
using juce::Colour;
using juce::Image;

namespace
{
    /** Records the background requests and paints them in a known colour, so the button's own
        drawing can be told apart from its look and feel's.
    */
    struct RecordingLookAndFeel : juce::LookAndFeel_V2
    {
        void drawButtonBackground (juce::Graphics& g, juce::Button&, const Colour& colour,
                                   bool over, bool down) override
        {
            ++calls;
            lastColour = colour;
            lastOver = over;
            lastDown = down;
            g.fillAll (Colour (0xff00ff00));
        }

        int calls = 0;
        Colour lastColour;
        bool lastOver = false, lastDown = false;
    };

    struct TestButton : AEImageButton
    {
        TestButton() : AEImageButton ("test") {}
        using AEImageButton::paintButton;
    };

    Image solid (int w, int h, Colour c)
    {
        auto image = canvas (w, h);
        image.clear (image.getBounds(), c);
        return image;
    }

    const Colour clear (0x00000000);

    class ImageButton : public GuiTest
    {
    protected:
        void SetUp() override
        {
            GuiTest::SetUp();
            button.setLookAndFeel (&lookAndFeel);
        }

        void TearDown() override
        {
            button.setLookAndFeel (nullptr);
            GuiTest::TearDown();
        }

        void setThreeImages (float normalOpacity = 1.0f, float overOpacity = 1.0f, float downOpacity = 1.0f,
                             bool withDown = true)
        {
            button.setImages (normalImage, normalOpacity, clear, overImage, overOpacity, clear,
                              withDown ? downImage : Image(), downOpacity, clear, 0.0f);
        }

        // Paints the way JUCE does (flags from the button's state) unless flags are given.
        Image paint (int over = -1, int down = -1)
        {
            auto image = canvas (button.getWidth(), button.getHeight());
            juce::Graphics g (image);

            if (over < 0)
                button.paintEntireComponent (g, false);
            else
                button.paintButton (g, over != 0, down != 0);

            return image;
        }

        RecordingLookAndFeel lookAndFeel;
        TestButton button;
        Image normalImage = solid (22, 18, Colour (0xffff0000));
        Image overImage = solid (22, 18, Colour (0xff0000ff));
        Image downImage = solid (22, 18, Colour (0xffffff00));
    };
}

TEST_F (ImageButton, WithoutImagesItPaintsNothingAndEveryPointHits)
{
    button.setSize (30, 24);
    button.setImages ({}, 1.0f, clear, {}, 1.0f, clear, {}, 1.0f, clear, 0.5f);

    const auto image = paint (1, 1);
    EXPECT_EQ (lookAndFeel.calls, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);

    EXPECT_TRUE (button.hitTest (0, 0));
    EXPECT_TRUE (button.hitTest (29, 23));
}

TEST_F (ImageButton, FitsProportionallyButDrawsTheImageUnscaledAndCentred)
{
    setThreeImages();

    // 22 x 18 in 30 x 24: image ratio 0.818 > 0.8, so the fitted rectangle is 29 x 24 and the
    // image's corner lands at (3.5, 3).
    button.setSize (30, 24);
    auto image = paint();
    EXPECT_EQ (button.getImageBounds(), juce::Rectangle<int> (0, 0, 29, 24));
    EXPECT_EQ (image.getPixelAt (2, 10).getAlpha(), 0);
    EXPECT_NEAR (image.getPixelAt (3, 10).getAlpha(), 128, 2);     // half a pixel covered
    EXPECT_TRUE (near (image.getPixelAt (4, 10), Colour (0xffff0000)));
    EXPECT_TRUE (near (image.getPixelAt (24, 10), Colour (0xffff0000)));
    EXPECT_NEAR (image.getPixelAt (25, 10).getAlpha(), 128, 2);
    EXPECT_EQ (image.getPixelAt (26, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 3).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (10, 20).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (10, 21).getAlpha(), 0);

    // 22 x 18 in 16 x 16: fitted (0, 1, 16, 13); the image keeps its size, corner (-3, -1.5), cut.
    button.setSize (16, 16);
    image = paint();
    EXPECT_EQ (button.getImageBounds(), juce::Rectangle<int> (0, 1, 16, 13));
    // Resampling at the half-pixel offset softens the image's own edge a little; the button's
    // edge cuts it.
    EXPECT_TRUE (near (image.getPixelAt (0, 0), Colour (0xffff0000), 3));
    EXPECT_TRUE (near (image.getPixelAt (15, 15), Colour (0xffff0000), 3));
}

TEST_F (ImageButton, StatesPickImagesOpacitiesAndBackground)
{
    button.setSize (22, 18);
    setThreeImages (1.0f, 0.8f, 0.6f);

    auto image = paint();
    EXPECT_EQ (lookAndFeel.calls, 0);
    EXPECT_TRUE (near (image.getPixelAt (11, 9), Colour (0xffff0000)));

    button.setState (juce::Button::buttonOver);
    image = paint();
    EXPECT_EQ (lookAndFeel.calls, 1);
    EXPECT_TRUE (lookAndFeel.lastOver);
    EXPECT_FALSE (lookAndFeel.lastDown);
    EXPECT_EQ (lookAndFeel.lastColour, Colour (0xff000000));
    // The over image at 0.8 over the green background.
    EXPECT_TRUE (near (image.getPixelAt (11, 9), Colour (0xff0000ff).interpolatedWith (Colour (0xff00ff00), 0.2f), 2));

    button.setState (juce::Button::buttonDown);
    image = paint();
    EXPECT_EQ (lookAndFeel.calls, 2);
    EXPECT_TRUE (lookAndFeel.lastDown);
    EXPECT_TRUE (near (image.getPixelAt (11, 9), Colour (0xffffff00).interpolatedWith (Colour (0xff00ff00), 0.4f), 2));
}

TEST_F (ImageButton, PressedWithoutDownImageShowsTheOverImageAtTheDownOpacity)
{
    button.setSize (22, 18);
    setThreeImages (1.0f, 1.0f, 0.5f, false);

    button.setState (juce::Button::buttonDown);
    EXPECT_TRUE (button.getCurrentImage() == overImage);
    const auto image = paint();
    EXPECT_EQ (lookAndFeel.calls, 1);
    EXPECT_TRUE (lookAndFeel.lastDown);
    EXPECT_TRUE (near (image.getPixelAt (11, 9), Colour (0xff0000ff).interpolatedWith (Colour (0xff00ff00), 0.5f), 2));

    // With neither over nor down image, every state falls back to the normal image.
    button.setImages (normalImage, 1.0f, clear, {}, 1.0f, clear, {}, 1.0f, clear, 0.0f);
    EXPECT_TRUE (button.getDownImage() == normalImage);
    EXPECT_TRUE (button.getOverImage() == normalImage);
}

TEST_F (ImageButton, ToggledButNotHoveredShowsTheDownImageWithoutBackground)
{
    button.setSize (22, 18);
    setThreeImages (1.0f, 1.0f, 0.5f);
    button.setToggleState (true, juce::dontSendNotification);

    const auto image = paint();
    EXPECT_EQ (lookAndFeel.calls, 0);
    EXPECT_TRUE (near (image.getPixelAt (11, 9), Colour (0xffffff00).withAlpha ((juce::uint8) 128), 2));
}

TEST_F (ImageButton, DisabledDrawsTheNormalImageAtThreeTenthsWithoutBackground)
{
    button.setSize (22, 18);
    setThreeImages (0.8f, 1.0f, 1.0f);
    button.setEnabled (false);

    const auto image = paint (1, 1);   // JUCE would never pass these flags, but the button must not trust them
    EXPECT_EQ (lookAndFeel.calls, 0);
    EXPECT_TRUE (near (image.getPixelAt (11, 9), Colour (0xffff0000).withAlpha ((juce::uint8) 61), 2));   // 0.8 × 0.3

    // A disabled parent disables the button too; toggled, it shows the down image's opacity.
    button.setEnabled (true);
    juce::Component parent;
    parent.addChildComponent (button);
    parent.setEnabled (false);
    button.setToggleState (true, juce::dontSendNotification);
    const auto toggled = paint (1, 0);
    EXPECT_EQ (lookAndFeel.calls, 0);
    EXPECT_TRUE (near (toggled.getPixelAt (11, 9), Colour (0xffffff00).withAlpha ((juce::uint8) 77), 2));
    parent.removeChildComponent (&button);
}

TEST_F (ImageButton, OverlaysFillTheImagesAlphaMask)
{
    button.setSize (22, 18);
    const auto halfTransparent = solid (22, 18, Colour (0x80ff0000));

    // An opaque overlay replaces the image's colours but keeps its shape.
    button.setImages (halfTransparent, 1.0f, Colour (0xff00ff00), {}, 1.0f, clear, {}, 1.0f, clear, 0.0f);
    auto image = paint();
    EXPECT_TRUE (near (image.getPixelAt (11, 9), Colour (0x8000ff00), 2));

    // A translucent overlay is laid over the image drawn at its opacity.
    button.setImages (solid (22, 18, Colour (0xffff0000)), 1.0f, Colour (0x800000ff), {}, 1.0f, clear, {}, 1.0f, clear, 0.0f);
    image = paint();
    EXPECT_TRUE (near (image.getPixelAt (11, 9), Colour (0xffff0000).interpolatedWith (Colour (0xff0000ff), 128.0f / 255.0f), 2));
}

TEST_F (ImageButton, HitTestUsesTheImagesAlphaAboveTheThreshold)
{
    // Columns 0..10 of the image have alpha 128, columns 11..21 alpha 129.
    auto image = canvas (22, 18);
    image.clear ({ 0, 0, 11, 18 }, Colour (0x80ff0000));
    image.clear ({ 11, 0, 11, 18 }, Colour (0x81ff0000));
    button.setSize (22, 18);
    button.setImages (image, 1.0f, clear, {}, 1.0f, clear, {}, 1.0f, clear, 0.5f);   // 127.5 → 128

    EXPECT_FALSE (button.hitTest (15, 9)) << "before the first paint the image has no bounds";

    paint();
    EXPECT_FALSE (button.hitTest (5, 9));
    EXPECT_TRUE (button.hitTest (15, 9));

    button.setImages (image, 1.0f, clear, {}, 1.0f, clear, {}, 1.0f, clear, 1.2f);      // clamps to 255
    paint();
    EXPECT_FALSE (button.hitTest (15, 9));

    auto opaque = solid (22, 18, Colour (0xffff0000));
    button.setImages (opaque, 1.0f, clear, {}, 1.0f, clear, {}, 1.0f, clear, 1.2f);
    paint();
    EXPECT_FALSE (button.hitTest (15, 9)) << "255 is not above 255";

    button.setImages (canvas (22, 18), 1.0f, clear, {}, 1.0f, clear, {}, 1.0f, clear, -0.3f);   // clamps to 0
    paint();
    EXPECT_TRUE (button.hitTest (15, 9)) << "threshold 0: every point is a hit, even transparent ones";
}

TEST_F (ImageButton, HitTestMapsButtonPointsOntoTheFittedImage)
{
    // A 22 x 18 image with only its left half opaque, in a 44 x 36 button: the fitted rectangle is
    // the whole button, so image column = button x / 2.
    auto image = canvas (22, 18);
    image.clear ({ 0, 0, 11, 18 }, Colour (0xffff0000));
    button.setSize (44, 36);
    button.setImages (image, 1.0f, clear, {}, 1.0f, clear, {}, 1.0f, clear, 0.1f);
    paint();
    EXPECT_TRUE (button.hitTest (21, 10));
    EXPECT_FALSE (button.hitTest (22, 10));
    EXPECT_FALSE (button.hitTest (-5, 10)) << "outside the image reads as transparent";
}

TEST_F (ImageButton, HoldsSharedReferencesAndReleasesThem)
{
    const int before = normalImage.getReferenceCount();
    {
        TestButton other;
        other.setImages (normalImage, 1.0f, clear, normalImage, 1.0f, clear, normalImage, 1.0f, clear, 0.0f);
        EXPECT_EQ (normalImage.getReferenceCount(), before + 3);
        EXPECT_TRUE (other.getNormalImage() == normalImage);
    }
    EXPECT_EQ (normalImage.getReferenceCount(), before);
}

TEST_F (ImageButton, SetImagesNeverResizesTheButton)
{
    button.setSize (40, 10);
    setThreeImages();
    EXPECT_EQ (button.getWidth(), 40);
    EXPECT_EQ (button.getHeight(), 10);
}

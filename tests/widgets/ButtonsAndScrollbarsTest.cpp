/*
 * Checks how the look and feel paints button faces, scrollbars and toggle boxes, and how it shapes
 * the tick and the cross. The painting tests draw into an off-screen canvas and compare chosen
 * pixels with colours worked out from the scheme's words, within a small tolerance. The drawing
 * methods are called directly with hover and press passed as arguments, so no mouse or visible
 * window takes part. The four test names are aliases of one fixture, which supplies the look and
 * feel and the scheme.
 */
#include "PixelExpectations.h"

using namespace juce;

using namespace expected;

namespace
{
    // A face that is not pressed runs from its base brightened by 0.1 at the top to the base
    // darkened by 0.1 at the bottom.
    Colour faceAt (Colour base, int y, int height)
    {
        // The base itself is not the middle of the face: 0x3f runs from 80 down to 57, which puts
        // the halfway row near 68 rather than 63.
        return alongGradient (brightened (base, 0.1f), darkened (base, 0.1f), 0.0f, (float) height, y);
    }

    // The scrollbar thumb: word 0 brightened by 0.1 under the mouse, then darkened by 0.1 while
    // pressed.
    Colour thumbColour (Colour word0, bool over, bool down)
    {
        // The order matters because the two steps do not commute. A word of 0x3f (63) goes to 80
        // and then to about 73; darkened first, it would go to 57 and then to about 75, and the
        // thumb is compared with no tolerance.
        if (over) word0 = brightened (word0, 0.1f);
        if (down) word0 = darkened (word0, 0.1f);
        return word0;
    }

    // A button that asks for its face the way the image buttons do: with black as the colour.
    struct FaceOnlyButton : Button
    {
        FaceOnlyButton() : Button ("face") {}

        void paintButton (Graphics& g, bool over, bool down) override
        {
            // The override is public here, so a test can call it with the hover and press flags it
            // wants. Black would show up at once if the face were taken from the colour argument.
            getLookAndFeel().drawButtonBackground (g, *this, Colours::black, over, down);
        }
    };

    using ButtonFaceTest = LookAndFeelTest;
    using ScrollbarTest = LookAndFeelTest;
    using ToggleBoxTest = LookAndFeelTest;
    using ShapesTest = LookAndFeelTest;
}

//==============================================================================
TEST_F (ButtonFaceTest, FaceIsAVerticalGradientFramedByTheDarkRimAndAHighlight)
{
    // Brightened by 0.1 and darkened by 0.1, word 0 of the dark scheme, 0x3f, becomes 0x50
    // (255 - 192 / 1.1 = 80.5) and 0x39 (63 / 1.1 = 57.3); that of the light scheme, 0xd6, becomes
    // 0xd9 (255 - 41 / 1.1 = 217.7) and 0xc2 (214 / 1.1 = 194.5). A dark base shows the
    // brightening best, a light one the darkening.
    struct Case { const HostScheme* scheme; Colour base, top, bottom; };
    const Case cases[] = {
        { &darkScheme,  Colour (0xff3f3f3f), Colour (0xff505050), Colour (0xff393939) },
        { &lightScheme, Colour (0xffd6d6d6), Colour (0xffd9d9d9), Colour (0xffc2c2c2) },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.scheme->name);
        useScheme (*k.scheme);
        // The colours in the table are worked out by hand from this base, so a scheme with another
        // word 0 has to stop the test here instead of failing on every pixel.
        ASSERT_EQ (word (0), k.base);

        TextButton button;
        button.setBounds (0, 0, 60, 24);
        Canvas c (60, 24);
        // The red argument must leave no trace: the expected face comes from word 0 alone.
        lf->drawButtonBackground (c.g, button, Colours::red, false, false);

        // Rows 2 and 21 are the gradient alone, inside the rim and the highlight.
        for (int y : { 2, 12, 21 })
            EXPECT_TRUE (pixelIs (c.image, 30, y, alongGradient (k.top, k.bottom, 0.0f, 24.0f, y), 1)) << "row " << y;

        // The 1-pixel rim in word 7 on every edge, the 2-pixel highlight half showing inside it.
        for (auto p : { Point<int> (0, 12), Point<int> (59, 12), Point<int> (30, 0), Point<int> (30, 23) })
            EXPECT_TRUE (pixelIs (c.image, p.x, p.y, word (7), 1)) << p.toString();

        // Column 1 lies just inside the rim, where half of the highlight covers the face. With a
        // base of 0x3f the face is about 68 in row 12 and the highlight 95, so the pixel comes out
        // near 82. The tolerance of 3 takes up the rounding of gradient and blend.
        const Colour inside (faceAt (k.base, 12, 24));
        EXPECT_TRUE (pixelIs (c.image, 1, 12, inside.interpolatedWith (brightened (k.base, 0.2f), 0.5f), 3));
    }
}

TEST_F (ButtonFaceTest, PressedAndToggledFacesAreFlatAndOnlyAPressedOneLosesTheHighlight)
{
    // The highlight column says whether the inner outline is expected. Pressing removes it, while
    // toggling alone keeps it, with or without hover.
    struct Case { bool toggled, over, down, highlight; };
    const Case cases[] = {
        { false, false, true,  false },
        { false, true,  true,  false },   // hover brightens the base before it is halved
        { true,  false, false, true  },   // toggled: flat, but both outlines
        { true,  true,  false, true  },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << "toggled " << k.toggled << " over " << k.over << " down " << k.down);

        TextButton button;
        button.setBounds (0, 0, 60, 24);
        button.setToggleState (k.toggled, dontSendNotification);
        Canvas c (60, 24);
        lf->drawButtonBackground (c.g, button, Colours::red, k.over, k.down);

        Colour base (word (0));
        if (k.over) base = brightened (base, 0.05f);
        // Darkening by 1.0 divides each channel by 2. A hovered 0x3f goes from 63 to 72 and then
        // to 36; halving it first and brightening afterwards would give about 42, so the two steps
        // must stay in this order.
        base = darkened (base, 1.0f);

        // Finding one colour at both row 3 and row 20 is what proves the face flat, as a gradient
        // would make the upper row lighter.
        EXPECT_TRUE (pixelIs (c.image, 30, 3, base, 1));
        EXPECT_TRUE (pixelIs (c.image, 30, 20, base, 1));
        EXPECT_TRUE (pixelIs (c.image, 0, 12, word (7), 1));

        // For a base of 31 the highlight is about 68 and the half blend about 50, far enough from
        // 31 for a tolerance of 3 to tell the two cases apart.
        const Colour expectedInnerEdge (k.highlight ? base.interpolatedWith (brightened (base, 0.2f), 0.5f) : base);
        EXPECT_TRUE (pixelIs (c.image, 1, 12, expectedInnerEdge, 3));
    }
}

TEST_F (ButtonFaceTest, FaceComesFromTheButtonColourIdNotTheColourPassedIn)
{
    FaceOnlyButton button;
    button.setColour (TextButton::buttonColourId, Colour (0xff3366aa));
    button.setBounds (0, 0, 60, 24);

    Canvas c (60, 24);
    button.paintButton (c.g, true, false);

    // Hovered, the base 0x3366aa is brightened by 0.05 to 0x3c6dae, whose face runs from 0x4d7ab5
    // (brightened by 0.1) to 0x36639e (darkened by 0.1).
    EXPECT_TRUE (pixelIs (c.image, 30, 12, alongGradient (Colour (0xff4d7ab5), Colour (0xff36639e), 0.0f, 24.0f, 12)));
}

TEST_F (ButtonFaceTest, ButtonsTooSmallForAFaceDrawNothing)
{
    // Each size has at least one side of a single pixel or less. The canvas stays at 60 by 24, so
    // anything painted outside the tiny button is caught as well.
    for (auto size : { Point<int> (1, 24), Point<int> (60, 1), Point<int> (0, 0) })
    {
        TextButton button;
        button.setBounds (0, 0, size.x, size.y);
        Canvas c (60, 24);
        lf->drawButtonBackground (c.g, button, Colours::red, true, true);

        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 60; ++x)
                ASSERT_TRUE (pixelIsTransparent (c.image, x, y)) << size.toString();
    }
}

TEST_F (ButtonFaceTest, PartialRepaintMatchesTheFullFace)
{
    // A repaint of the lower half alone must not restart the gradient at the clip's top.
    TextButton button;
    button.setBounds (0, 0, 60, 24);

    Canvas full (60, 24), part (60, 24);
    lf->drawButtonBackground (full.g, button, Colours::red, false, false);
    part.g.reduceClipRegion (0, 12, 60, 12);
    lf->drawButtonBackground (part.g, button, Colours::red, false, false);

    // The rows are 13, 16, 19 and 22. A gradient restarted at row 12 would be near its brightest
    // in row 13, where the full face is already past its middle. Row 22 also carries the
    // highlight, which must match too.
    for (int y = 13; y < 23; y += 3)
        EXPECT_TRUE (pixelIs (part.image, 30, y, full.image.getPixelAt (30, y), 1)) << "row " << y;
}

TEST_F (ButtonFaceTest, TextButtonsAndMenusUseAPlainHeight13Font)
{
    TextButton button ("x");
    // The button height of 40 is far above the expected font height, so a font scaled to the
    // button would fail here.
    const Font f (lf->getTextButtonFont (button, 40));
    EXPECT_FLOAT_EQ (f.getHeight(), 13.0f);
    EXPECT_FALSE (f.isBold());
    EXPECT_FALSE (f.isItalic());
    EXPECT_TRUE (lf->getPopupMenuFont() == f);
}

//==============================================================================
TEST_F (ScrollbarTest, TrackFrameAndThumbInBothDirections)
{
    // Both schemes: brightening shows best on the dark one, darkening on the light one.
    struct Case { const HostScheme* scheme; bool vertical, over, down; };
    const Case cases[] = { { &darkScheme, true, false, false }, { &darkScheme, true, true, false },
                           { &darkScheme, true, true, true }, { &darkScheme, false, false, false },
                           { &darkScheme, false, false, true }, { &lightScheme, true, false, false },
                           { &lightScheme, true, true, true }, { &lightScheme, false, false, true } };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << k.scheme->name << " vertical " << k.vertical << " over " << k.over
                                         << " down " << k.down);
        useScheme (*k.scheme);

        ScrollBar bar (k.vertical);
        // The bar is 17 thick and 200 long in either direction. The thumb area of 162 starting at
        // 19 leaves 19 free at the far end as well.
        const int w = k.vertical ? 17 : 200, h = k.vertical ? 200 : 17;
        bar.setBounds (0, 0, w, h);
        Canvas c (w, h);

        // Thumb area between the buttons starts at 19; the thumb at 40, 50 long.
        if (k.vertical)
            lf->drawScrollbar (c.g, bar, 0, 19, 17, 162, true, 40, 50, k.over, k.down);
        else
            lf->drawScrollbar (c.g, bar, 19, 0, 162, 17, false, 40, 50, k.over, k.down);

        // Maps a distance along the bar and one across it to a pixel, so one set of points serves
        // both directions: at (60, 8) is (8, 60) on a vertical bar and (60, 8) on a horizontal
        // one.
        auto at = [&] (int along, int across) { return k.vertical ? Point<int> (across, along) : Point<int> (along, across); };

        const Colour track (brightened (word (16), 0.04f));
        const Colour frame (darkened (word (16), 0.25f));
        // The thumb runs from 40 to 90, so 60 lies on it and 150 on bare track. The edge points
        // sit at 100, clear of the thumb, on the first and last of the 17 pixels across.
        const Point<int> thumb = at (60, 8), trackPoint = at (150, 8), edge = at (100, 0), farEdge = at (100, 16);

        EXPECT_TRUE (pixelIs (c.image, thumb.x, thumb.y, thumbColour (word (0), k.over, k.down), 0));
        EXPECT_TRUE (pixelIs (c.image, trackPoint.x, trackPoint.y, track, 1));
        EXPECT_TRUE (pixelIs (c.image, edge.x, edge.y, frame, 1));
        EXPECT_TRUE (pixelIs (c.image, farEdge.x, farEdge.y, frame, 1));

        // The thumb's edge: a thin stroke in word 11 brightened over the thumb's first row (it only
        // stands out against the unlit thumb).
        if (! k.over && ! k.down)
        {
            // The drawn thumb is inset by 3 from its start at 40, which makes 43 its first row.
            // The stroke covers only a quarter of that pixel, hence the blend of 0.25 with word 0.
            const Point<int> thumbEdge = at (43, 8);
            const Colour stroke (brightened (word (11), 0.05f));
            EXPECT_TRUE (pixelIs (c.image, thumbEdge.x, thumbEdge.y, word (0).interpolatedWith (stroke, 0.25f), 2));
        }
    }
}

TEST_F (ScrollbarTest, ThumbSizesAtTheLimits)
{
    ScrollBar bar (true);
    bar.setBounds (0, 0, 17, 200);
    const Colour track (brightened (word (16), 0.04f));

    {
        Canvas c (17, 200);
        lf->drawScrollbar (c.g, bar, 0, 19, 17, 162, true, 40, 0, false, false);
        EXPECT_TRUE (pixelIs (c.image, 8, 44, track, 1)) << "a thumb of size 0 is not drawn";
    }
    {
        // Size 4: the rectangle (2, 43, 13, -3) spans rows 40 to 43 all the same.
        Canvas c (17, 200);
        lf->drawScrollbar (c.g, bar, 0, 19, 17, 162, true, 40, 4, false, false);
        EXPECT_TRUE (pixelIs (c.image, 8, 41, word (0), 1));
        // Rows 36 and 46 lie on either side of the drawn rows 40 to 43 and must still show the
        // track, so a tiny thumb is not enlarged.
        EXPECT_TRUE (pixelIs (c.image, 8, 36, track, 1));
        EXPECT_TRUE (pixelIs (c.image, 8, 46, track, 1));
    }
}

TEST_F (ScrollbarTest, FrameFollowsTheBarNotTheRepaintedArea)
{
    ScrollBar bar (true);
    bar.setBounds (0, 0, 17, 200);
    Canvas c (17, 200);
    // The clip keeps rows 50 to 69, all of them within the thumb. A frame taken from the clip
    // would put lines on rows 50 and 69; one taken from the bar shows only its sides there, as at
    // column 0.
    c.g.reduceClipRegion (0, 50, 17, 20);
    lf->drawScrollbar (c.g, bar, 0, 19, 17, 162, true, 40, 50, false, false);

    EXPECT_TRUE (pixelIs (c.image, 8, 50, word (0), 1)) << "no frame line at the clip's top";
    EXPECT_TRUE (pixelIs (c.image, 8, 69, word (0), 1)) << "no frame line at the clip's bottom";
    EXPECT_TRUE (pixelIs (c.image, 0, 55, darkened (word (16), 0.25f), 1));
}

TEST_F (ScrollbarTest, ArrowButtonsPointTheWayAndIgnoreTheirState)
{
    // A 10-pixel arrow centred in a 20-pixel button: a point in the middle, one beside its base
    // (inside) and one beside its tip (outside, where the opposite arrow would be).
    struct Case { int direction; Point<int> middle, besideBase, besideTip; };
    // Directions 0 to 3 are up, right, down and left. For 0 the base is at the bottom, so (6, 12)
    // is filled and (6, 7), beside the tip, is empty; an arrow pointing down would swap the two.
    const Case cases[] = {
        { 0, { 10, 11 }, { 6, 12 }, { 6, 7 } },
        { 1, { 8, 10 },  { 7, 6 },  { 12, 6 } },
        { 2, { 10, 8 },  { 6, 7 },  { 6, 12 } },
        { 3, { 11, 10 }, { 12, 6 }, { 7, 6 } },
    };
    ScrollBar bar (true);

    for (const auto& k : cases)
    {
        for (bool state : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "direction " << k.direction << " over and down " << state);

            Canvas c (20, 20);
            lf->drawScrollbarButton (c.g, bar, 20, 20, k.direction, true, state, state);

            EXPECT_TRUE (pixelIs (c.image, k.middle.x, k.middle.y, word (3), 1));
            // This point is close to the arrow's slanted side, where anti-aliasing can thin the
            // colour, so it gets a much wider tolerance than the middle.
            EXPECT_TRUE (pixelIs (c.image, k.besideBase.x, k.besideBase.y, word (3), 40));
            EXPECT_TRUE (pixelIsTransparent (c.image, k.besideTip.x, k.besideTip.y));
            // Two points near opposite corners stay empty, which shows that no button background
            // is painted behind the arrow.
            EXPECT_TRUE (pixelIsTransparent (c.image, 2, 2));
            EXPECT_TRUE (pixelIsTransparent (c.image, 17, 17));
        }
    }
}

TEST_F (ScrollbarTest, AnUnknownArrowDirectionDrawsNothing)
{
    ScrollBar bar (true);

    // The values just below and just above the valid range 0 to 3, and one far beyond it.
    for (int direction : { -1, 4, 17 })
    {
        Canvas c (20, 20);
        lf->drawScrollbarButton (c.g, bar, 20, 20, direction, true, false, false);

        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_TRUE (pixelIsTransparent (c.image, x, y)) << "direction " << direction;
    }
}

TEST_F (ScrollbarTest, SizesOfTheBarAndItsButtons)
{
    EXPECT_TRUE (lf->areScrollbarButtonsVisible());
    EXPECT_EQ (lf->getDefaultScrollbarWidth(), 17);

    ScrollBar vertical (true), horizontal (false);
    vertical.setBounds (0, 0, 15, 300);
    horizontal.setBounds (0, 0, 300, 12);
    // The button is 2 longer than the bar is thick: a width of 15 gives 17, a height of 12 gives
    // 14, and the length of 300 plays no part. By the same rule a bar 17 thick gets buttons of 19,
    // where the thumb area starts in the drawing tests above.
    EXPECT_EQ (lf->getScrollbarButtonSize (vertical), 17);
    EXPECT_EQ (lf->getScrollbarButtonSize (horizontal), 14);
}

//==============================================================================
TEST_F (ToggleBoxTest, BoxAtAFixedPlaceWithTheTickInTheTextColour)
{
    ToggleButton button ("Caption");
    button.setBounds (0, 0, 100, 20);

    Canvas off (100, 20);
    lf->drawToggleButton (off.g, button, false, false);
    const Colour boxFill (brightened (word (0), 0.1f));
    EXPECT_TRUE (pixelIs (off.image, 7, 7, boxFill, 1));
    // The tick's long stroke passes through this pixel, so its fill colour here gives meaning to
    // the check after the button is switched on.
    EXPECT_TRUE (pixelIs (off.image, 9, 7, boxFill, 1)) << "no tick while off";
    EXPECT_TRUE (pixelIsTransparent (off.image, 0, 0));
    EXPECT_TRUE (pixelIsTransparent (off.image, 15, 7));

    // No caption is drawn: everything right of the box stays empty.
    for (int y = 0; y < 20; ++y)
        for (int x = 16; x < 100; ++x)
            ASSERT_TRUE (pixelIsTransparent (off.image, x, y));

    button.setToggleState (true, dontSendNotification);
    Canvas on (100, 20);
    // Hover and press are both set, yet the box is expected in the same fill as before: neither
    // state changes it.
    lf->drawToggleButton (on.g, button, true, true);
    EXPECT_TRUE (pixelIs (on.image, 9, 7, word (3), 2)) << "the tick's long stroke";
    EXPECT_TRUE (pixelIs (on.image, 7, 7, boxFill, 1)) << "beside the tick";

    // The toggle state is still on, so the tick stays and only its colour moves from word 3 to
    // word 16.
    button.setEnabled (false);
    Canvas disabled (100, 20);
    lf->drawToggleButton (disabled.g, button, false, false);
    EXPECT_TRUE (pixelIs (disabled.image, 9, 7, word (16), 2));
}

TEST_F (ToggleBoxTest, TallButtonsKeepTheBoxAtTheTop)
{
    ToggleButton button ("Tall");
    button.setBounds (0, 0, 100, 60);
    Canvas c (100, 60);
    lf->drawToggleButton (c.g, button, false, false);

    EXPECT_TRUE (pixelIs (c.image, 7, 7, brightened (word (0), 0.1f), 1));
    // Row 30 is the middle of the 60-pixel height, where a vertically centred box would appear.
    EXPECT_TRUE (pixelIsTransparent (c.image, 7, 30));
}

//==============================================================================
TEST_F (ShapesTest, TickAndCrossFitTwiceTheirHeightWide)
{
    // Tolerances scale with the height, so the same relative accuracy holds for a 1-pixel shape
    // and a 33-pixel one.
    for (float height : { 1.0f, 10.0f, 33.0f })
    {
        const Rectangle<float> tick (lf->getTickShape (height).getBounds());
        EXPECT_NEAR (tick.getHeight(), height, height * 0.001f);
        EXPECT_NEAR (tick.getY(), 0.0f, height * 0.001f);
        EXPECT_NEAR (tick.getCentreX(), height, height * 0.001f) << "centred in the 2h-wide box";
        // At height 10 the tick is 7.324 wide around x = 10, so it spans 6.338 to 13.662.
        EXPECT_NEAR (tick.getWidth() / tick.getHeight(), (13.662f - 6.338f) / 10.0f, 0.001f);

        const Path cross (lf->getCrossShape (height));
        const Rectangle<float> crossBounds (cross.getBounds());
        EXPECT_NEAR (crossBounds.getHeight(), height, height * 0.001f);
        EXPECT_NEAR (crossBounds.getCentreX(), height, height * 0.001f);
        EXPECT_TRUE (cross.contains (crossBounds.getCentre())) << "the bars cross in the middle";
        // A tenth of the way down on the centre line lies in the notch between the arms. Together
        // with the filled centre this tells a cross from a solid block.
        EXPECT_FALSE (cross.contains (crossBounds.getCentreX(), crossBounds.getY() + height * 0.1f))
            << "between the upper arms";
    }

    // With the even-odd rule, parts of a path that overlap can cancel out and leave holes;
    // non-zero winding keeps overlapping strokes of the same direction filled.
    EXPECT_TRUE (lf->getTickShape (10.0f).isUsingNonZeroWinding());
    EXPECT_TRUE (lf->getCrossShape (10.0f).isUsingNonZeroWinding());
}

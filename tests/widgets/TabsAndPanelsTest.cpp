/*
 * Checks how the look and feel draws tabs, property and concertina panels, progress bars and a few
 * smaller widgets by reading back single pixels, bounding boxes and text layouts. A test either
 * renders a whole tab bar through renderComponent, or calls one drawing routine of lf on a
 * transparent Canvas, where whatever is left undrawn can be told by its alpha. Expected colours
 * come from the host colour table through word(), in places adjusted by the expected helpers. The
 * table is shared by the whole process and useScheme replaces both it and lf, so colours and
 * widgets have to be made after the scheme is chosen. The four suite names are aliases of one
 * fixture, which starts each test in the dark scheme.
 */
#include "PixelExpectations.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>
#include <limits>

using namespace juce;
using namespace expected;

namespace
{
    using TabTest = LookAndFeelTest;
    using PanelTest = LookAndFeelTest;
    using ProgressBarTest = LookAndFeelTest;
    using OtherWidgetTest = LookAndFeelTest;

    /** A tab bar of two tabs, the first in front, laid out in the given orientation. */
    struct TwoTabBar
    {
        explicit TwoTabBar (TabbedButtonBar::Orientation o) : bar (o)
        {
            // Index -1 appends, so "First" becomes tab 0 and "Second" tab 1.
            bar.addTab ("First", Colours::transparentBlack, -1);
            bar.addTab ("Second", Colours::transparentBlack, -1);
            const bool sideways = o == TabbedButtonBar::TabsAtLeft || o == TabbedButtonBar::TabsAtRight;
            // The 26 pixel side is the depth of the tabs and the 240 pixel side the direction they
            // follow, so the bar measures 26 by 240 at the left or right.
            bar.setBounds (0, 0, sideways ? 26 : 240, sideways ? 240 : 26);
            bar.setCurrentTabIndex (0, false);
        }

        /** The active area of a tab in the bar's coordinates. */
        Rectangle<int> activeArea (int index)
        {
            // The button reports its area relative to itself. Adding its position makes the result
            // match pixels of an image rendered from the whole bar.
            auto* b = bar.getTabButton (index);
            return b->getActiveArea() + b->getPosition();
        }

        Rectangle<int> textArea (int index)
        {
            auto* b = bar.getTabButton (index);
            return b->getTextArea() + b->getPosition();
        }

        TabbedButtonBar bar;
    };
}

//==============================================================================
TEST_F (TabTest, OutlinesAreOpenOnTheSideFacingTheContent)
{
    // The outer outline (copy of word 16) runs on the active area less its bottom row, the inner
    // one (tab outline colour, word 11) on the area reduced by 1. Their bottom rows are the same
    // row, so a closed bottom shows the inner colour there.
    struct Case { TabbedButtonBar::Orientation orientation; const char* name; };
    // All four orientations are needed because each opens a different side: a bar at the top has
    // its content below and so lacks the bottom lines, a bar at the left lacks the right ones.
    const Case cases[] = { { TabbedButtonBar::TabsAtTop, "top" }, { TabbedButtonBar::TabsAtBottom, "bottom" },
                           { TabbedButtonBar::TabsAtLeft, "left" }, { TabbedButtonBar::TabsAtRight, "right" } };

    // The light scheme keeps the two outline colours apart from the tab's gradient.
    useScheme (lightScheme);

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        TwoTabBar tabs (k.orientation);
        const Image image (renderComponent (tabs.bar));
        const Rectangle<int> a (tabs.activeArea (0));
        const int cx = a.getCentreX(), cy = a.getCentreY();

        // Returns a plain bool instead of asserting, so that the same probe can demand a line on
        // the closed sides and its absence on the open one.
        auto is = [&] (int x, int y, int w) { return (bool) pixelIs (image, x, y, word (w), 1); };
        // Each flag is false only for the orientation whose content lies on that side, as with
        // bottom for TabsAtTop.
        const bool top = k.orientation != TabbedButtonBar::TabsAtBottom;
        const bool bottom = k.orientation != TabbedButtonBar::TabsAtTop;
        const bool left = k.orientation != TabbedButtonBar::TabsAtRight;
        const bool right = k.orientation != TabbedButtonBar::TabsAtLeft;

        EXPECT_EQ (is (cx, a.getY(), 16), top) << "outer top";
        EXPECT_EQ (is (cx, a.getY() + 1, 11), top) << "inner top";
        EXPECT_EQ (is (a.getX(), cy, 16), left) << "outer left";
        EXPECT_EQ (is (a.getX() + 1, cy, 11), left) << "inner left";
        EXPECT_EQ (is (a.getRight() - 1, cy, 16), right) << "outer right";
        EXPECT_EQ (is (a.getRight() - 2, cy, 11), right) << "inner right";
        // Take an active area of rows 0 to 25: without its bottom row the outer outline ends at
        // row 24, and the inner one, reduced by 1, covers rows 1 to 24. Both end at getBottom() -
        // 2, and row 25 stays free.
        EXPECT_EQ (is (cx, a.getBottom() - 2, 11), bottom) << "bottom";
        EXPECT_FALSE (is (cx, a.getBottom() - 1, 16)) << "the active area's last row is never outlined";
    }
}

TEST_F (TabTest, FrontAndBackTabsUseTheirGradientsBrighterUnderTheMouse)
{
    // The front tab runs from word 0 brightened by 0.1 (0.15 under the mouse) to word 0 darkened
    // by 0.05; a back tab from word 16 brightened by 0.05 (0.15 under the mouse) to word 16. The
    // dark scheme shows the brightening best, the light one the darkening.
    for (const HostScheme* scheme : { &darkScheme, &lightScheme })
    {
        // Has to come before the cases, since word() reads the table at the moment of the call. In
        // the dark scheme a channel of word 16 is 47, which brightened by 0.05 gives 255 - 208 /
        // 1.05, truncated to 56, and by 0.15 gives 74.
        useScheme (*scheme);
        struct Case { int index; bool over; Colour top, bottom; };
        const Case cases[] = {
            { 0, false, brightened (word (0), 0.1f),   darkened (word (0), 0.05f) },
            { 0, true,  brightened (word (0), 0.15f),  darkened (word (0), 0.05f) },
            { 1, false, brightened (word (16), 0.05f), word (16) },
            { 1, true,  brightened (word (16), 0.15f), word (16) },
        };
        TwoTabBar tabs (TabbedButtonBar::TabsAtTop);

        for (const auto& k : cases)
        {
            SCOPED_TRACE (testing::Message() << scheme->name << " tab " << k.index << " over " << k.over);
            auto& button = *tabs.bar.getTabButton (k.index);
            Canvas c (button.getWidth(), button.getHeight());
            // Calling the routine directly lets the mouse state be passed as an argument. The
            // canvas has its origin at the button's own corner, so the active area is used below
            // without adding the button's position.
            lf->drawTabButton (button, c.g, k.over, false);

            // Inside both outlines, near the top and near the bottom of the active area.
            const Rectangle<int> a (button.getActiveArea());
            // Row 0 is the outer outline and row 1 the inner one, so row 2 is the first that shows
            // the fill; getBottom() - 3 is its counterpart below. With 26 rows starting at 0, row
            // 2 lies at (2 + 0.5) / 26, about 0.1 of the way down the gradient.
            for (int y : { a.getY() + 2, a.getBottom() - 3 })
                EXPECT_TRUE (pixelIs (c.image, a.getX() + 3, y,
                                      alongGradient (k.top, k.bottom, (float) a.getY(), (float) a.getBottom(), y), 1))
                    << "row " << y;
        }
    }
}

// Finds the caption by brightness, which works because the fixture's dark scheme is in force: word
// 3 has a brightness of 188 / 255, about 0.74, while the lightest part of the front tab's fill is
// 80 / 255, about 0.31. The limit of 0.55 falls between them.
TEST_F (TabTest, CaptionsRunAlongTheTabInEveryOrientation)
{
    for (auto o : { TabbedButtonBar::TabsAtTop, TabbedButtonBar::TabsAtBottom,
                    TabbedButtonBar::TabsAtLeft, TabbedButtonBar::TabsAtRight })
    {
        SCOPED_TRACE ((int) o);
        TwoTabBar tabs (o);
        const Image image (renderComponent (tabs.bar));

        // The front tab's caption is in the copy of word 3, light on the dark tab.
        const Rectangle<int> caption (boundsOfPixels (image, tabs.activeArea (0).reduced (2),
                                                      [] (Colour c) { return c.getBrightness() > 0.55f; }));
        ASSERT_FALSE (caption.isEmpty());
        EXPECT_TRUE (tabs.textArea (0).contains (caption));

        // A caption turned to follow a side tab is taller than it is wide. The factor of 2 makes
        // the direction unmistakable for a word as short as "First".
        const bool sideways = o == TabbedButtonBar::TabsAtLeft || o == TabbedButtonBar::TabsAtRight;
        if (sideways)
            EXPECT_GT (caption.getHeight(), 2 * caption.getWidth());
        else
            EXPECT_GT (caption.getWidth(), 2 * caption.getHeight());
    }
}

TEST_F (TabTest, CaptionColoursFontAndText)
{
    TabbedButtonBar bar (TabbedButtonBar::TabsAtTop);
    bar.addTab ("  Front  ", Colours::transparentBlack, -1);
    bar.addTab ("Back", Colours::transparentBlack, -1);
    bar.setBounds (0, 0, 200, 30);
    bar.setCurrentTabIndex (0, false);

    TextLayout front, back;
    // The caption routine fills a TextLayout instead of painting, so colour, font and text range
    // can be read exactly, without anti-aliasing.
    lf->drawTabButtonCaption (*bar.getTabButton (0), 80.0f, 24.0f, Colours::red, front);
    lf->drawTabButtonCaption (*bar.getTabButton (1), 80.0f, 24.0f, Colour (0xff4080c0), back);

    // These have to stop the test on failure, because the first line and its first run are
    // dereferenced right after.
    ASSERT_EQ (front.getNumLines(), 1);
    ASSERT_EQ (back.getNumLines(), 1);
    const auto& frontRun = *front.getLine (0).runs.getFirst();
    const auto& backRun = *back.getLine (0).runs.getFirst();

    EXPECT_EQ (frontRun.colour, word (3)) << "the front tab's caption ignores the colour it is given";
    // With truncation, 64 / 1.5 gives 42 (0x2a), 128 / 1.5 gives 85 (0x55) and 192 / 1.5 gives 128
    // (0x80).
    EXPECT_EQ (backRun.colour, Colour (0xff2a5580)) << "0x4080c0 darkened by 0.5: each channel divided by 1.5";
    // Half of the 24 passed in as the tab's depth.
    EXPECT_FLOAT_EQ (frontRun.font.getHeight(), 12.0f);
    EXPECT_FALSE (frontRun.font.isUnderlined());
    EXPECT_EQ (frontRun.stringRange.getLength(), 5) << "leading and trailing spaces are dropped";
}

TEST_F (TabTest, BackCaptionsFollowTheBarsOwnTextColour)
{
    auto hasReddishPixel = [] (const Image& image, Rectangle<int> area)
    {
        // The scheme's fills, outlines and text are greys with equal red and green, so they can't
        // pass a margin of 0x18. Red text does, even after darkening by 0.5, with a red of about
        // 170 against a green of 0.
        return ! boundsOfPixels (image, area, [] (Colour c) { return c.getRed() > c.getGreen() + 0x18; }).isEmpty();
    };

    TwoTabBar plain (TabbedButtonBar::TabsAtTop);
    // The control case: it shows that the reddish pixels found further down come from the colour
    // set on the bar and not from the normal drawing.
    EXPECT_FALSE (hasReddishPixel (renderComponent (plain.bar), plain.activeArea (1)));

    TwoTabBar coloured (TabbedButtonBar::TabsAtTop);
    coloured.bar.setColour (TabbedButtonBar::tabTextColourId, Colours::red);
    const Image image (renderComponent (coloured.bar));
    EXPECT_TRUE (hasReddishPixel (image, coloured.activeArea (1)));
    EXPECT_FALSE (hasReddishPixel (image, coloured.activeArea (0))) << "the front tab keeps word 3";
}

TEST_F (TabTest, TabSizes)
{
    TabbedButtonBar bar (TabbedButtonBar::TabsAtTop);
    // Both buttons only refer to the bar and are never added to it, so no layout affects the
    // widths asked for below.
    TabBarButton unnamed ({}, bar), named ("Composition", bar);

    EXPECT_EQ (lf->getTabButtonSpaceAroundImage(), 0);

    for (int depth : { 0, 20, 200 })
    {
        // A negative overlap keeps neighbouring tabs one pixel apart.
        EXPECT_EQ (lf->getTabButtonOverlap (depth), -1);
        EXPECT_EQ (lf->getTabButtonBestWidth (unnamed, depth), 10) << "an empty name";
    }

    const int width = lf->getTabButtonBestWidth (named, 20);
    EXPECT_EQ (lf->getTabButtonBestWidth (named, 300), width) << "independent of the depth";
    EXPECT_EQ (lf->getTabButtonBestWidth (named, 1), width);
    // The width is the caption's length in a 13 pixel font plus 10, which also explains the 10 for
    // an empty name. It is a whole number, so rounding can move it by up to 0.5 from the measured
    // length.
    EXPECT_NEAR (width, Font (13.0f).getStringWidthFloat ("Composition") + 10.0f, 0.5f);
}

TEST_F (TabTest, AreaBehindTheFrontTabPerOrientation)
{
    struct Probe { Point<int> p; int what; };   // 0 empty, 1 band (word 7), 2 line (tab outline)
    struct Case { TabbedButtonBar::Orientation o; int w, h; std::vector<Probe> probes; };
    // The line lies on the edge facing the content: the last row for a bar at the top, row 0 at
    // the bottom, the last column at the left and column 0 at the right. For a top bar of height
    // 30 the band is present at row 27 and absent at row 26; for side bars it is present in row 0
    // and absent in row 1.
    const Case cases[] = {
        { TabbedButtonBar::TabsAtTop,    200, 30, { { { 100, 27 }, 1 }, { { 100, 29 }, 2 }, { { 100, 26 }, 0 } } },
        { TabbedButtonBar::TabsAtBottom, 200, 30, { { { 100, 0 }, 2 }, { { 100, 1 }, 1 }, { { 100, 29 }, 1 } } },
        { TabbedButtonBar::TabsAtLeft,   30, 200, { { { 10, 0 }, 1 }, { { 29, 100 }, 2 }, { { 10, 1 }, 0 } } },
        { TabbedButtonBar::TabsAtRight,  30, 200, { { { 10, 0 }, 1 }, { { 0, 100 }, 2 }, { { 10, 1 }, 0 } } },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE ((int) k.o);
        TabbedButtonBar bar (k.o);
        bar.setSize (k.w, k.h);
        Canvas c (k.w, k.h);
        lf->drawTabAreaBehindFrontButton (bar, c.g, k.w, k.h);

        for (const auto& probe : k.probes)
        {
            // The canvas starts out transparent, so this proves that nothing was drawn at the
            // point, not merely that the colour differs.
            if (probe.what == 0)
                EXPECT_TRUE (pixelIsTransparent (c.image, probe.p.x, probe.p.y)) << probe.p.toString();
            else
                EXPECT_TRUE (pixelIs (c.image, probe.p.x, probe.p.y, word (probe.what == 1 ? 7 : 11), 0))
                    << probe.p.toString();
        }
    }
}

//==============================================================================
TEST_F (PanelTest, SectionHeaderFillTriangleAndName)
{
    Canvas c (200, 20);
    lf->drawPropertyPanelSectionHeader (c.g, "Section", true, 200, 20);

    EXPECT_TRUE (pixelIs (c.image, 190, 2, word (16), 0));
    EXPECT_TRUE (pixelIs (c.image, 14, 8, word (3), 0)) << "the open triangle at x 10, centred";
    EXPECT_TRUE (pixelIs (c.image, 30, 10, word (16), 0)) << "nothing between triangle and name";

    // The search starts at x 20 to keep the triangle out of the box. The limit of 0.45 is about
    // halfway between word 16 (47 / 255, or 0.18) and word 3 (0.74), so a pixel at the edge of a
    // letter counts from roughly half coverage.
    const Rectangle<int> name (boundsOfPixels (c.image, { 20, 0, 180, 20 },
                                               [] (Colour p) { return p.getBrightness() > 0.45f; }));
    ASSERT_FALSE (name.isEmpty());
    EXPECT_GE (name.getX(), 42);
    EXPECT_LE (name.getX(), 44);
}

TEST_F (PanelTest, PropertyRowsLeaveTheirBottomRowAndFadeWhenDisabled)
{
    // PropertyComponent leaves refresh() abstract, so an empty override is the least that gives a
    // usable row.
    struct Row : PropertyComponent
    {
        Row() : PropertyComponent ("Opacity", 25) {}
        void refresh() override {}
    } row;
    row.setBounds (0, 0, 200, 25);

    Canvas background (200, 25);
    lf->drawPropertyComponentBackground (background.g, 200, 25, row);
    // Of the 25 rows, 0 to 23 are filled and row 24 is left untouched.
    EXPECT_TRUE (pixelIs (background.image, 100, 23, word (0), 0));
    EXPECT_TRUE (pixelIsTransparent (background.image, 100, 24));

    // Gives the highest alpha in the image, or 0 if nothing was drawn. Labels go onto their own
    // empty canvases, so the value reflects the text alone and not a background.
    auto darkestAlpha = [] (const Image& image)
    {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    };

    Canvas enabled (200, 25);
    lf->drawPropertyComponentLabel (enabled.g, 200, 25, row);
    // The same row serves both drawings, so the enabled label must be drawn before this call.
    row.setEnabled (false);
    Canvas disabled (200, 25);
    lf->drawPropertyComponentLabel (disabled.g, 200, 25, row);

    EXPECT_EQ (darkestAlpha (enabled.image), 255);
    // 0.6 of full alpha: 0.6 * 255 = 153.
    EXPECT_NEAR (darkestAlpha (disabled.image), 153, 1);

    const Rectangle<int> text (boundsOfPixels (enabled.image, enabled.image.getBounds(),
                                               [] (Colour p) { return p.getAlpha() > 0; }));
    EXPECT_GE (text.getX(), 3);
    EXPECT_LE (text.getRight(), lf->getPropertyComponentContentPosition (row).getX() - 2);
}

TEST_F (PanelTest, ConcertinaHeaderGradientLinesAndName)
{
    Component panel;
    panel.setName ("Panel");
    ConcertinaPanel concertina;
    Canvas c (200, 30);
    lf->drawConcertinaPanelHeader (c.g, { 0, 0, 200, 30 }, true, true, concertina, panel);

    EXPECT_TRUE (pixelIs (c.image, 100, 0, word (7), 0));
    EXPECT_TRUE (pixelIs (c.image, 100, 29, word (7), 0));
    // The line covers the middle of the header but not its full height, hence the opposite result
    // at y 5.
    EXPECT_TRUE (pixelIs (c.image, 14, 15, word (7), 0)) << "the short vertical line";
    EXPECT_FALSE (pixelIs (c.image, 14, 5, word (7), 0));

    // The front tab's gradient over the header: word 0 brightened by 0.1 to word 0 darkened by 0.05.
    const Colour top (brightened (word (0), 0.1f)), bottom (darkened (word (0), 0.05f));
    // Row 3 lies at 3.5 / 30, about 0.12 of the way down. In the dark scheme the channels run from
    // 80 to about 60, which gives 78 there. At x 190 the probe is clear of the name and of the
    // short line.
    EXPECT_TRUE (pixelIs (c.image, 190, 3, alongGradient (top, bottom, 0.0f, 30.0f, 3), 2));
    EXPECT_TRUE (pixelIs (c.image, 190, 26, alongGradient (top, bottom, 0.0f, 30.0f, 26), 2));

    const Rectangle<int> name (boundsOfPixels (c.image, { 20, 2, 180, 26 },
                                               [] (Colour p) { return p.getBrightness() > 0.55f; }));
    ASSERT_FALSE (name.isEmpty());
    EXPECT_GE (name.getX(), 28);
    EXPECT_LE (name.getX(), 30);
}

//==============================================================================
TEST_F (ProgressBarTest, KnownProgressFillsAProportionOfTheInside)
{
    // ProgressBar keeps a reference to this variable, so it is declared first and outlives the
    // bar. The progress that gets drawn is the argument of drawProgressBar, not this value.
    double value = 0.0;
    ProgressBar bar (value);
    const Colour b (word (7)), f (word (55));

    struct Case { double progress; int lastFilled; };
    // A width of 102 less a border of one pixel on each side leaves 100 columns, starting at x 1.
    // So 0.5 fills x 1 to 50, and 0.999 gives 99.9, cut to 99, which leaves x 100 as the last
    // unfilled column inside the border.
    for (const auto& k : { Case { 0.5, 50 }, Case { 0.0, 0 }, Case { 0.999, 99 } })
    {
        SCOPED_TRACE (k.progress);
        Canvas c (102, 20);
        lf->drawProgressBar (c.g, bar, 102, 20, k.progress, {});

        EXPECT_TRUE (pixelIs (c.image, 0, 10, b, 0));
        EXPECT_TRUE (pixelIs (c.image, 50, 0, b, 0));
        EXPECT_TRUE (pixelIs (c.image, k.lastFilled + 1, 10, b, 0)) << "past the bar";

        if (k.lastFilled > 0)
        {
            EXPECT_TRUE (pixelIs (c.image, 1, 10, f, 0));
            EXPECT_TRUE (pixelIs (c.image, k.lastFilled, 10, f, 0));
        }
        else
        {
            EXPECT_TRUE (pixelIs (c.image, 1, 10, b, 0)) << "a bar of width 0";
        }
    }
}

TEST_F (ProgressBarTest, FinishedOrUnknownProgressShowsStripes)
{
    double value = 0.0;
    ProgressBar bar (value);
    const Colour f (word (55));
    const Colour under (darkened (f, 0.2f));
    // The stripe is the foreground at 0.85 alpha over its darker shade. In the dark scheme the red
    // channel is 124, the darker shade 103 and the stripe about 121, far enough apart for the
    // tolerance of 3 used below.
    const Colour stripe (under.overlaidWith (f.withAlpha (0.85f)));

    // Covers exactly finished, beyond the end, negative, and NaN, for which every ordered
    // comparison is false.
    for (double progress : { 1.0, 1.5, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (progress);
        Canvas c (102, 20);
        lf->drawProgressBar (c.g, bar, 102, 20, progress, {});

        EXPECT_TRUE (pixelIs (c.image, 0, 10, under, 0)) << "the border shows the darker foreground";

        // The 100 inner columns hold two full periods of 40, giving 40 columns of each kind, and
        // 20 more that may fall either way. Blended edge columns match neither colour, which is
        // why the limits are 35 and not 40.
        int stripes = 0, gaps = 0;
        for (int x = 1; x < 101; ++x)
        {
            if (pixelIs (c.image, x, 10, stripe, 3)) ++stripes;
            else if (pixelIs (c.image, x, 10, under, 3)) ++gaps;
        }

        // Stripes 20 pixels wide every 40 pixels (twice the height), with anti-aliased edges between.
        EXPECT_GT (stripes, 35);
        EXPECT_GT (gaps, 35);

        // x stops at 60, so x + 40 reaches at most 100, the last column inside the border. ASSERT
        // ends the test at the first mismatch instead of reporting each column.
        for (int x = 1; x + 40 < 101; ++x)
            ASSERT_TRUE (pixelIs (c.image, x + 40, 10, c.image.getPixelAt (x, 10), 1)) << "repeats at x " << x;
    }
}

TEST_F (ProgressBarTest, AnEmptyBarDrawsNothing)
{
    double value = 0.0;
    ProgressBar bar (value);

    // No height, no width, and both negative. The canvas is larger than these sizes and text is
    // passed as well, so a stray fill or caption could show up at the probed points.
    for (auto size : { Point<int> (102, 0), Point<int> (0, 20), Point<int> (-5, -5) })
    {
        Canvas c (10, 10);
        lf->drawProgressBar (c.g, bar, size.x, size.y, 1.0, "text");
        EXPECT_TRUE (pixelIsTransparent (c.image, 0, 0));
        EXPECT_TRUE (pixelIsTransparent (c.image, 5, 5));
    }
}

TEST_F (ProgressBarTest, TextContrastsWithBothColours)
{
    double value = 0.0;
    ProgressBar bar (value);
    Canvas c (200, 20);
    // At progress 0 the inside is entirely word 7, so whatever differs from it must be text.
    lf->drawProgressBar (c.g, bar, 200, 20, 0.0, "50%");

    const Colour text (Colour::contrasting (word (7), word (55)));
    const Rectangle<int> drawn (boundsOfPixels (c.image, c.image.getBounds().reduced (1),
                                                [&] (Colour p) { return p != word (7); }));
    ASSERT_FALSE (drawn.isEmpty());
    EXPECT_NEAR (drawn.getCentreX(), 100, 2);

    // Letter edges are blended with the background, so the test only asks for one pixel in the
    // full text colour. Both loop conditions check found, which ends the search at the first
    // match.
    bool found = false;
    for (int y = drawn.getY(); y < drawn.getBottom() && ! found; ++y)
        for (int x = drawn.getX(); x < drawn.getRight() && ! found; ++x)
            found = pixelIs (c.image, x, y, text, 3);
    EXPECT_TRUE (found);
}

//==============================================================================
TEST_F (OtherWidgetTest, ResizerBarLightsUpOnlyUnderTheMouse)
{
    // The pair holds mouse over and dragging. Each is tried alone, since either must be enough to
    // light the bar.
    for (auto state : { std::pair<bool, bool> { false, false }, { true, false }, { false, true } })
    {
        Canvas c (8, 40);
        lf->drawStretchableLayoutResizerBar (c.g, 8, 40, true, state.first, state.second);

        if (state.first || state.second)
            EXPECT_EQ (c.image.getPixelAt (4, 20), Colour (0x66ffff00));
        else
            EXPECT_TRUE (pixelIsTransparent (c.image, 4, 20));
    }
}

TEST_F (OtherWidgetTest, TableHeaderBackgroundAndColumnDividers)
{
    TableHeaderComponent header;
    header.addColumn ("Name", 1, 50);
    header.addColumn ("Size", 2, 70);
    header.addColumn ("Hidden", 3, 30);
    // A hidden column takes no width. If it were visible it would span x 120 to 149 and have its
    // divider at 149, which is the pixel probed at the end.
    header.setColumnVisible (3, false);
    header.setBounds (0, 0, 200, 20);

    Canvas c (200, 20);
    lf->drawTableHeaderBackground (c.g, header);

    // Alpha 0.5 and 0.6 are the bytes 0x7f and 0x99 here (the image keeps colours premultiplied,
    // so white comes back a shade off).
    const Colour white (0x99ffffff);
    EXPECT_EQ (c.image.getPixelAt (10, 19).getAlpha(), 0x7f);
    EXPECT_TRUE (pixelIs (c.image, 10, 19, Colour (0x7f000000), 0));
    EXPECT_EQ (c.image.getPixelAt (10, 10).getAlpha(), 0x99);
    EXPECT_TRUE (pixelIs (c.image, 10, 10, white, 2));

    // A divider sits in the last pixel of its column: 50 - 1 = 49, then 50 + 70 - 1 = 119. It is
    // painted over the translucent white, so its alpha rises above 0x99 while its brightness
    // falls.
    const Colour divider (c.image.getPixelAt (49, 10));
    EXPECT_LT (divider.getBrightness(), 0.6f);
    EXPECT_GT (divider.getAlpha(), 0x99);
    EXPECT_EQ (c.image.getPixelAt (119, 10), divider);
    EXPECT_TRUE (pixelIs (c.image, 48, 10, white, 2));
    EXPECT_TRUE (pixelIs (c.image, 120, 10, white, 2));
    EXPECT_TRUE (pixelIs (c.image, 149, 10, white, 2)) << "no divider for the hidden column";
}

TEST_F (OtherWidgetTest, KeyButtonsWithAndWithoutADescription)
{
    TextButton button;
    button.setBounds (0, 0, 60, 20);
    button.setColour (KeyMappingEditorComponent::textColourId, Colour (0xff204080));

    Canvas key (60, 20);
    lf->drawKeymapChangeButton (key.g, 60, 20, button, "Ctrl+K");
    // A faint rounded plate (alpha 0.1 of the text colour) behind the description.
    const Colour plate (key.image.getPixelAt (2, 10));
    // 0.1 * 255 is 25.5, truncated to 25. The description is then searched for above alpha 0xc0,
    // which the plate can't reach by itself.
    EXPECT_EQ (plate.getAlpha(), 25);
    EXPECT_LT (key.image.getPixelAt (0, 0).getAlpha(), 8) << "rounded corners";
    EXPECT_FALSE (boundsOfPixels (key.image, { 4, 0, 52, 20 },
                                  [] (Colour p) { return p.getAlpha() > 0xc0; }).isEmpty()) << "the description";

    // The add button: a disc with a plus cut out, fitted with its proportions kept.
    Canvas add (60, 20);
    lf->drawKeymapChangeButton (add.g, 60, 20, button, {});
    // 0.3 * 255 is 76.5, truncated to 76. The point lies in the disc above the plus.
    EXPECT_EQ (add.image.getPixelAt (30, 3).getAlpha(), 76) << "alpha 0.3 of the darkened text colour";
    EXPECT_TRUE (pixelIsTransparent (add.image, 30, 10)) << "the plus is cut out";
    // In a height of 20 a round disc centred on x 30 reaches at most from x 20 to 40. One
    // stretched to the button's width would cover x 12.
    EXPECT_TRUE (pixelIsTransparent (add.image, 12, 10)) << "the disc stays round";
}

/*
 * Checks how the look and feel paints text editors, menus, tree boxes, combo boxes and tooltips by
 * reading single pixels and the bounding boxes of painted areas. Some tests render a whole
 * component into an image; others call one drawing routine on a blank canvas, so that nothing else
 * can touch the pixels they read. Most expected colours come from the host's colour words or are
 * computed from them, so a test names the word a part must use. The focus test also needs a real
 * window on the screen and a running message loop.
 */
#include "PixelExpectations.h"

using namespace juce;

namespace
{
    using TextEditorTest = LookAndFeelTest;
    using MenuAndComboTest = LookAndFeelTest;
    using TooltipTest = LookAndFeelTest;

    // Picks out the glyphs in a rendered tooltip: blank canvas pixels fail the alpha test and the
    // pale yellow background fails the brightness test. Light antialiased edge pixels fail too, so
    // a box found with this can be slightly smaller than the text.
    bool isDark (Colour c)  { return c.getAlpha() > 0x80 && c.getPerceivedBrightness() < 0.35f; }

    // A window on the screen, so that the editor inside it can really take the keyboard focus.
    struct FocusWindow : Component
    {
        // Keyboard focus needs a native window behind the component, which addToDesktop creates;
        // the style flags of 0 ask for no title bar or other decoration.
        FocusWindow()
        {
            setBounds (10, 10, 120, 40);
            addToDesktop (0);
            setVisible (true);
        }

        ~FocusWindow() override { removeFromDesktop(); }

        // The window system grants focus through messages, so each try asks again and then runs
        // the message loop for 20 ms, giving up after 50 tries, about one second. A focused child
        // of the component counts as well. If the focus is already there, the loop is skipped and
        // the answer is true at once.
        bool focus (Component& c)
        {
            for (int i = 0; i < 50 && ! c.hasKeyboardFocus (true); ++i)
            {
                toFront (true);
                c.grabKeyboardFocus();
                MessageManager::getInstance()->runDispatchLoopUntil (20);
            }

            return c.hasKeyboardFocus (true);
        }
    };
}

//==============================================================================
TEST_F (TextEditorTest, BackgroundRimAndOutlinesInBothSchemes)
{
    for (const HostScheme* scheme : { &darkScheme, &lightScheme })
    {
        SCOPED_TRACE (scheme->name);
        useScheme (*scheme);

        TextEditor editor;
        editor.setBounds (0, 0, 100, 24);
        const Image image (renderComponent (editor));

        // The fill is the one expectation that depends on the scheme by name; the outlines are
        // black in both, and the rim follows word 0.
        const Colour inner (scheme == &darkScheme ? 0xff8e8e8e : 0xffffffff);
        EXPECT_TRUE (pixelIs (image, 0, 12, word (0), 0)) << "the outer pixel is the panel background";
        EXPECT_TRUE (pixelIs (image, 1, 12, Colours::black, 0)) << "the inner outline";
        EXPECT_TRUE (pixelIs (image, 98, 12, Colours::black, 0));
        EXPECT_TRUE (pixelIs (image, 60, 12, inner, 0));
    }
}

TEST_F (TextEditorTest, DisabledEditorsHaveNoOutline)
{
    Component parent;
    TextEditor editor;
    parent.addAndMakeVisible (editor);
    parent.setBounds (0, 0, 100, 24);
    editor.setBounds (0, 0, 100, 24);
    // Only the parent is disabled. A component counts as disabled when a parent is, so this proves
    // that the drawing asks for the effective state and not just for the editor's own flag. The
    // pixel at x 1, black in an enabled editor, then shows the fill.
    parent.setEnabled (false);

    const Image image (renderComponent (editor));
    EXPECT_TRUE (pixelIs (image, 1, 12, Colour (0xff8e8e8e), 0));
    EXPECT_TRUE (pixelIs (image, 0, 12, word (0), 0));
}

TEST_F (TextEditorTest, FocusAddsTheOuterRingUnlessReadOnly)
{
    FocusWindow window;
    TextEditor editor;
    window.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 100, 24);

    if (! window.focus (editor))
        GTEST_FAIL() << "the editor could not take the keyboard focus on this display";

    {
        // The two routines are called directly, fill first and outline on top, so no text or caret
        // gets into the picture. The second block takes a new canvas, so no ring can be left over
        // from the first.
        Canvas c (100, 24);
        lf->fillTextEditorBackground (c.g, 100, 24, editor);
        lf->drawTextEditorOutline (c.g, 100, 24, editor);
        EXPECT_TRUE (pixelIs (c.image, 0, 12, word (55), 0)) << "the focus ring";
        EXPECT_TRUE (pixelIs (c.image, 99, 12, word (55), 0));
        EXPECT_TRUE (pixelIs (c.image, 1, 12, Colours::black, 0)) << "the inner outline stays";
    }

    editor.setReadOnly (true);
    // The focus is confirmed again after the change, so a missing ring can only be due to the
    // read-only state and not to a lost focus.
    ASSERT_TRUE (window.focus (editor));
    {
        Canvas c (100, 24);
        lf->fillTextEditorBackground (c.g, 100, 24, editor);
        lf->drawTextEditorOutline (c.g, 100, 24, editor);
        EXPECT_TRUE (pixelIs (c.image, 0, 12, word (0), 0)) << "no focus ring while read-only";
        EXPECT_TRUE (pixelIs (c.image, 1, 12, Colours::black, 0));
    }
}

//==============================================================================
TEST_F (MenuAndComboTest, TreeViewBoxesAreTrianglesInTheTextColour)
{
    // Open points down, closed points right; both in the 8-pixel square at the area's x,
    // centred on the area's height (its y is not added).
    Canvas open (40, 40), closed (40, 40);
    // The area's y of 100 lies below the 40-pixel canvas, so a routine that added it would leave
    // the image empty. Red is the background colour handed in; the triangles must ignore it and
    // use word 3.
    lf->drawTreeviewPlusMinusBox (open.g, { 10.0f, 100.0f, 20.0f, 20.0f }, Colours::red, true, true);
    lf->drawTreeviewPlusMinusBox (closed.g, { 10.0f, 100.0f, 20.0f, 20.0f }, Colours::red, false, false);

    const Rectangle<int> openBounds (boundsOfPixels (open.image, open.image.getBounds(),
                                                     [] (Colour c) { return c.getAlpha() > 0; }));
    const Rectangle<int> closedBounds (boundsOfPixels (closed.image, closed.image.getBounds(),
                                                       [] (Colour c) { return c.getAlpha() > 0; }));
    // The 8-pixel square is centred in the height of 20, so it covers rows 6 to 13. The open
    // triangle runs from y 7.5 to 12.5 and touches rows 7 to 12, which makes six rows, since a
    // partly covered pixel has an alpha above 0 too.
    EXPECT_EQ (openBounds, Rectangle<int> (10, 7, 8, 6));   // 8 by 5, from y 7.5
    EXPECT_EQ (closedBounds, Rectangle<int> (11, 6, 6, 8)); // 6 by 8, from x 11

    EXPECT_TRUE (pixelIs (open.image, 13, 8, word (3), 0));
    EXPECT_TRUE (pixelIs (closed.image, 12, 9, word (3), 0));

    TreeView tree;
    EXPECT_FALSE (lf->areLinesDrawnForTreeView (tree));
    EXPECT_EQ (lf->getTreeViewIndentSize (tree), 15);
}

TEST_F (MenuAndComboTest, PopupMenuAndMenuBarBackgrounds)
{
    Canvas menu (50, 50);
    lf->drawPopupMenuBackground (menu.g, 50, 50);
    EXPECT_TRUE (pixelIs (menu.image, 25, 25, Colours::white, 0));

    MenuBarComponent bar;
    bar.setColour (PopupMenu::backgroundColourId, Colour (0xff6080a0));
    Canvas c (100, 20);
    lf->drawMenuBarBackground (c.g, 100, 20, false, bar);

    const Colour base (0xff6080a0);
    // Rows 0 and 19 are the edge lines of the 20-pixel bar, so the gradient can be read only
    // between them: row 1 is still close to the base colour, and row 18 is near the end that is
    // darker by 0.08.
    EXPECT_TRUE (pixelIs (c.image, 50, 0, base.contrasting (0.15f), 0));
    EXPECT_TRUE (pixelIs (c.image, 50, 19, base.contrasting (0.15f), 0));
    EXPECT_TRUE (pixelIs (c.image, 50, 1, base, 2));
    EXPECT_TRUE (pixelIs (c.image, 50, 18, expected::alongGradient (base, expected::darkened (base, 0.08f), 0.0f, 20.0f, 18), 2));
}

TEST_F (MenuAndComboTest, ComboBoxFrameSeparatorAndArrow)
{
    ComboBox box;
    box.setBounds (0, 0, 120, 24);
    Canvas c (120, 24);
    // The button area is 20 wide from x 100. By the tree-view rule the arrow's square covers x 100
    // to 107, and in a height of 24 the triangle runs from y 9.5 to 14.5. So (104, 10) is inside
    // it, (112, 10) is to its right and (104, 16) is below its tip.
    lf->drawComboBox (c.g, 120, 24, false, 100, 0, 20, 24, box);

    EXPECT_TRUE (pixelIs (c.image, 0, 12, word (16), 0)) << "outer outline in the copy of word 16";
    EXPECT_TRUE (pixelIs (c.image, 1, 12, word (11), 0)) << "inner outline in ComboBox::outlineColourId";
    EXPECT_TRUE (pixelIs (c.image, 100, 5, word (7), 0)) << "the separator at width - 20";

    // The arrow: the open tree-view triangle at the left of the button area, centred vertically.
    EXPECT_TRUE (pixelIs (c.image, 104, 10, word (3), 0));
    EXPECT_FALSE (pixelIs (c.image, 112, 10, word (3), 20));
    EXPECT_FALSE (pixelIs (c.image, 104, 16, word (3), 20));

    // The face: from word 0 brightened by 0.05 at the button's top to word 0 darkened by 0.05 at its
    // height, flat while the button is down.
    const Colour top (expected::brightened (word (0), 0.05f)), bottom (expected::darkened (word (0), 0.05f));
    // Rows 2 and 21 are the first and last inside the two outlines, where the ends of the gradient
    // differ most.
    for (int y : { 2, 21 })
        EXPECT_TRUE (pixelIs (c.image, 50, y, expected::alongGradient (top, bottom, 0.0f, 24.0f, y), 1)) << "row " << y;
    Canvas down (120, 24);
    lf->drawComboBox (down.g, 120, 24, true, 100, 0, 20, 24, box);
    EXPECT_TRUE (pixelIs (down.image, 50, 3, word (0), 1));
    EXPECT_TRUE (pixelIs (down.image, 50, 20, word (0), 1));
}

TEST_F (MenuAndComboTest, ComboTextTakesThePlainFontAndTheCurrentTextColour)
{
    ComboBox box;
    box.setBounds (0, 0, 120, 24);
    Label label;

    // The host's text colour as it is now, not as it was when the look and feel was made.
    AEColors::table()[3] = 0xff102030;
    lf->positionComboBoxText (box, label);

    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 13.0f);
    EXPECT_FALSE (label.getFont().isBold());
    EXPECT_EQ (label.findColour (Label::textColourId), Colour (0xff102030));
    EXPECT_FALSE (label.getBounds().isEmpty()) << "placed as LookAndFeel_V2 places it";
}

//==============================================================================
TEST_F (TooltipTest, YellowTipWithAFaintFrameAndCentredBlackText)
{
    Canvas c (200, 24);
    lf->drawTooltip (c.g, "Tip", 200, 24);

    const Colour background (0xfffef6c3);
    EXPECT_TRUE (pixelIs (c.image, 3, 3, background, 0));
    // The frame is black at alpha 0x4c, about 30 percent, over the tip's yellow: the red channel
    // falls from 254 to about 178. The 1 leaves room for rounding.
    EXPECT_TRUE (pixelIs (c.image, 0, 12, background.overlaidWith (Colour (0x4c000000)), 1));
    EXPECT_TRUE (pixelIs (c.image, 199, 12, background.overlaidWith (Colour (0x4c000000)), 1));

    // The outermost pixels are left out, so the box measures the text and not the frame. A height
    // below 14 means a single line.
    const Rectangle<int> text (boundsOfPixels (c.image, c.image.getBounds().reduced (1), isDark));
    ASSERT_FALSE (text.isEmpty());
    EXPECT_NEAR (text.getCentreX(), 100, 2);
    EXPECT_NEAR (text.getCentreY(), 12, 2);
    EXPECT_LT (text.getHeight(), 14);
}

TEST_F (TooltipTest, LongTipsWrapIntoBalancedLinesNoWiderThan400)
{
    const String tip ("This tooltip carries far more words than one line of four hundred pixels can hold, "
                      "so it is wrapped into lines of about the same length.");
    // The canvas is 600 wide, so a text no wider than 400 shows that the wrapping follows its own
    // limit and not the space it is given.
    Canvas c (600, 80);
    lf->drawTooltip (c.g, tip, 600, 80);

    const Rectangle<int> text (boundsOfPixels (c.image, c.image.getBounds().reduced (1), isDark));
    ASSERT_FALSE (text.isEmpty());
    EXPECT_LE (text.getWidth(), 400);
    EXPECT_GT (text.getWidth(), 200) << "balanced, so both lines are long";
    EXPECT_GT (text.getHeight(), 20) << "more than one line";
    EXPECT_NEAR (text.getCentreX(), 300, 3);
}

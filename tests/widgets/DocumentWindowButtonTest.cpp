/*
 * Tests the title-bar buttons that the look and feel creates, by painting them off-screen and
 * probing pixels at known distances from the centre. makeButton() creates and sizes a button,
 * paint() renders it in a given hover and press state, and aboveCentre() picks the pixel to look
 * at. The expected ring and symbol colour is the background contrasted with a colour of the
 * button's kind, the background being mid grey for a button outside any window. Most probes assume
 * a button of 100 by 100 pixels.
 */
#include "CustomLookAndFeel_DocumentWindowButton.h"
#include "PixelExpectations.h"

using namespace juce;

namespace
{
    using DocumentWindowButtonTest = LookAndFeelTest;

    const Colour outsideWindowGrey (0xff808080);

    std::unique_ptr<CustomLookAndFeel_DocumentWindowButton> makeButton (AELookAndFeel& lf, int type, int w, int h)
    {
        // The caller owns the new button. A null from the look and feel passes through the cast,
        // and the bounds are then skipped, so a test can check for null itself.
        std::unique_ptr<CustomLookAndFeel_DocumentWindowButton> b (
            dynamic_cast<CustomLookAndFeel_DocumentWindowButton*> (lf.createDocumentWindowButton (type)));
        if (b != nullptr)
            b->setBounds (0, 0, w, h);
        return b;
    }

    Image paint (CustomLookAndFeel_DocumentWindowButton& b, bool over, bool down)
    {
        Canvas c (b.getWidth(), b.getHeight());
        b.paintButton (c.g, over, down);
        // An Image shares its pixel data by reference count, so the result outlives the local
        // canvas.
        return c.image;
    }

    // On a 100-pixel button the disc's radius is 32.5 (29.25 to 35.75 is the ring), or 30 when
    // pressed (27 to 33). Points straight above the centre at these distances tell them apart.
    Point<int> aboveCentre (float distance)   { return { 50, (int) (50.0f - distance) }; }
}

TEST_F (DocumentWindowButtonTest, KindsNamesAndColours)
{
    struct Case { int type; const char* name; };
    for (const auto& k : { Case { DocumentWindow::closeButton, "close" }, Case { DocumentWindow::minimiseButton, "minimise" },
                           Case { DocumentWindow::maximiseButton, "maximise" } })
    {
        auto b = makeButton (*lf, k.type, 30, 30);
        ASSERT_NE (b, nullptr) << k.name;
        EXPECT_EQ (b->getName(), String (k.name));
    }

    // The three kinds are the bit flags 1, 2 and 4. Combinations such as 3, 5 and 7 name no single
    // button and must give none, just like 0 and -1.
    for (int other : { 0, 3, 5, 7, -1 })
        EXPECT_EQ (std::unique_ptr<Button> (lf->createDocumentWindowButton (other)), nullptr) << other;
}

TEST_F (DocumentWindowButtonTest, DiscRingAndSymbolOutsideAnyWindow)
{
    auto close = makeButton (*lf, DocumentWindow::closeButton, 100, 100);
    const Colour ring (outsideWindowGrey.contrasting (Colour (0xffdd1100), 0.6f));
    const Image image (paint (*close, false, false));

    // These are pixels (50, 26), (50, 18) and (50, 12). The ring covers 29.25 to 35.75 from the
    // centre, so the first lies on the disc, the second on the ring and the third beyond both.
    const auto disc = aboveCentre (24.0f), onRing = aboveCentre (32.0f), outside = aboveCentre (38.0f);
    EXPECT_TRUE (pixelIs (image, disc.x, disc.y, outsideWindowGrey, 0));
    EXPECT_TRUE (pixelIs (image, onRing.x, onRing.y, ring, 1));
    EXPECT_TRUE (pixelIsTransparent (image, outside.x, outside.y));
    EXPECT_TRUE (pixelIs (image, 50, 50, ring, 1)) << "the cross's middle";
    EXPECT_TRUE (pixelIs (image, 60, 60, ring, 1)) << "along the cross's bar";
    EXPECT_TRUE (pixelIs (image, 60, 50, outsideWindowGrey, 1)) << "between the bars";
}

TEST_F (DocumentWindowButtonTest, PressingShrinksAndHoveringBrightensTheRingOnly)
{
    auto close = makeButton (*lf, DocumentWindow::closeButton, 100, 100);
    const Colour ring (outsideWindowGrey.contrasting (Colour (0xffdd1100), 0.6f));
    // The two points change roles on pressing. Row 16 is 33 to 34 from the centre: on the normal
    // ring, but just outside the pressed one, which ends at 33. Row 22 is 27 to 28 away: on the
    // normal disc, but on the pressed ring, which starts at 27.
    const auto nearRim = aboveCentre (34.0f), innerRing = aboveCentre (28.0f);

    const Image normal (paint (*close, false, false));
    EXPECT_TRUE (pixelIs (normal, nearRim.x, nearRim.y, ring, 1));
    EXPECT_TRUE (pixelIs (normal, innerRing.x, innerRing.y, outsideWindowGrey, 1));

    const Image pressed (paint (*close, true, true));
    EXPECT_TRUE (pixelIsTransparent (pressed, nearRim.x, nearRim.y));
    EXPECT_TRUE (pixelIs (pressed, innerRing.x, innerRing.y, expected::brightened (ring, 0.4f), 1));

    const Image hovered (paint (*close, true, false));
    EXPECT_TRUE (pixelIs (hovered, nearRim.x, nearRim.y, expected::brightened (ring, 0.4f), 1));
    EXPECT_TRUE (pixelIs (hovered, 50, 50, expected::brightened (ring, 0.4f), 1));
    EXPECT_TRUE (pixelIs (hovered, aboveCentre (24.0f).x, aboveCentre (24.0f).y, outsideWindowGrey, 0))
        << "the disc does not brighten";
}

TEST_F (DocumentWindowButtonTest, DisabledButtonsFadeAndDoNotBrighten)
{
    Component parent;
    auto close = makeButton (*lf, DocumentWindow::closeButton, 100, 100);
    parent.addAndMakeVisible (*close);
    // A component counts as disabled while its parent is, so the button fades without being
    // disabled itself. The parent does not own it.
    parent.setEnabled (false);

    const Colour ring (outsideWindowGrey.contrasting (Colour (0xffdd1100), 0.6f));
    const Image image (paint (*close, true, false));
    // Row 16 is at least 33 from the centre, past the disc's radius of 32.5, so the ring alone
    // sets the alpha there. Further in, the disc beneath would add its own share.
    const auto outerRing = aboveCentre (34.0f);

    const Colour p (image.getPixelAt (outerRing.x, outerRing.y));
    // 0x99 is 153, or 0.6 of 255. Hover was passed as true, yet the ring must keep its
    // unbrightened colour.
    EXPECT_EQ (p.getAlpha(), 0x99);
    EXPECT_TRUE (pixelIs (image, outerRing.x, outerRing.y, ring.withAlpha ((uint8) 0x99), 2));

    parent.removeChildComponent (close.get());
}

TEST_F (DocumentWindowButtonTest, TheDiscTakesTheWindowsBackground)
{
    DocumentWindow window ("Window", Colour (0xff204a80), DocumentWindow::allButtons, false);
    window.setSize (300, 200);

    // The window keeps ownership of its button, so this is a plain pointer and no smart pointer
    // may take it.
    auto* close = dynamic_cast<CustomLookAndFeel_DocumentWindowButton*> (window.getCloseButton());
    ASSERT_NE (close, nullptr) << "the window asked the default look and feel for its buttons";
    // Replaces the size from the window's layout, because the distances for aboveCentre() hold
    // only at 100 by 100.
    close->setSize (100, 100);

    // The window enables its buttons only while it is the active window; this one is not on screen.
    EXPECT_FALSE (close->isEnabled());
    // A disabled button would be painted faded, and the exact colour checks below would fail.
    close->setEnabled (true);

    const Image image (paint (*close, false, false));
    const auto disc = aboveCentre (24.0f), onRing = aboveCentre (32.0f);
    EXPECT_TRUE (pixelIs (image, disc.x, disc.y, Colour (0xff204a80), 0));
    EXPECT_TRUE (pixelIs (image, onRing.x, onRing.y, Colour (0xff204a80).contrasting (Colour (0xffdd1100), 0.6f), 1));
}

TEST_F (DocumentWindowButtonTest, MaximiseShowsPlusOrTwoSquaresOthersLookTheSameToggled)
{
    // Two probes are enough to tell the symbols apart, since they trade colours: (50, 50) is ring
    // colour on the plus and grey inside the front square, while (35, 40) is the reverse.
    auto maximise = makeButton (*lf, DocumentWindow::maximiseButton, 100, 100);
    const Colour ring (outsideWindowGrey.contrasting (Colour (0xff119911), 0.6f));

    const Image plus (paint (*maximise, false, false));
    EXPECT_TRUE (pixelIs (plus, 50, 50, ring, 1)) << "the plus's middle";
    EXPECT_TRUE (pixelIs (plus, 35, 40, outsideWindowGrey, 1)) << "between the plus's arms";

    maximise->setToggleState (true, dontSendNotification);
    const Image squares (paint (*maximise, false, false));
    EXPECT_TRUE (pixelIs (squares, 50, 50, outsideWindowGrey, 1)) << "inside the front square";
    EXPECT_TRUE (pixelIs (squares, 35, 40, ring, 1)) << "on the back square's left side";

    for (int type : { DocumentWindow::closeButton, DocumentWindow::minimiseButton })
    {
        auto b = makeButton (*lf, type, 100, 100);
        const Image before (paint (*b, false, false));
        b->setToggleState (true, dontSendNotification);
        const Image after (paint (*b, false, false));

        // Every third pixel in both directions is compared, with no tolerance, as the same drawing
        // has to come out identical.
        for (int y = 0; y < 100; y += 3)
            for (int x = 0; x < 100; x += 3)
                ASSERT_EQ (before.getPixelAt (x, y), after.getPixelAt (x, y)) << type;
    }
}

TEST_F (DocumentWindowButtonTest, NonSquareButtonsDrawACircleOfTheSmallerHalf)
{
    // Half of the smaller side is 20, and the radius is 0.65 of that, 13, just as 50 gives 32.5 on
    // the large button.
    auto minimise = makeButton (*lf, DocumentWindow::minimiseButton, 100, 40);
    const Colour ring (outsideWindowGrey.contrasting (Colour (0xffaa8811), 0.6f));
    const Image image (paint (*minimise, false, false));

    // Radius 13 around (50, 20): the ring spans 11.7 to 14.3 from the centre.
    EXPECT_TRUE (pixelIs (image, 37, 20, ring, 1));
    // Column 62 mirrors column 37: both cover the span from 12 to 13 on their side of x = 50.
    EXPECT_TRUE (pixelIs (image, 62, 20, ring, 1));
    EXPECT_TRUE (pixelIs (image, 50, 7, ring, 1));
    EXPECT_TRUE (pixelIsTransparent (image, 33, 20));
    EXPECT_TRUE (pixelIsTransparent (image, 50, 3));
    EXPECT_TRUE (pixelIs (image, 50, 20, ring, 1)) << "the bar";
    EXPECT_TRUE (pixelIs (image, 50, 14, outsideWindowGrey, 1)) << "above the bar";
}

TEST_F (DocumentWindowButtonTest, AnEmptyClipDrawsNoSymbol)
{
    auto close = makeButton (*lf, DocumentWindow::closeButton, 100, 100);
    Canvas c (100, 100);
    c.g.reduceClipRegion (Rectangle<int>());
    close->paintButton (c.g, false, false);

    // With a normal clip this pixel is the middle of the cross.
    EXPECT_TRUE (pixelIsTransparent (c.image, 50, 50));
}

// AELookAndFeel's drawing of the common widgets: scrollbars, buttons, text editors, tree views, menus,
// combo boxes, tooltips, tabs, property and concertina panels, progress bars, resizer bars, table
// headers, key-mapping buttons and the document window's title-bar buttons.
//
// "The copy of word N" below is one of the colours the look and feel copied when it was made
// (panelBackgroundColor, textColor, color7, color11, color16); AEColors:: calls read the host's table
// as it is while drawing. Colour ids are looked up on the component being drawn.

#include "AELookAndFeel.h"
#include "AEColors.h"
#include "AEColourUtils.h"
#include "CustomLookAndFeel_DocumentWindowButton.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace juce
{

namespace
{
    // Text buttons, menus, combo box text, section headers and concertina headers all draw with
    // this font, and tabs are measured with it, so a new size here changes the fit of all of them.
    // Tab captions are drawn in a font sized from the tab itself.
    Font plainFont13()
    {
        return Font (13.0f);
    }

    /** Fills the 1-pixel edges of r, taking each off r in turn (top, bottom, left, right); the
        edge on the side that faces the tab bar's content stays open. */
    void fillTabOutline (Graphics& g, Rectangle<int> r, TabbedButtonBar::Orientation orientation)
    {
        // The order decides who owns the corners: top and bottom go first at full width, and the
        // sides get the rows that remain. With tabs at the top, a 20 by 10 area gives one row of
        // 20 pixels and two columns of 9, and the columns run down to the open bottom edge. No
        // pixel is filled twice, which would show with a translucent colour.
        if (orientation != TabbedButtonBar::TabsAtBottom)  g.fillRect (r.removeFromTop (1));
        if (orientation != TabbedButtonBar::TabsAtTop)     g.fillRect (r.removeFromBottom (1));
        if (orientation != TabbedButtonBar::TabsAtRight)   g.fillRect (r.removeFromLeft (1));
        if (orientation != TabbedButtonBar::TabsAtLeft)    g.fillRect (r.removeFromRight (1));
    }
}

//==============================================================================
// Scrollbars

bool AELookAndFeel::areScrollbarButtonsVisible()
{
    return true;
}

int AELookAndFeel::getDefaultScrollbarWidth()
{
    return 17;
}

// The size is measured along the bar and derived from its thickness: a vertical bar 17 pixels wide
// gets buttons 19 pixels long.
int AELookAndFeel::getScrollbarButtonSize (ScrollBar& scrollbar)
{
    return 2 + (scrollbar.isVertical() ? scrollbar.getWidth() : scrollbar.getHeight());
}

// Directions 0 to 3 point up, right, down and left; any other value draws nothing. The fractions
// below set just the arrow's proportions, because the transform after the switch gives it its
// final size and place. In a 17 by 19 button, the 10-pixel box it is fitted into starts at 3.5,
// 4.5.
void AELookAndFeel::drawScrollbarButton (Graphics& g, ScrollBar&, int width, int height, int buttonDirection,
                                         bool, bool, bool)
{
    const auto w = (float) width, h = (float) height;
    Path p;

    switch (buttonDirection)
    {
        case 0:  p.addTriangle (w * 0.5f, h * 0.2f, w * 0.1f, h * 0.7f, w * 0.9f, h * 0.7f); break;
        case 1:  p.addTriangle (w * 0.8f, h * 0.5f, w * 0.3f, h * 0.1f, w * 0.3f, h * 0.9f); break;
        case 2:  p.addTriangle (w * 0.5f, h * 0.8f, w * 0.1f, h * 0.3f, w * 0.9f, h * 0.3f); break;
        case 3:  p.addTriangle (w * 0.2f, h * 0.5f, w * 0.7f, h * 0.1f, w * 0.7f, h * 0.9f); break;
        default: return;
    }

    // A fixed 10-pixel arrow in the middle of the button, whatever the bar's thickness.
    p.applyTransform (p.getTransformToScaleToFit ((w - 10.0f) / 2.0f, (h - 10.0f) / 2.0f, 10.0f, 10.0f, true));

    g.setColour (textColor);
    g.fillPath (p);
    g.setColour (color7);
    g.strokePath (p, PathStrokeType (0.5f));
}

// Paints track, frame and thumb in that order, so the thumb lies on top. Track and thumb colours
// are read from the host's table on every call, while the arrow buttons use the copied colours.
void AELookAndFeel::drawScrollbar (Graphics& g, ScrollBar& scrollbar, int x, int y, int width, int height,
                                   bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                   bool isMouseOver, bool isMouseDown)
{
    const Colour track (AEColors::color16());

    g.fillAll (track.brighter (0.04f));

    // The frame goes around the bar itself rather than around the area being repainted: a partial
    // repaint (the thumb moving) would otherwise leave frame lines across the track.
    g.setColour (track.darker (0.25f));
    g.drawRect (scrollbar.getLocalBounds(), 1);

    // With no thumb to show, the bar still has its track and frame, which is why this test comes
    // after them.
    if (thumbSize <= 0)
        return;

    // Path::addRectangle turns a negative extent round, so a very short thumb still spans its edges.
    Path thumb;

    // The thumb is inset by 2 pixels across the bar, and along it by 3 at the start and 4 at the
    // end. A thumb at 20 with size 50 is drawn from 23 to 66.
    if (isScrollbarVertical)
        thumb.addRectangle ((float) (x + 2), (float) (thumbStartPosition + 3), (float) (width - 4), (float) (thumbSize - 7));
    else
        thumb.addRectangle ((float) (thumbStartPosition + 3), (float) (y + 2), (float) (thumbSize - 7), (float) (height - 4));

    g.setColour (AEColors::shade (isMouseOver, isMouseDown));
    g.fillPath (thumb);
    g.setColour (Colour (AEColors::color11()).brighter (0.05f));
    g.strokePath (thumb, PathStrokeType (0.5f));
}

//==============================================================================
// Tick and cross

Path AELookAndFeel::getTickShape (float height)
{
    // Path data in JUCE's own binary form, which loadPathFromData reads as a sequence, so the
    // bytes only make sense as a whole. The scale of the stored coordinates does not matter, since
    // the path is fitted to the requested height afterwards. drawToggleButton builds its own tick
    // and does not use this one.
    static const unsigned char tickData[] =
    {
        110,109,229,208,202,64,57,180,148,64,108,207,247,247,64,186,73,124,64,108,31,133,27,65,186,73,252,
        64,108,170,241,4,65,186,73,252,64,108,25,4,68,65,0,0,0,0,108,141,151,90,65,225,122,52,63,108,88,57,
        16,65,0,0,32,65,99,101
    };

    Path p;
    p.loadPathFromData (tickData, sizeof (tickData));
    p.applyTransform (p.getTransformToScaleToFit (0.0f, 0.0f, height * 2.0f, height, true));
    return p;
}

// Fitted like the tick: into a box twice as wide as it is high, with proportions kept, so a height
// of 10 gives a shape that stays within 20 by 10.
Path AELookAndFeel::getCrossShape (float height)
{
    static const unsigned char crossData[] =
    {
        110,109,88,57,198,65,29,90,171,65,108,63,53,154,65,8,172,126,65,108,76,55,198,65,215,163,38,65,108,
        141,151,175,65,82,184,242,64,108,117,147,131,65,90,100,81,65,108,184,30,47,65,82,184,242,64,108,59,
        223,1,65,215,163,38,65,108,84,227,89,65,8,172,126,65,108,35,219,1,65,29,90,171,65,108,209,34,47,65,
        231,251,193,65,108,117,147,131,65,207,247,149,65,108,129,149,175,65,231,251,193,65,99,101
    };

    Path p;
    p.loadPathFromData (crossData, sizeof (crossData));
    p.applyTransform (p.getTransformToScaleToFit (0.0f, 0.0f, height * 2.0f, height, true));
    return p;
}

//==============================================================================
// Buttons

void AELookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                          bool isMouseOverButton, bool isButtonDown)
{
    // The face always comes from the button's own colour id, so an image button that passes black
    // still gets the host-coloured face.
    Colour base (button.findColour (TextButton::buttonColourId));

    // One less than the size, because the outline starts at half a pixel: an 80-pixel button gets
    // edges at 0.5 and 79.5, and a 1-pixel stroke centred there fills exactly the first and last
    // pixel columns instead of blurring over two.
    const int w = button.getWidth() - 1;
    const int h = button.getHeight() - 1;

    if (w <= 0 || h <= 0)
        return;

    Path outline;
    outline.addRectangle (0.5f, 0.5f, (float) w, (float) h);

    // The gradient spans the button, not the repainted area, so a partial repaint matches the rest.
    g.setGradientFill (AEColors::makeButtonGradient (base, button.getLocalBounds().toFloat(), isMouseOverButton,
                                                     button.getToggleState() || isButtonDown));
    g.fillPath (outline);

    drawButtonShape (g, outline, base, isButtonDown);
}

// The light stroke is wider and goes down first; the dark one then covers its middle, which leaves
// a half-pixel light rim just inside the frame. In the reverse order the rim would hide the frame.
// A pressed button loses the rim, but one that is merely toggled on keeps it, since the toggle
// state reaches only the gradient.
void AELookAndFeel::drawButtonShape (Graphics& g, const Path& outline, Colour baseColour, bool isButtonDown)
{
    if (! isButtonDown)
    {
        g.setColour (baseColour.brighter (0.2f));
        g.strokePath (outline, PathStrokeType (2.0f));
    }

    g.setColour (color7);
    g.strokePath (outline, PathStrokeType (1.0f));
}

// The height passed in is ignored, so a tall button gets the same text size as a low one.
Font AELookAndFeel::getTextButtonFont (TextButton&, int)
{
    return plainFont13();
}

void AELookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button, bool, bool)
{
    // The box sits at a fixed place whatever the button's height, and the caption is not drawn.
    Path box;
    box.addRectangle (2.0f, 2.0f, 11.0f, 11.0f);

    g.setColour (Colour (AEColors::panelBackground()).brighter (0.1f));
    g.fillPath (box);

    // The same two-stroke method as for buttons: the 2-pixel line shows for half a pixel on both
    // sides of the 1-pixel line drawn over it.
    g.setColour (Colour (AEColors::color11()));
    g.strokePath (box, PathStrokeType (2.0f));
    g.setColour (Colour (AEColors::color16()).darker (0.2f));
    g.strokePath (box, PathStrokeType (1.0f));

    // These two lines lie directly inside the top and bottom edges, whose strokes end at 2.5 and
    // begin at 12.5.
    g.setColour (Colour (AEColors::color11()).brighter (0.1f));
    g.drawLine (3.0f, 3.0f, 12.0f, 3.0f);
    g.drawLine (3.0f, 12.0f, 12.0f, 12.0f);

    if (! button.getToggleState())
        return;

    // The tick is laid out on a grid of 9 units and scaled to the button. At height 20, s is 15 *
    // 1.1 = 16.5 and t is 1.75 cut to 1, so the middle point (3, 6) lands at (6.5, 12). From that
    // height on, the tick stops growing. The whole-pixel t keeps it from shifting by fractions as
    // heights change.
    Path tick;
    tick.startNewSubPath (1.5f, 3.0f);
    tick.lineTo (3.0f, 6.0f);
    tick.lineTo (7.0f, 0.0f);

    const float height = (float) button.getHeight();
    const float s = jmin (0.75f * height, 15.0f) * 1.1f;
    const float t = (float) (int) ((height - s) / 2.0f);

    g.setColour (Colour (button.isEnabled() ? AEColors::textColor() : AEColors::color16()));
    g.strokePath (tick, PathStrokeType (2.0f), AffineTransform::scale (s / 9.0f).translated (1.0f, t));
}

//==============================================================================
// Text editors

void AELookAndFeel::fillTextEditorBackground (Graphics& g, int, int, TextEditor& editor)
{
    // The editor's own size is used in place of the two size arguments. The panel colour goes
    // under the whole editor and the background is inset by one pixel, which leaves a
    // panel-coloured ring at the edge: the ring that drawTextEditorOutline paints over when the
    // editor has focus.
    const int w = editor.getWidth(), h = editor.getHeight();

    g.setColour (Colour (AEColors::panelBackground()));
    g.fillRect (0, 0, w, h);
    g.setColour (editor.findColour (TextEditor::backgroundColourId));
    g.fillRect (1, 1, w - 2, h - 2);
}

// The normal outline sits one pixel in and the focus outline on the outermost pixel, so gaining
// focus adds a ring without moving the first. A disabled editor gets neither, and a read-only one
// shows no focus ring because typing has no effect there. Focus on a child component counts as
// focus on the editor.
void AELookAndFeel::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    g.setColour (editor.findColour (TextEditor::outlineColourId));
    g.drawRect (1, 1, width - 2, height - 2, 1);

    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (editor.findColour (TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }
}

//==============================================================================
// Tree views

void AELookAndFeel::drawTreeviewPlusMinusBox (Graphics& g, const Rectangle<float>& area, Colour, bool isOpen, bool)
{
    // Also draws the arrows of combo boxes and property section headers, so a change here shows in
    // those too. The points give a shape of 0.8 by 0.5, pointing down when open and right when
    // closed; fitted into 8 by 8 pixels, the open one becomes 8 wide and 5 high. The colour
    // argument is ignored in favour of the host's current text colour.
    Path p;

    if (isOpen)
        p.addTriangle (0.1f, 0.2f, 0.9f, 0.2f, 0.5f, 0.7f);
    else
        p.addTriangle (0.1f, 0.1f, 0.1f, 0.9f, 0.7f, 0.5f);

    // Centred on the area's height measured from the top of the drawing, not from the area's y:
    // the property sections pass an area at y 10 and still get a triangle centred in the header.
    p.applyTransform (p.getTransformToScaleToFit (area.getX(), (area.getHeight() - 8.0f) / 2.0f, 8.0f, 8.0f, true));

    g.setColour (Colour (AEColors::textColor()));
    g.fillPath (p);
}

bool AELookAndFeel::areLinesDrawnForTreeView (TreeView&)
{
    return false;
}

int AELookAndFeel::getTreeViewIndentSize (TreeView&)
{
    return 15;
}

//==============================================================================
// Menus and combo boxes

void AELookAndFeel::drawPopupMenuBackground (Graphics& g, int, int)
{
    // No component is passed in, so the colour is looked up on the look and feel itself.
    g.fillAll (findColour (PopupMenu::backgroundColourId));
}

Font AELookAndFeel::getPopupMenuFont()
{
    return plainFont13();
}

void AELookAndFeel::drawMenuBarBackground (Graphics& g, int width, int height, bool, MenuBarComponent& menuBar)
{
    const Colour base (menuBar.findColour (PopupMenu::backgroundColourId));
    Rectangle<int> r (0, 0, width, height);

    // The two edge lines are cut off r before the gradient is filled, which keeps the fill from
    // covering them. The gradient still runs over the full height, so its shades do not depend on
    // the lines' thickness.
    g.setColour (base.contrasting (0.15f));
    g.fillRect (r.removeFromTop (1));
    g.fillRect (r.removeFromBottom (1));

    g.setGradientFill (ColourGradient (base, 0.0f, 0.0f, base.darker (0.08f), 0.0f, (float) height, false));
    g.fillRect (r);
}

void AELookAndFeel::drawComboBox (Graphics& g, int width, int height, bool isButtonDown,
                                  int buttonX, int buttonY, int buttonW, int buttonH, ComboBox& box)
{
    // While pressed, both ends of the gradient are the plain panel colour, so the face turns flat;
    // otherwise it runs from slightly lighter to slightly darker.
    const float a = isButtonDown ? 0.0f : 0.05f;

    g.setGradientFill (ColourGradient (panelBackgroundColor.brighter (a), 0.0f, (float) buttonY,
                                       panelBackgroundColor.darker (a), 0.0f, (float) buttonH, false));
    g.fillAll();

    const Colour outline (box.findColour (ComboBox::outlineColourId));
    g.setColour (outline);
    g.drawRect (1, 1, width - 2, height - 2, 1);
    g.setColour (color16);
    g.drawRect (0, 0, width, height, 1);

    // The separator stands at a fixed distance from the right edge, independent of buttonX: in a
    // 100-pixel box it covers column 80, with 3 pixels free above and below. The stroke comes
    // first, so the fill covers its inner half and the outline colour shows as a thin fringe.
    Path separator;
    separator.addRectangle ((float) (width - 20), 3.0f, 1.0f, (float) (height - 6));
    g.setColour (outline);
    g.strokePath (separator, PathStrokeType (0.5f));
    g.setColour (color7);
    g.fillPath (separator);

    // Passing true for the open state gives the downward arrow. The arrow is centred on buttonH,
    // and buttonX sets where its 8-pixel box begins.
    drawTreeviewPlusMinusBox (g, Rectangle<float> ((float) buttonX, 0.0f, (float) buttonW, (float) buttonH),
                              textColor, true, false);
}

// The base class places the label and also gives it a font, so it has to run before the font is
// replaced here. The text colour is stored in the label at this call, unlike colours read during
// painting: a change in the host's table reaches the label when this runs again.
void AELookAndFeel::positionComboBoxText (ComboBox& box, Label& label)
{
    LookAndFeel_V2::positionComboBoxText (box, label);

    label.setFont (plainFont13());
    label.setColour (Label::textColourId, Colour (AEColors::textColor()));
}

//==============================================================================
// Windows and tooltips

Button* AELookAndFeel::createDocumentWindowButton (int buttonType)
{
    // Shapes are drawn in a unit square, so the line thicknesses are fractions of the symbol's
    // size: 0.35 is about a third of it. The button receives two shapes, which are the same for
    // close and minimise; maximise has a different second one. The caller takes over the new
    // button, and an unknown type yields nullptr.
    Path shape;

    if (buttonType == DocumentWindow::closeButton)
    {
        shape.addLineSegment (Line<float> (0.0f, 0.0f, 1.0f, 1.0f), 0.35f);
        shape.addLineSegment (Line<float> (1.0f, 0.0f, 0.0f, 1.0f), 0.35f);
        return new CustomLookAndFeel_DocumentWindowButton ("close", Colour (0xffdd1100), shape, shape);
    }

    if (buttonType == DocumentWindow::minimiseButton)
    {
        shape.addLineSegment (Line<float> (0.0f, 0.5f, 1.0f, 0.5f), 0.25f);
        return new CustomLookAndFeel_DocumentWindowButton ("minimise", Colour (0xffaa8811), shape, shape);
    }

    if (buttonType == DocumentWindow::maximiseButton)
    {
        shape.addLineSegment (Line<float> (0.5f, 0.0f, 0.5f, 1.0f), 0.25f);
        shape.addLineSegment (Line<float> (0.0f, 0.5f, 1.0f, 0.5f), 0.25f);

        // While maximised: two overlapping squares, outlined.
        Path restoreShape;
        // The first square is left open from (100, 45) round to (45, 100), where the second one,
        // from 45 to 145, covers its corner. These coordinates have their own scale, so the stroke
        // of 30 is about a fifth of the shape's extent.
        restoreShape.startNewSubPath (45.0f, 100.0f);
        restoreShape.lineTo (0.0f, 100.0f);
        restoreShape.lineTo (0.0f, 0.0f);
        restoreShape.lineTo (100.0f, 0.0f);
        restoreShape.lineTo (100.0f, 45.0f);
        restoreShape.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        // JUCE allows source and destination to be the same path here; the result replaces the
        // centre lines with their filled outline.
        PathStrokeType (30.0f).createStrokedPath (restoreShape, restoreShape);

        return new CustomLookAndFeel_DocumentWindowButton ("maximise", Colour (0xff119911), shape, restoreShape);
    }

    return nullptr;
}

// The text wraps at 400 pixels whatever width is passed, and is then centred in the given area.
// Code that works out the tooltip's size must therefore measure with the same limit and the same
// bold 13-pixel font, or lines may not fit. The text is black for any background colour.
void AELookAndFeel::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    g.fillAll (findColour (TooltipWindow::backgroundColourId));

    g.setColour (findColour (TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    AttributedString s;
    s.setJustification (Justification::centred);
    s.append (text, Font (Font::getDefaultSansSerifFontName(), 13.0f, Font::bold), Colours::black);

    TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    layout.draw (g, Rectangle<float> ((float) width, (float) height));
}

//==============================================================================
// Tabs

int AELookAndFeel::getTabButtonSpaceAroundImage()
{
    return 0;
}

int AELookAndFeel::getTabButtonOverlap (int)
{
    // Negative: neighbouring tabs stand one pixel apart instead of overlapping.
    return -1;
}

// The tab's depth is not used. A name measuring 43.6 pixels is rounded to 44 and gets 10 more as
// room around the text, giving 54.
int AELookAndFeel::getTabButtonBestWidth (TabBarButton& button, int)
{
    return roundToInt (plainFont13().getStringWidthFloat (button.getName())) + 10;
}

// Paints the face, then two nested outlines, then the caption. The caption is laid out as if
// horizontal and turned at the end, so text handling is the same for the four orientations.
void AELookAndFeel::drawTabButton (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const bool isFront = button.getToggleState();
    const Rectangle<int> active (button.getActiveArea());

    g.setGradientFill (isFront ? AEColors::makeFrontTabGradient (active.toFloat(), isMouseOver)
                               : AEColors::makeBackTabGradient (active.toFloat(), isMouseOver));
    g.fillRect (active);

    // The outer outline leaves out the area's last row and the inner one is a pixel in from each
    // side. With tabs at the bottom or at a side, both bottom lines fall on the same row, and the
    // inner colour wins because it is painted second.
    g.setColour (color16);
    fillTabOutline (g, active.withTrimmedBottom (1), orientation);
    g.setColour (button.findColour (TabbedButtonBar::tabOutlineColourId));
    fillTabOutline (g, active.reduced (1), orientation);

    // A text colour set on the bar itself applies to back tabs. Otherwise the caption contrasts
    // with the panel colour, at 0.3 opacity when disabled, full under the mouse and 0.8 at rest.
    // For the front tab this value has no effect, as drawTabButtonCaption uses textColor there.
    Colour caption;
    auto* bar = button.findParentComponentOfClass<TabbedButtonBar>();

    if (! isFront && bar != nullptr && bar->isColourSpecified (TabbedButtonBar::tabTextColourId))
        caption = bar->findColour (TabbedButtonBar::tabTextColourId);
    else
        caption = panelBackgroundColor.contrasting (1.0f)
                      .withMultipliedAlpha (! button.isEnabled() ? 0.3f
                                                                 : (isMouseOver || isMouseDown) ? 1.0f : 0.8f);

    // Length runs along the text and depth across it, so the two swap for tabs at the sides: a
    // text area 24 wide and 90 high gives length 90 and depth 24.
    const Rectangle<int> textArea (button.getTextArea());
    const bool sideways = orientation == TabbedButtonBar::TabsAtLeft || orientation == TabbedButtonBar::TabsAtRight;
    const float length = (float) (sideways ? textArea.getHeight() : textArea.getWidth());
    const float depth  = (float) (sideways ? textArea.getWidth()  : textArea.getHeight());

    TextLayout layout;
    drawTabButtonCaption (button, length, depth, caption, layout);

    AffineTransform t;

    switch (orientation)
    {
        // Turning by a quarter against the clock sends the text's start to the bottom left corner,
        // so it reads upwards. The tabs at the right turn the other way from the top right corner
        // and read downwards. In both cases the rotation is about the origin, so it must come
        // before the move.
        case TabbedButtonBar::TabsAtLeft:
            t = AffineTransform::rotation (-MathConstants<float>::halfPi)
                    .translated ((float) textArea.getX(), (float) textArea.getBottom());
            break;
        case TabbedButtonBar::TabsAtRight:
            t = AffineTransform::rotation (MathConstants<float>::halfPi)
                    .translated ((float) textArea.getRight(), (float) textArea.getY());
            break;
        case TabbedButtonBar::TabsAtTop:
        case TabbedButtonBar::TabsAtBottom:
        default:
            t = AffineTransform::translation ((float) textArea.getX(), (float) textArea.getY());
            break;
    }

    // Restores the transform on leaving, so whatever is drawn next with g is not rotated.
    Graphics::ScopedSaveState state (g);
    g.addTransform (t);
    layout.draw (g, Rectangle<float> (length, depth));
}

// Fills the layout without drawing it; drawTabButton does that once its transform is set. The font
// is half the depth, 12 for a depth of 24, so a caption that wraps at a word has room for about
// two lines. Underlining marks the tab that has keyboard focus.
void AELookAndFeel::drawTabButtonCaption (TabBarButton& button, float length, float depth, Colour colour,
                                          TextLayout& layout)
{
    Font font (depth * 0.5f);
    font.setUnderline (button.hasKeyboardFocus (false));

    const Colour c (button.getToggleState() ? textColor : colour.darker (0.5f));

    AttributedString s;
    s.setJustification (Justification::centred);
    s.setWordWrap (AttributedString::byWord);
    s.append (button.getButtonText().trim(), font, c);

    layout.createLayout (s, length);
}

void AELookAndFeel::drawTabAreaBehindFrontButton (TabbedButtonBar& bar, Graphics& g, int w, int h)
{
    // The line lies on the edge that touches the content: the last row for tabs at the top, the
    // first row at the bottom, the last column at the left and the first at the right. It is
    // painted after the band, which it overlaps. At the top with h 30, the band takes rows 27 to
    // 29 and the line row 29.
    Rectangle<int> band, line;

    switch (bar.getOrientation())
    {
        case TabbedButtonBar::TabsAtBottom:  band = { 0, 0, w, 2 * h };    line = { 0, 0, w, 1 };      break;
        case TabbedButtonBar::TabsAtLeft:    band = { -w, 0, 2 * w, 1 };   line = { w - 1, 0, 1, h };  break;
        case TabbedButtonBar::TabsAtRight:   band = { 0, 0, 2 * w, 1 };    line = { 0, 0, 1, h };      break;
        case TabbedButtonBar::TabsAtTop:
        default:                             band = { 0, h - 3, w, 3 };    line = { 0, h - 1, w, 1 };  break;
    }

    g.setColour (color7);
    g.fillRect (band);
    g.setColour (bar.findColour (TabbedButtonBar::tabOutlineColourId));
    g.fillRect (line);
}

//==============================================================================
// Property and concertina panels

void AELookAndFeel::drawPropertyPanelSectionHeader (Graphics& g, const String& name, bool isOpen, int width, int height)
{
    g.setColour (Colour (AEColors::color16()));
    g.fillRect (0, 0, width, height);

    drawTreeviewPlusMinusBox (g, Rectangle<float> (10.0f, 10.0f, (float) height, (float) height),
                              Colours::transparentBlack, isOpen, false);

    // The text starts to the right of the arrow and moves with the header's height: at height 22
    // and width 200 it begins at 44 and is 152 wide, which leaves 4 pixels at the right. A name
    // that is too long ends in an ellipsis.
    const int textX = height + 22;
    g.setColour (textColor);
    g.setFont (plainFont13());
    g.drawText (name, textX, 0, width - textX - 4, height, Justification::centredLeft, true);
}

void AELookAndFeel::drawPropertyComponentBackground (Graphics& g, int width, int height, PropertyComponent&)
{
    // The bottom row stays unpainted: it separates one row from the next.
    g.setColour (Colour (AEColors::panelBackground()));
    g.fillRect (0, 0, width, height - 1);
}

void AELookAndFeel::drawPropertyComponentLabel (Graphics& g, int, int height, PropertyComponent& component)
{
    g.setColour (Colours::black);

    // This changes the opacity of the colour already set, so it has to follow setColour, which
    // would otherwise bring back full opacity.
    if (! component.isEnabled())
        g.setOpacity (0.6f);

    // Text grows with the row up to a height of 24: a 20-pixel row gets 13, and any row of 24 or
    // more gets 15.6.
    g.setFont (g.getCurrentFont().withHeight ((float) jmin (height, 24) * 0.65f));

    // The label takes the space left of the property's editor. If the content starts at x 80, the
    // text runs from 3 to 78, in at most two lines squeezed to no less than 70 percent of their
    // width.
    const Rectangle<int> r (getPropertyComponentContentPosition (component));
    g.drawFittedText (component.getName(), 3, r.getY(), r.getX() - 5, r.getHeight(),
                      Justification::centredLeft, 2, 0.7f);
}

// The edge lines follow the area, while the short vertical mark and the title use fixed offsets
// from the drawing's origin, so the area is expected to start at 0, 0. The gradient is the front
// tab's without its mouse-over variant, so the header looks the same under the mouse.
void AELookAndFeel::drawConcertinaPanelHeader (Graphics& g, const Rectangle<int>& area, bool, bool,
                                               ConcertinaPanel&, Component& panel)
{
    g.setGradientFill (AEColors::makeFrontTabGradient (area.toFloat(), false));
    g.fillAll();

    g.setColour (color7);
    g.fillRect (area.getX(), area.getY(), area.getWidth(), 1);
    g.fillRect (area.getX(), area.getBottom() - 1, area.getWidth(), 1);
    g.fillRect (14, 6, 1, area.getHeight() - 12);

    g.setColour (textColor);
    g.setFont (plainFont13());
    g.drawFittedText (panel.getName(), 28, 0, area.getWidth() - 6, area.getHeight(),
                      Justification::centredLeft, 1, 0.7f);
}

//==============================================================================
// Other widgets

void AELookAndFeel::drawProgressBar (Graphics& g, ProgressBar& bar, int width, int height, double progress,
                                     const String& textToShow)
{
    // An empty bar has nothing to show, and its stripes would repeat every 0 pixels.
    if (width <= 0 || height <= 0)
        return;

    const Colour background (bar.findColour (ProgressBar::backgroundColourId));
    const Colour foreground (bar.findColour (ProgressBar::foregroundColourId));

    // Progress of 1.0 or more and negative values both take the striped branch. Within the range
    // the bar fills the inner width, cut to whole pixels: at width 102, a progress of 0.25 gives
    // 25 pixels.
    if (progress >= 0.0 && progress < 1.0)
    {
        g.fillAll (background);
        g.setColour (foreground);
        g.fillRect (1, 1, (int) ((double) (width - 2) * progress), height - 2);
    }
    else
    {
        // Unknown or finished progress: stripes that move left one pixel every 35 ms.
        g.fillAll (foreground.darker (0.2f));

        // A stripe and the gap after it are both as wide as the bar is high. At height 20 the
        // pattern repeats every 40 pixels, so position runs from 0 to 39 and starts again after
        // 1.4 seconds without a visible jump.
        const int stripeWidth = height * 2;
        const int position = (int) ((Time::getMillisecondCounter() / 35) % (uint32) stripeWidth);

        Path stripes;

        for (int x = -position; x < width + stripeWidth; x += stripeWidth)
            stripes.addQuadrilateral ((float) x, 0.0f, (float) (x + height), 0.0f,
                                      (float) x, (float) height, (float) (x - height), (float) height);

        // The image is the foreground colour with a transparent border of one pixel. Using it as
        // the fill keeps the slanted stripes off the bar's outermost pixels without any clipping.
        // The inner scope ends g2, so its drawing is finished before the image is used.
        Image im (Image::ARGB, width, height, true);
        {
            Graphics g2 (im);
            g2.setColour (foreground);
            g2.fillRect (1, 1, width - 2, height - 2);
        }

        g.setTiledImageFill (im, 0, 0, 0.85f);
        g.fillPath (stripes);
    }

    if (textToShow.isNotEmpty())
    {
        g.setColour (Colour::contrasting (background, foreground));
        g.setFont (g.getCurrentFont().withHeight ((float) height * 0.6f));
        g.drawText (textToShow, 0, 0, width, height, Justification::centred, false);
    }
}

void AELookAndFeel::drawStretchableLayoutResizerBar (Graphics& g, int, int, bool, bool isMouseOver, bool isMouseDragging)
{
    // An idle bar paints nothing, so whatever lies behind it stays visible.
    if (isMouseOver || isMouseDragging)
        g.fillAll (withAlpha3x (Colours::yellow, 0.4f));
}

void AELookAndFeel::drawTableHeaderBackground (Graphics& g, TableHeaderComponent& header)
{
    Rectangle<int> r (header.getLocalBounds());
    const Colour divider (withAlpha3x (Colours::black, 0.5f));

    // The bottom row is taken off r first, so the translucent white below does not lighten the
    // dividing line.
    g.setColour (divider);
    g.fillRect (r.removeFromBottom (1));

    g.setColour (withAlpha3x (Colours::white, 0.6f));
    g.fillRect (r);

    g.setColour (divider);

    // Counts and positions both refer to visible columns, so hidden ones leave no line. The
    // divider is the last pixel inside its column: a column from 0 to 100 gets it at 99.
    for (int i = header.getNumColumns (true); --i >= 0;)
        g.fillRect (header.getColumnPosition (i).removeFromRight (1));
}

void AELookAndFeel::drawKeymapChangeButton (Graphics& g, int width, int height, Button& button,
                                            const String& keyDescription)
{
    // The lookup also goes through the parents, so a colour set on the surrounding key-mapping
    // editor reaches its buttons.
    const Colour textColour (button.findColour (KeyMappingEditorComponent::textColourId, true));

    if (keyDescription.isNotEmpty())
    {
        // A disabled button loses its rounded background but still shows its key text.
        if (button.isEnabled())
        {
            g.setColour (withAlpha3x (textColour, button.isDown() ? 0.4f : (button.isOver() ? 0.2f : 0.1f)));
            g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 4.0f);
            g.drawRoundedRectangle (button.getLocalBounds().toFloat(), 4.0f, 1.0f);
        }

        g.setColour (textColour);
        g.setFont (g.getCurrentFont().withHeight ((float) height * 0.6f));
        g.drawFittedText (keyDescription, 4, 0, width - 8, height, Justification::centred, 1, 0.7f);
    }
    else
    {
        // The "add a key" button: a disc with a plus cut out of it.
        Path p;
        // With even-odd filling, an area covered twice is left empty, so the bars cut the plus out
        // of the disc. The vertical bar is split in two for that reason: the pieces meet the
        // horizontal one at 43 and 57 without overlapping it, whereas a third layer in the centre
        // would be filled again.
        p.addEllipse (0.0f, 0.0f, 100.0f, 100.0f);
        p.addRectangle (22.0f, 43.0f, 56.0f, 14.0f);
        p.addRectangle (43.0f, 22.0f, 14.0f, 21.0f);
        p.addRectangle (43.0f, 57.0f, 14.0f, 21.0f);
        p.setUsingNonZeroWinding (false);

        g.setColour (withAlpha3x (textColour.darker (0.1f), button.isDown() ? 0.7f : (button.isOver() ? 0.5f : 0.3f)));
        g.fillPath (p, p.getTransformToScaleToFit (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f, true));
    }

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (withAlpha3x (textColour, 0.4f));
        g.drawRect (0, 0, width, height);
    }
}

} // namespace juce

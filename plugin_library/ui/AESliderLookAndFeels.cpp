/*
 * Draws the three linear slider styles on shared helpers in the unnamed namespace. JUCE calls a
 * drawLinearSlider override during the slider's paint, with the track rectangle and the value
 * positions already converted to pixels. The zoom and video sliders fill the background, then
 * paint the track, the triangles of the extra values and the mark of the value, so that later
 * layers cover earlier ones; a LinearBar leaves early with a plain bar. The volume slider paints
 * only its wedge or track and a thumb.
 */
#include "AESliderLookAndFeels.h"
#include "AEColors.h"
#include "AEColourUtils.h"
#include "AEIcons.h"

using namespace juce;

namespace
{
    // Both drawPointer methods end here. The 0.3 pixel stroke is centred on the edge, so it covers
    // the border of the fill and reaches 0.15 pixel beyond it.
    void fillTriangle (Graphics& g, float x1, float y1, float x2, float y2, float x3, float y3,
                       Colour fill, Colour outline)
    {
        Path p;
        p.addTriangle (x1, y1, x2, y2, x3, y3);
        g.setColour (fill);
        g.fillPath (p);
        g.setColour (outline);
        g.strokePath (p, PathStrokeType (0.3f));
    }

    using PointerFn = void (*) (Graphics&, float, float, float, float, float, float, Colour, Colour);

    // The thin LinearBar: the filled part and its outline, nothing else.
    void drawBar (Graphics& g, int x, int y, int h, float sliderPos, Slider& slider)
    {
        // The position is measured in the component, not from the start of the track, so x has to
        // come off. The cast drops the fraction first: position 57.8 with x = 10 gives a bar 47
        // pixels wide.
        const int barWidth = (int) sliderPos - x;
        g.setColour (slider.findColour (Slider::thumbColourId));
        g.fillRect (x, y, barWidth, h);
        g.setColour (slider.findColour (Slider::textBoxTextColourId).withMultipliedAlpha (0.5f));
        g.drawRect (x, y, barWidth, h);
    }

    // Fills with whatever colour is current, so the caller sets it first. The strip is centred and
    // at most 4 pixels wide: w = 20 starts it at x + 8 with width 4, and w = 10 at x + 4 with
    // width 2.
    void fillVerticalTrack (Graphics& g, int x, int y, int w, int h)
    {
        g.fillRect (x + roundToInt ((float) w * 0.5f - jmin (3.0f, (float) w * 0.1f)), y,
                    jmin (4, roundToInt ((float) w * 0.2f)), h);
    }

    // The triangles of the two- and three-value styles at their extra values, and the pointer of
    // the vertical styles at the value.
    void drawExtraValuePointers (Graphics& g, int x, int y, int w, int h, float minSliderPos, float maxSliderPos,
                                 Slider::SliderStyle style, Colour fill, Colour outline, PointerFn pointer)
    {
        const float cx = (float) x + (float) w * 0.5f;

        // Each triangle has a straight edge exactly on its value and a body 7 pixels deep on one
        // side: upwards for the minimum, downwards for the maximum. With w = 20 the tip lies 4
        // pixels right of the centre line and the back 8 pixels left of it; narrower sliders
        // shrink both.
        if (style == Slider::TwoValueVertical || style == Slider::ThreeValueVertical)
        {
            const float tip = cx + jmin (4.0f, (float) w * 0.3f);
            const float back = cx - jmin (8.0f, (float) w * 0.4f);
            pointer (g, tip, minSliderPos, back, minSliderPos - 7.0f, back, minSliderPos, fill, outline);
            pointer (g, tip, maxSliderPos, back, maxSliderPos, back, maxSliderPos + 7.0f, fill, outline);
        }
        else if (style == Slider::TwoValueHorizontal || style == Slider::ThreeValueHorizontal)
        {
            // The horizontal pair works the same way, with the minimum's body to the left and the
            // maximum's to the right. For h = 20 the triangles run from y + 8 down to y + 18.
            const float top = (float) y + (float) h * 0.6f - jmin (4.0f, (float) h * 0.3f);
            const float bottom = (float) y + (float) h * 0.9f;
            pointer (g, minSliderPos, top, minSliderPos - 7.0f, bottom, minSliderPos, bottom, fill, outline);
            pointer (g, maxSliderPos, top, maxSliderPos, bottom, maxSliderPos + 7.0f, bottom, fill, outline);
        }
    }

    // Points left with its tip level with the value and its base 7 pixels above and below it. The
    // base lies right of the centre line, opposite the backs of the extra value triangles, so in a
    // three-value slider the marks can be told apart.
    void drawVerticalValuePointer (Graphics& g, int x, int w, float sliderPos, Colour fill, Colour outline,
                                   PointerFn pointer)
    {
        const float cx = (float) x + (float) w * 0.5f;
        pointer (g, cx - jmin (4.0f, (float) w * 0.3f), sliderPos,
                 cx + jmin (8.0f, (float) w * 0.4f), sliderPos - 7.0f,
                 cx + jmin (8.0f, (float) w * 0.4f), sliderPos + 7.0f, fill, outline);
    }

    // The two-value styles are left out here and in the vertical test below: they have a minimum
    // and a maximum but no single current value, so nothing is drawn at sliderPos for them.
    bool hasHorizontalValueMark (Slider::SliderStyle style)
    {
        return style == Slider::LinearHorizontal || style == Slider::ThreeValueHorizontal;
    }

    bool hasVerticalValueMark (Slider::SliderStyle style)
    {
        return style == Slider::LinearVertical || style == Slider::ThreeValueVertical;
    }
}

//==============================================================================
void ZoomSliderLookAndFeel::drawPointer (Graphics& g, float x1, float y1, float x2, float y2, float x3, float y3,
                                         Colour fill, Colour outline)
{
    // The signature has to stay that of PointerFn, because drawLinearSlider passes this function's
    // address to the shared helpers.
    fillTriangle (g, x1, y1, x2, y2, x3, y3, fill, outline);
}

void ZoomSliderLookAndFeel::drawLinearSliderBackground (Graphics& g, int x, int y, int width, int height,
                                                        float sliderPos, float minSliderPos, float maxSliderPos,
                                                        const Slider::SliderStyle style, Slider& slider)
{
    // The groove of the default look; this slider's own drawing does not use it.
    AELookAndFeel::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                               style, slider);
}

void ZoomSliderLookAndFeel::drawLinearSlider (Graphics& g, int x, int y, int w, int h,
                                              float sliderPos, float minSliderPos, float maxSliderPos,
                                              const Slider::SliderStyle style, Slider& slider)
{
    // fillAll covers the whole clip region, not just the track rectangle, so it has to come before
    // everything else.
    g.fillAll (slider.findColour (Slider::backgroundColourId));

    if (style == Slider::LinearBar)
    {
        drawBar (g, x, y, h, sliderPos, slider);
        return;
    }

    g.setColour (Colour (AEColors::color7()));

    // For h = 20 the groove starts at y + 12 and is 4 pixels high.
    if (slider.isHorizontal())
        g.fillRect (x, y + roundToInt ((float) h * 0.6f), w, roundToInt ((float) h * 0.2f));
    else
        fillVerticalTrack (g, x, y, w, h);

    const Colour fill (AEColors::word (9));
    const Colour outline (AEColors::word (8));

    drawExtraValuePointers (g, x, y, w, h, minSliderPos, maxSliderPos, style, fill, outline, &drawPointer);

    // The thumb is 8 pixels wide and starts 4 to the left, which centres it on the value. For h =
    // 20 it runs from y + 4 to y + 19, across the groove.
    if (hasHorizontalValueMark (style))
        drawSliderThumb (g, sliderPos - 4.0f, (float) y + (float) h * 0.2f, 8.0f, (float) h * 0.8f - 1.0f,
                         slider.isMouseOverOrDragging(), outline);
    else if (hasVerticalValueMark (style))
        drawVerticalValuePointer (g, x, w, sliderPos, fill, outline, &drawPointer);
}

//==============================================================================
void VolumeSliderLookAndFeel::drawSliderThumb (Graphics& g, float x, float y, float width, float height,
                                               bool /*isMouseOverOrDragging*/, Colour colour)
{
    // The whole thumb, face included, fades with the outline colour's alpha.
    drawPointerThumbShape (g, x, y, width, height,
                           Colour (AEColors::panelBackground()).withAlpha (colour.getAlpha()), colour);
}

// The minimum and maximum positions stay unnamed because only the current value is marked. No
// background is filled here, so what lies below shows around the wedge.
void VolumeSliderLookAndFeel::drawLinearSlider (Graphics& g, int x, int y, int w, int h,
                                                float sliderPos, float, float,
                                                const Slider::SliderStyle style, Slider& slider)
{
    // These are the values of a disabled slider. An enabled one has 0.7 for both track and mark,
    // and under the mouse or during a drag only the mark goes up to 1.0.
    float trackAlpha = 0.2f, markAlpha = 0.35f;

    if (slider.isEnabled())
    {
        trackAlpha = 0.7f;
        markAlpha = slider.isMouseOverOrDragging() ? 1.0f : 0.7f;
    }

    g.setColour (withAlpha3x (Colour (AEColors::color7()), trackAlpha));

    if (slider.isHorizontal())
    {
        // A wedge rising to the right: louder is taller. Tracks 8 pixels high or less have none.
        const float left = (float) x - 1.0f;
        // The jmax calls keep a negative size from turning the wedge inside out. With y = 0 and h
        // = 24 the base lies at 22 and the right-hand corner at 6, so the wedge is 16 pixels tall
        // at its loud end.
        const float right = left + (float) jmax (w, 0);
        const float bottom = (float) y + 6.0f + (float) jmax (h - 8, 0);
        Path wedge;
        wedge.addTriangle (left, bottom, right, bottom, right, (float) y + 6.0f);
        g.fillPath (wedge);
    }
    else
    {
        fillVerticalTrack (g, x, y, w, h);
    }

    // drawSliderThumb ignores the mouse flag it is given, so the slider's state reaches the thumb
    // only through the alpha of this colour.
    if (hasHorizontalValueMark (style))
        drawSliderThumb (g, sliderPos - 3.0f, (float) y + 2.0f, 6.0f, (float) h - 4.0f,
                         slider.isMouseOverOrDragging(), withAlpha3x (Colour (AEColors::word (8)), markAlpha));
}

//==============================================================================
void VideoSliderLookAndFeel::drawPointer (Graphics& g, float x1, float y1, float x2, float y2, float x3, float y3,
                                          Colour fill, Colour outline)
{
    fillTriangle (g, x1, y1, x2, y2, x3, y3, fill, outline);
}

// Unlike the zoom slider, this one takes its track and thumb colours from the slider's own colour
// ids, so they can be changed with setColour on the slider. The outline is always black.
void VideoSliderLookAndFeel::drawLinearSlider (Graphics& g, int x, int y, int w, int h,
                                               float sliderPos, float minSliderPos, float maxSliderPos,
                                               const Slider::SliderStyle style, Slider& slider)
{
    g.fillAll (slider.findColour (Slider::backgroundColourId));

    if (style == Slider::LinearBar)
    {
        drawBar (g, x, y, h, sliderPos, slider);
        return;
    }

    const bool enabled = slider.isEnabled();
    // Multiplying keeps an alpha that the track colour already has: enabled leaves it as it is,
    // disabled cuts it to 30 percent.
    g.setColour (slider.findColour (Slider::trackColourId).withMultipliedAlpha (enabled ? 1.0f : 0.3f));

    if (slider.isHorizontal())
        g.fillRect (x, y + roundToInt ((float) h * 0.7f), w, roundToInt ((float) h * 0.2f));
    else
        fillVerticalTrack (g, x, y, w, h);

    const auto fill = withAlpha3x (slider.findColour (Slider::thumbColourId), enabled ? 1.0f : 0.35f);
    const auto outline = withAlpha3x (Colours::black, enabled ? 0.7f : 0.35f);

    drawExtraValuePointers (g, x, y, w, h, minSliderPos, maxSliderPos, style, fill, outline, &drawPointer);

    if (hasHorizontalValueMark (style))
    {
        // The thumb image is 13 pixels wide with a transparent slit in column 6: that column
        // sits on the value.
        g.setOpacity (enabled ? 1.0f : 0.35f);
        // The enabled test keeps a disabled slider on its normal image even with the mouse over
        // it.
        const bool hover = enabled && slider.isMouseOverOrDragging();
        const auto thumb = hover ? AEIcons::getHoverIcon (AEIcons::videoSliderThumb)
                                 : AEIcons::getNormalIcon (AEIcons::videoSliderThumb);
        // Position 100 puts the image at 94 and so its column 6 at 100. Images are drawn with the
        // context's current opacity; without the setOpacity call above, the alpha of the track
        // colour would carry over to the thumb.
        g.drawImageAt (thumb, (int) (sliderPos - 6.0f), y + 2);
    }
    else if (hasVerticalValueMark (style))
    {
        drawVerticalValuePointer (g, x, w, sliderPos, fill, outline, &drawPointer);
    }
}

// AELookAndFeel's linear sliders: the bar styles, the groove, the value box and the pointer thumb
// that the zoom and volume sliders draw.

#include "AELookAndFeel.h"
#include "AEColors.h"
#include "AEColourUtils.h"

namespace juce
{

//==============================================================================
AELookAndFeel::SliderLabelComp::SliderLabelComp() : Label ({}, {})
{
}

void AELookAndFeel::SliderLabelComp::mouseWheelMove (const MouseEvent&, const MouseWheelDetails&)
{
    // Deliberately empty: Label would hand the wheel on to the slider, which would then change
    // its value while the user scrolls past its value box.
}

//==============================================================================
void AELookAndFeel::drawLinearSlider (Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float minSliderPos, float maxSliderPos,
                                      const Slider::SliderStyle style, Slider& slider)
{
    // This covers the whole clip region, so it has to come before the groove, bar and thumb.
    g.fillAll (slider.findColour (Slider::backgroundColourId));

    if (style != Slider::LinearBar && style != Slider::LinearBarVertical)
    {
        // The groove goes first so that the thumb lies on top of it; the thumb comes from
        // LookAndFeel_V2, as this class does not override drawLinearSliderThumb.
        drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const bool vertical = style == Slider::LinearBarVertical;
    // A vertical bar fills from the value down to one pixel past height: with height 100 and
    // sliderPos 30 it is 71 high, from 30 to 101. A horizontal one fills from x to the value.
    const auto bar = vertical ? Rectangle<float> ((float) x, sliderPos, (float) width, (float) height + 1.0f - sliderPos)
                              : Rectangle<float> ((float) x, (float) y, sliderPos - (float) x, (float) height);

    // A disabled slider loses half its saturation; the 0.8 alpha lets the background filled above
    // show through.
    const auto base = slider.findColour (Slider::thumbColourId)
                          .withMultipliedSaturation (slider.isEnabled() ? 1.0f : 0.5f)
                          .withMultipliedAlpha (0.8f);

    // The gradient starts at row 0 of the component, not at the track's top.
    g.setGradientFill (ColourGradient (base.brighter (0.08f), 0.0f, 0.0f,
                                       base.darker (0.08f), 0.0f, (float) height, false));
    g.fillRect (bar);

    // A darker line, one pixel thick, marks the edge of the bar where the value lies.
    g.setColour (base.darker (0.2f));

    if (vertical)
        g.fillRect (Rectangle<float> ((float) x, sliderPos, (float) width, 1.0f));
    else
        g.fillRect (Rectangle<float> (sliderPos, (float) y, 1.0f, (float) height));
}

void AELookAndFeel::drawLinearSliderBackground (Graphics& g, int x, int y, int width, int height,
                                                float, float, float,
                                                const Slider::SliderStyle, Slider& slider)
{
    // The groove's thickness is the thumb radius less 2, so a radius of 7 gives 5.
    const auto r = (float) (getSliderThumbRadius (slider) - 2);
    const auto track = slider.findColour (Slider::trackColourId);
    // Black at alpha 19 (9 when disabled) darkens one side of the groove and alpha 6 the other,
    // which makes it look sunken.
    const auto top = track.overlaidWith (Colour (slider.isEnabled() ? 0x13000000u : 0x09000000u));
    const auto bottom = track.overlaidWith (Colour (0x06000000u));

    Path groove;

    if (slider.isHorizontal())
    {
        // Centres the groove across the track: y = 0, height 20 and r = 5 give iy = 7.5.
        // Lengthwise it runs r / 2 past each end, here 2.5 pixels.
        const float iy = (float) y + (float) height * 0.5f - r * 0.5f;
        g.setGradientFill (ColourGradient (top, 0.0f, iy, bottom, 0.0f, iy + r, false));
        groove.addRoundedRectangle ((float) x - r * 0.5f, iy, (float) width + r, r, 5.0f);
    }
    else
    {
        const float ix = (float) x + (float) width * 0.5f - r * 0.5f;
        // For a vertical slider the shading runs across the groove, from left to right.
        g.setGradientFill (ColourGradient (top, ix, 0.0f, bottom, ix + r, 0.0f, false));
        groove.addRoundedRectangle (ix, (float) y - r * 0.5f, r, (float) height + r, 5.0f);
    }

    g.fillPath (groove);
    g.setColour (track.contrasting (0.5f));
    g.strokePath (groove, PathStrokeType (0.5f));
}

Label* AELookAndFeel::createSliderTextBox (Slider& slider)
{
    auto* label = new SliderLabelComp();
    label->setJustificationType (Justification::left);
    label->setFont (Font (13.0f));

    const auto style = slider.getSliderStyle();
    const bool isBar = style == Slider::LinearBar || style == Slider::LinearBarVertical;
    const auto boxBackground = slider.findColour (Slider::textBoxBackgroundColourId);

    label->setColour (Label::textColourId, slider.findColour (Slider::textBoxTextColourId));
    // In the bar styles the label itself stays transparent, so that the bar remains visible behind
    // the value text.
    label->setColour (Label::backgroundColourId, isBar ? Colours::transparentBlack : boxBackground);
    label->setColour (Label::outlineColourId, slider.findColour (Slider::textBoxOutlineColourId));
    // The label passes its TextEditor colours to the editor it opens, so these take effect only
    // while the value is being typed.
    label->setColour (TextEditor::textColourId, Colour (0xff000000u));
    // withAlpha3x replaces the alpha instead of multiplying it, so the editor gets alpha 179 on a
    // bar and 255 elsewhere, even if the box background is transparent.
    label->setColour (TextEditor::backgroundColourId, withAlpha3x (boxBackground, isBar ? 0.7f : 1.0f));
    label->setColour (TextEditor::outlineColourId, slider.findColour (Slider::textBoxOutlineColourId));
    label->setColour (TextEditor::highlightColourId, slider.findColour (Slider::textBoxHighlightColourId));
    return label;
}

//==============================================================================
namespace
{
    // The pointer thumb's outline: a band per edge, the right and bottom ones heavier.
    Path thumbOutline (float x, float y, float w, float h)
    {
        // The tip is at (cx, y) and the triangle's base at my. Each segment becomes a closed band
        // centred on its line, so the result must be filled, not stroked.
        const float cx = x + 0.5f * w, my = y + 0.5f * h;
        Path p;
        p.addLineSegment ({ x, my, cx, y }, 1.0f);
        p.addLineSegment ({ cx, y, x + w, my }, 1.0f);
        p.addLineSegment ({ x + w, my, x + w, y + h }, 1.5f);
        p.addLineSegment ({ x + w, y + h, x, y + h }, 1.5f);
        p.addLineSegment ({ x, y + h, x, my }, 1.0f);
        return p;
    }

    Path thumbBody (float x, float y, float w, float h)
    {
        const float cx = x + 0.5f * w, my = y + 0.5f * h;
        Path p;
        p.addTriangle (x, my, cx, y, x + w, my);
        // The rectangle takes the lower half: a 10 x 20 thumb at (0, 0) has its tip at (5, 0) and
        // its rectangle from y = 10 to 20.
        p.addRectangle (x, my, w, h - 0.5f * h);
        return p;
    }
}

void AELookAndFeel::drawPointerThumbShape (Graphics& g, float x, float y, float width, float height,
                                           Colour gradientBase, Colour outlineColour)
{
    // The gradient spans the thumb's box in whole pixels, as the buttons' faces do.
    const auto area = Rectangle<int> ((int) x, (int) y, (int) width, (int) height).toFloat();
    g.setGradientFill (AEColors::makeButtonGradient (gradientBase, area, false, false));
    g.fillPath (thumbBody (x, y, width, height));

    // The outline follows the body because its bands lie half inside the shape, where the body's
    // fill would cover them.
    g.setColour (outlineColour);
    g.fillPath (thumbOutline (x, y, width, height));
}

void AELookAndFeel::drawSliderThumb (Graphics& g, float x, float y, float width, float height,
                                     bool /*isMouseOverOrDragging: the thumb looks the same*/, Colour colour)
{
    // The base colour is read from AEColors on each call, not from the panelBackgroundColor copy
    // made at construction.
    drawPointerThumbShape (g, x, y, width, height, Colour (AEColors::panelBackground()), colour);
}

} // namespace juce

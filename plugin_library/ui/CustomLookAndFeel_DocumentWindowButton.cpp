/*
 * Paints a title-bar button in layers: a disc in the window's background colour, a ring, and the
 * symbol for the current toggle state. Size and colours are worked out afresh at each paint, so
 * the button follows its window.
 */
#include "CustomLookAndFeel_DocumentWindowButton.h"
#include "AEColourUtils.h"

CustomLookAndFeel_DocumentWindowButton::CustomLookAndFeel_DocumentWindowButton (const juce::String& name,
                                                                                juce::Colour c,
                                                                                const juce::Path& normal,
                                                                                const juce::Path& toggled)
    : juce::Button (name), colour (c), normalShape (normal), toggledShape (toggled)
{
}

CustomLookAndFeel_DocumentWindowButton::~CustomLookAndFeel_DocumentWindowButton() = default;

void CustomLookAndFeel_DocumentWindowButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    using namespace juce;

    // The disc takes the window's own background, so the button reads as part of the title bar.
    Colour background (0xff808080);

    // Outside a ResizableWindow the mid grey above stays in use.
    if (auto* window = findParentComponentOfClass<ResizableWindow>())
        background = window->getBackgroundColour();

    const float cx = (float) getWidth() * 0.5f;
    const float cy = (float) getHeight() * 0.5f;
    // A 20 by 20 button gets radius 6.5, and 6 while pressed, so it shrinks slightly under the
    // click.
    const float r = jmin (cx, cy) * (isButtonDown ? 0.60f : 0.65f);
    const Rectangle<float> disc (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (background);
    g.fillEllipse (disc);

    Colour c (background.contrasting (colour, 0.6f));

    // Disabled is tested first, so such a button never brightens under the mouse.
    if (! isEnabled())
        c = withAlpha3x (c, 0.6f);
    else if (isMouseOverButton)
        c = c.brighter (0.4f);

    g.setColour (c);
    g.drawEllipse (disc, 0.2f * r);

    const Path& shape = getToggleState() ? toggledShape : normalShape;

    // An empty path has no size that could be scaled to fit.
    if (shape.isEmpty() || g.getClipBounds().isEmpty())
        return;

    g.fillPath (shape, shape.getTransformToScaleToFit (cx - 0.55f * r, cy - 0.55f * r, 1.1f * r, 1.1f * r,
                                                        true, Justification::centred));
}

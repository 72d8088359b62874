#pragma once

#include <juce_graphics/juce_graphics.h>

/** Expected colours worked out from the drawing rules' own numbers, never by the helpers that draw.

    Brightening a colour by an amount maps each colour channel c to 255 − (255 − c) / (1 + amount),
    darkening maps it to c / (1 + amount); both truncate and keep alpha (the toolkit's rule, which
    it computes in single precision, as here). A vertical gradient runs linearly, channel by
    channel, from its top colour to its bottom colour. */
namespace expected
{
    inline juce::Colour brightened (juce::Colour c, float amount)
    {
        const float f = 1.0f / (1.0f + amount);
        const auto channel = [f] (juce::uint8 v) { return (juce::uint8) (255.0f - f * (float) (255 - v)); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }

    inline juce::Colour darkened (juce::Colour c, float amount)
    {
        const float f = 1.0f / (1.0f + amount);
        const auto channel = [f] (juce::uint8 v) { return (juce::uint8) (f * (float) v); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }

    /** A vertical gradient from `top` at y = from to `bottom` at y = to, at the centre of pixel row y. */
    inline juce::Colour alongGradient (juce::Colour top, juce::Colour bottom, float from, float to, int y)
    {
        const float t = juce::jlimit (0.0f, 1.0f, ((float) y + 0.5f - from) / (to - from));
        const auto mix = [t] (int a, int b) { return (juce::uint8) juce::roundToInt ((float) a + (float) (b - a) * t); };
        return juce::Colour (mix (top.getRed(), bottom.getRed()), mix (top.getGreen(), bottom.getGreen()),
                             mix (top.getBlue(), bottom.getBlue()), mix (top.getAlpha(), bottom.getAlpha()));
    }
}

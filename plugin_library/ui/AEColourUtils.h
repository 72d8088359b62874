#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cmath>

/*  Colour helpers shared by the look and feel and the controls.

    The drawing of this library was tuned with alpha amounts converted as "amount × 255.996,
    truncated", while JUCE's Colour::withAlpha (float) now rounds to nearest: 0.7 gives 179 with the
    first rule and 178 with the second. Every place that sets an alpha from an amount uses
    withAlpha3x, so the product keeps its colours whatever JUCE does.
*/

/** The alpha byte of an amount 0..1: amount × 255.996, truncated; out-of-range and NaN clamp. */
inline juce::uint8 alphaByteFromAmount (float amount) noexcept
{
    if (! (amount > 0.0f))
        return 0;

    if (amount >= 1.0f)
        return 255;

    return (juce::uint8) (int) (amount * 255.996f);
}

/** The colour with its alpha replaced by the given amount 0..1 (truncating rule above). */
inline juce::Colour withAlpha3x (juce::Colour colour, float amount) noexcept
{
    return colour.withAlpha (alphaByteFromAmount (amount));
}

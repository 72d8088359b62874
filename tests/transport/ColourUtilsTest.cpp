/*
 * Pins how a float amount becomes an alpha byte: scaled by 255.996, cut to a whole number and
 * clamped to 0 to 255.
 */
#include "AEColourUtils.h"

#include <gtest/gtest.h>
#include <limits>

// For example 0.3 gives 76.799 and so 76, where rounding would give 77; 1.0 gives 255.996 and so
// 255 without a special case. The colour channels must come through unchanged.
TEST (ColourUtils, AlphaAmountsTruncateAfterScalingBy255996)
{
    struct Case { float amount; int alpha; };
    const Case cases[] = {
        { 0.7f, 179 },   // JUCE's own withAlpha rounds this to 178
        { 0.35f, 89 },
        { 0.2f, 51 },
        { 0.5f, 127 },   // 127.998 truncated
        { 0.3f, 76 },
        { 1.0f, 255 },
        { 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amount);
        EXPECT_EQ ((int) alphaByteFromAmount (c.amount), c.alpha);
        const auto colour = withAlpha3x (juce::Colour (0xff123456), c.amount);
        EXPECT_EQ ((int) colour.getAlpha(), c.alpha);
        EXPECT_EQ (colour.getRed(), 0x12);
        EXPECT_EQ (colour.getGreen(), 0x34);
        EXPECT_EQ (colour.getBlue(), 0x56);
    }

    EXPECT_NE (juce::Colour (0xff000000).withAlpha (0.7f).getAlpha(), withAlpha3x (juce::Colours::black, 0.7f).getAlpha())
        << "if JUCE ever adopts the truncating rule, the helper may become a plain withAlpha";
}

// Converting a float outside the integer's range, or NaN, is undefined in C++, so the limits must
// be applied before the cast.
TEST (ColourUtils, OutOfRangeAmountsClamp)
{
    EXPECT_EQ ((int) alphaByteFromAmount (-0.5f), 0);
    EXPECT_EQ ((int) alphaByteFromAmount (1.5f), 255);
    EXPECT_EQ ((int) alphaByteFromAmount (std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ ((int) alphaByteFromAmount (std::numeric_limits<float>::infinity()), 255);
    EXPECT_EQ ((int) alphaByteFromAmount (-std::numeric_limits<float>::infinity()), 0);
}

#pragma once

#include "AELookAndFeel.h"
#include "BareXServer.h"
#include "ExpectedColours.h"
#include "HostSchemes.h"

#include <climits>

#include <gtest/gtest.h>

/** Pixel comparisons for the drawing tests. A tolerance of 2 per channel allows one step of
    anti-aliasing and the gradient renderer's table lookup; 0 asks for the exact colour. */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                           int tolerance = 2)
{
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the image";

    const juce::Colour actual (image.getPixelAt (x, y));
    const int channels[4][2] = { { actual.getAlpha(), expected.getAlpha() }, { actual.getRed(), expected.getRed() },
                                 { actual.getGreen(), expected.getGreen() }, { actual.getBlue(), expected.getBlue() } };
    bool close = true;

    for (const auto& c : channels)
        close = close && std::abs (c[0] - c[1]) <= tolerance;

    // Fully transparent pixels carry no colour.
    if (actual.getAlpha() == 0 && expected.getAlpha() == 0)
        close = true;

    if (close)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x"
                                         << actual.toDisplayString (true).toStdString() << ", expected 0x"
                                         << expected.toDisplayString (true).toStdString();
}

inline ::testing::AssertionResult pixelIsTransparent (const juce::Image& image, int x, int y)
{
    return pixelIs (image, x, y, juce::Colours::transparentBlack, 0);
}

/** The bounding box of the pixels inside `area` that satisfy the predicate. */
template <typename Predicate>
juce::Rectangle<int> boundsOfPixels (const juce::Image& image, juce::Rectangle<int> area, Predicate&& predicate)
{
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
            {
                left = juce::jmin (left, x);   right = juce::jmax (right, x + 1);
                top = juce::jmin (top, y);     bottom = juce::jmax (bottom, y + 1);
            }

    return left == INT_MAX ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}

/** Each test starts from a known host scheme and a look and feel made from it. */
class LookAndFeelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Before the look and feel asks JUCE for its desktop, whose window system reads the
        // window-manager atoms once, when it starts.
        prepareBareXServer();
        useScheme (darkScheme);
    }
    void TearDown() override    { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); lf.reset(); resetHostColours(); }

    void useScheme (const HostScheme& s)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        applyHostScheme (s);
        lf = std::make_unique<juce::AELookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lf.get());
    }

    static juce::Colour word (int n)    { return juce::Colour (AEColors::word (n)); }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AELookAndFeel> lf;
};

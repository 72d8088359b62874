/*
 * Puts the colours of a host scheme into the process-wide host colour table and paints components
 * offscreen, so that tests can read back pixels drawn from known colours.
 */
#include "HostSchemes.h"

#include <algorithm>
#include <iterator>

const HostScheme darkScheme  { "dark",  0xFF3F3F3F, 0xFFBCBCBC, 0xFF141414, 0xFF4E4E4E, 0xFF2F2F2F, 0xFF7C81B5 };
const HostScheme lightScheme { "light", 0xFFD6D6D6, 0xFF1E1E1E, 0xFF9A9A9A, 0xFFB4B4B4, 0xFFC4C4C4, 0xFF4E5FC2 };

void applyHostScheme (const HostScheme& s)
{
    // Words other than the six below must hold their defaults whatever an earlier test left in the
    // shared table.
    resetHostColours();

    juce::uint32* t = AEColors::table();
    t[0]  = s.background;
    t[3]  = s.text;
    t[7]  = s.word7;
    t[11] = s.word11;
    t[16] = s.word16;
    t[55] = s.word55;
}

void resetHostColours()
{
    AEColors::Table defaults;
    AEColors::setDefaults (defaults);
    std::copy (std::begin (defaults), std::end (defaults), AEColors::table());
}

juce::Image renderComponent (juce::Component& c)
{
    // A component with no size still gets an image of one pixel.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/*
 * Keeps the host's interface colours as packed ARGB words and derives the drawing colours from
 * them. refresh() fills a private table through readHostColors(), which asks the host for the
 * background and then the numbered colours, and copies it over the shared table only after the
 * last read succeeded. The accessors, the scheme test and the gradients read that shared table
 * without a lock, so they belong on the same thread as refresh().
 */
#include "AEColors.h"
#include "AEHostContext.h"
#include "AESuiteHandler.h"
#include "QKException.h"

#include <algorithm>
#include <cstring>

// The table the host colours start from, and fall back to for word 65.
#define GW_DEFAULT_HOST_COLORS \
   0xFF3F3F3F, 0xFF3F3F3F, 0xFF3F3F3F, 0xFFBCBCBC, 0xFF3F3F3F, 0xFF3F3F3F, 0xFFBCBCBC, 0xFF141414, \
   0xFF131313, 0xFF393939, 0xFFBCBCBC, 0xFF4E4E4E, 0xFF3F3F3F, 0xFF4E4E4E, 0xFF272727, 0xFF060606, \
   0xFF2F2F2F, 0xFFBCBCBC, 0xFF4E4E4E, 0xFF3F3F3F, 0xFF4E4E4E, 0xFF272727, 0xFF3F3F3F, 0xFF3F3F3F, \
   0xFF666666, 0xFF3F3F3F, 0xFF3F3F3F, 0xFF666666, 0xFF2F2F2F, 0xFF2F2F2F, 0xFF3F3F3F, 0xFF666666, \
   0xFF4E4E4E, 0xFF3F3F3F, 0xFF4E4E4E, 0xFF3F3F3F, 0xFF2F2F2F, 0xFF3E3E3E, 0xFF666666, 0xFF4E4E4E, \
   0xFF3F3F3F, 0xFF4E4E4E, 0xFF3F3F3F, 0xFF000000, 0xFFA6A6A6, 0xFF4E4E4E, 0xFF850021, 0xFF858563, \
   0xFF007A00, 0xFF666666, 0xFFFD0000, 0xFF10C020, 0xFF1020C0, 0xFF10C020, 0xFF7CB581, 0xFF7C81B5, \
   0xFF7CB581, 0xFF9F9F9F, 0xFFC69100, 0xFFC6AB63, 0xFF666666, 0xFFE65757, 0xFF000000, 0xFFFFFFFF, \
   0xFF5F5F5F, 0xFF9F9F9F, 0xFF3F3F3F, 0xFF3F3F3F, 0xFF262626, 0xFFFFFFFF, 0xFFFFFFFF

namespace
{
    const juce::uint32 defaultColors[AEColors::numColors] = { GW_DEFAULT_HOST_COLORS };

    juce::uint32 fromHost (const PF_App_Color& c) noexcept
    {
        return AEColors::fromHostChannels (c.red, c.green, c.blue);
    }
}

// Starts from the same list as defaultColors, so the accessors give usable colours before the
// first refresh().
AEColors::Table AEColors::sharedTable = { GW_DEFAULT_HOST_COLORS };

juce::uint32 AEColors::fromHostChannels (juce::uint16 red, juce::uint16 green, juce::uint16 blue) noexcept
{
    // The shifts keep the high byte of a 16-bit channel and drop the low one: red 0xFFFF, green
    // 0x8000, blue 0x00FF gives 0xFFFF8000.
    return 0xFF000000u | ((juce::uint32) (red >> 8) << 16) | ((juce::uint32) (green >> 8) << 8)
                       | (juce::uint32) (blue >> 8);
}

void AEColors::setDefaults (Table& t)
{
    std::memcpy (t, defaultColors, sizeof (Table));
}

juce::uint32 AEColors::getBackgroundColor()
{
    PF_App_Color c {};
    throwIfHostError (AESuiteHandler::getAppSuite()->PF_AppGetBgColor (&c));
    return fromHost (c);
}

// Callers pass the id as numbered without the three extra colours; in version class 2, 53 is asked
// for as 53 but 54 as 57.
juce::uint32 AEColors::getAppColor (juce::int16 id)
{
    // Hosts of version class 2 inserted three colours after id 53.
    if (hostVersionClass == 2 && id > 53)
        id = (juce::int16) (id + 3);

    PF_App_Color c {};
    throwIfHostError (AESuiteHandler::getAppSuite()->PF_AppGetColor ((PF_App_ColorType) id, &c));
    return fromHost (c);
}

void AEColors::readHostColors (Table& t)
{
    // The defaults go in first because no loop below writes word 65: id 63 ends at word 64 and the
    // second loop starts at word 66.
    setDefaults (t);
    t[0] = getBackgroundColor();

    for (int id = 0; id < 64; ++id)
        t[id + 1] = getAppColor ((juce::int16) id);

    for (int k = 0; k < 5; ++k)
        t[66 + k] = getAppColor ((juce::int16) (1000 + k));
}

void AEColors::refresh()
{
    // Read into a table of our own first, so a failing host leaves the shared one untouched.
    Table fresh;
    readHostColors (fresh);
    std::memcpy (sharedTable, fresh, sizeof (Table));
}

// An index outside the table is clamped, not refused: -1 reads word 0 and 71 reads word 70.
juce::uint32 AEColors::word (int index)       { return sharedTable[juce::jlimit (0, numColors - 1, index)]; }
juce::uint32 AEColors::panelBackground()      { return sharedTable[0]; }
juce::uint32 AEColors::textColor()            { return sharedTable[3]; }
juce::uint32 AEColors::color7()               { return sharedTable[7]; }
juce::uint32 AEColors::color11()              { return sharedTable[11]; }
juce::uint32 AEColors::color16()              { return sharedTable[16]; }
juce::uint32 AEColors::color55()              { return sharedTable[55]; }
// The pointer goes to the live table, so it stays valid across refresh(), which overwrites the
// words in place.
juce::uint32* AEColors::table()               { return sharedTable; }

bool AEColors::isDarkScheme()
{
    // Bits 8 to 15 are green. The default text word 0xFFBCBCBC has 0xBC there, which is 188, so
    // the defaults count as dark.
    return ((textColor() >> 8) & 0xff) >= 128;
}

juce::uint32 AEColors::contrastGrey()
{
    return isDarkScheme() ? 0xFF8E8E8Eu : juce::Colours::white.getARGB();
}

juce::ColourGradient AEColors::makeButtonGradient (juce::Colour& base, juce::Rectangle<float> area,
                                                   bool highlighted, bool pressed)
{
    if (highlighted)
        base = base.brighter (0.05f);

    // Applied after the highlight, so a button that is both gets both steps; darker (1.0f) halves
    // the channels.
    if (pressed)
        base = base.darker (1.0f);

    // With k at 0 both ends of the gradient equal base, which makes a pressed button flat.
    const float k = pressed ? 0.0f : 0.1f;
    return juce::ColourGradient (base.brighter (k), 0.0f, area.getY(),
                                 base.darker (k), 0.0f, area.getY() + area.getHeight(), false);
}

juce::ColourGradient AEColors::makeBackTabGradient (juce::Rectangle<float> area, bool selected)
{
    const juce::Colour c (color16());
    return juce::ColourGradient (c.brighter (selected ? 0.15f : 0.05f), 0.0f, area.getY(),
                                 c, 0.0f, area.getY() + area.getHeight(), false);
}

juce::ColourGradient AEColors::makeFrontTabGradient (juce::Rectangle<float> area, bool selected)
{
    const juce::Colour c (panelBackground());
    return juce::ColourGradient (c.brighter (selected ? 0.15f : 0.1f), 0.0f, area.getY(),
                                 c.darker (0.05f), 0.0f, area.getY() + area.getHeight(), false);
}

juce::Colour AEColors::shade (bool brighten, bool darken)
{
    juce::Colour c (panelBackground());

    if (brighten)
        c = c.brighter (0.1f);

    // With both flags set the steps do not cancel out: a channel of 63 rises to 80 and then falls
    // to 72.
    if (darken)
        c = c.darker (0.1f);

    return c;
}

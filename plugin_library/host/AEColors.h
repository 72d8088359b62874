#pragma once

#include <juce_graphics/juce_graphics.h>

/** The host's interface colours: one process-wide table of 71 packed ARGB words.

    Word 0 is the panel background (the host's background colour), words 1 to 64 hold host colour ids
    0 to 63, word 65 is never read from the host, words 66 to 70 hold host ids 1000 to 1004. The table
    holds the defaults until the plug-in object's first refresh; a refresh replaces all 71 words at
    once or, when the host fails, none of them. Message thread only.
*/
class AEColors
{
public:
    static constexpr int numColors = 71;
    using Table = juce::uint32[numColors];

    /** Reads a complete new table from the host and copies it over the shared one in one step. */
    static void refresh();
    /** Fills the given table: defaults, then the host's background and id colours. */
    static void readHostColors (Table& table);
    static void setDefaults (Table& table);

    /** The host's background colour, the change signature polled on every tenth idle tick. */
    static juce::uint32 getBackgroundColor();
    /** One host colour id (adjusted for the host version), as opaque ARGB. */
    static juce::uint32 getAppColor (juce::int16 id);

    static juce::uint32 panelBackground();  // word 0
    static juce::uint32 textColor();        // word 3
    static juce::uint32 color7();
    static juce::uint32 color11();
    static juce::uint32 color16();
    static juce::uint32 color55();
    /** Any word of the table (0 to 70). */
    static juce::uint32 word (int index);
    /** Light host text means a dark interface: the green channel of word 3 is 128 or more. */
    static bool isDarkScheme();
    /** The text editors' background: 0xFF8E8E8E on a dark interface, white on a light one. */
    static juce::uint32 contrastGrey();
    static juce::uint32* table();

    /** The buttons' and slider thumbs' gradient; `base` is brightened/darkened in place. */
    static juce::ColourGradient makeButtonGradient (juce::Colour& base, juce::Rectangle<float> area,
                                                    bool highlighted, bool pressed);
    static juce::ColourGradient makeBackTabGradient (juce::Rectangle<float> area, bool selected);
    static juce::ColourGradient makeFrontTabGradient (juce::Rectangle<float> area, bool selected);
    static juce::Colour shade (bool brighten, bool darken);

    /** Host colour records have 16-bit channels: the high bytes, with alpha 0xFF. */
    static juce::uint32 fromHostChannels (juce::uint16 red, juce::uint16 green, juce::uint16 blue) noexcept;

private:
    static Table sharedTable;
};

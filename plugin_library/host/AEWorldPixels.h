#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

/*  Rows of an 8-bit host world (bytes alpha, red, green, blue per pixel) into rows of JUCE's
    premultiplied ARGB pixels: each colour channel c becomes (c × a + 127) >> 8, so alpha 0 gives
    0, while an opaque pixel keeps its colour exactly; alpha itself is unchanged.

    A 4K render converts eight million pixels on the message thread, so there is one converter per
    instruction set the machine may have, all giving the same bytes; the conversion uses the
    fastest one the machine runs. Used by the frame rendering (AERenderFrame).
*/
namespace AEWorldPixels
{
    /** Converts `width` pixels of one row into `width` ARGB pixels of JUCE's image memory. */
    using RowConverter = void (*) (const juce::uint8* source, juce::uint8* destination, int width) noexcept;

    struct Converter
    {
        const char* name;
        RowConverter convertRow;
    };

    /** The converters this machine can run, fastest first; the portable one is always last. */
    const std::vector<Converter>& availableConverters();

    /** The first of availableConverters(). */
    RowConverter fastestRowConverter();

    /** One host pixel as JUCE's premultiplied ARGB word (0xAARRGGBB). */
    juce::uint32 premultipliedFromHost (const juce::uint8* pixel) noexcept;

    /** The same pixel as JUCE's pixel type, which holds it in JUCE's memory order on any machine. */
    inline juce::PixelARGB pixelFromHost (const juce::uint8* pixel) noexcept
    {
        const auto argb = premultipliedFromHost (pixel);
        return juce::PixelARGB ((juce::uint8) (argb >> 24), (juce::uint8) (argb >> 16),
                                (juce::uint8) (argb >> 8), (juce::uint8) argb);
    }
}

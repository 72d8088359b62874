#pragma once

#include "AEGPInterface.h"
#include <juce_graphics/juce_graphics.h>

/*  Rendering one frame of a project item into a JUCE image.

    renderItemFrame asks the host to render the item (a composition or a footage item) at the given
    time into an 8-bit world, copies the world into a new ARGB software image with premultiplied
    colour (makeImageFromWorld), and gives every host object back on every way out: the render
    options are disposed and a checked-out frame is checked in, also when something fails. The
    host renders synchronously inside the call; message thread only.

    Failures: a null item is QKException code 4; a host error is AEException; a null options
    handle, receipt, world or base address, a world whose layout cannot be right (negative or empty
    size, rows shorter than their pixels) or one too large for an image is QKException code 5; an
    image that cannot be allocated is QKException code 2. The first failure is the one reported.
*/
juce::Image renderItemFrame (AEGP_ItemH item, A_Time time);

/** The new image of an 8-bit host world's pixels, as renderItemFrame returns it: ARGB with
    premultiplied colour, of AEFrameImageType. The caller has checked the layout (positive size,
    rowBytes >= 4 * width). An image that cannot be allocated is QKException code 2. */
juce::Image makeImageFromWorld (const juce::uint8* base, int width, int height, size_t rowBytes);

/** Copies the pixels of an 8-bit host world (bytes alpha, red, green, blue per pixel, rows
    rowBytes apart) into a bitmap of the same size, premultiplying them as JUCE does. The bitmap
    may be ARGB, RGB or single-channel. The caller has checked the layout: rowBytes >= 4 * width. */
void convertWorldPixels (const juce::uint8* base, int width, int height, size_t rowBytes,
                         const juce::Image::BitmapData& destination) noexcept;

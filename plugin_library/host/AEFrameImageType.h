#pragma once

#include <juce_graphics/juce_graphics.h>

/** The image type of rendered frames: software images, laid out as SoftwareImageType lays them
    out, whose pixel memory is kept for the next frame.

    A 4K frame is 33 MB. A block that large comes fresh from the system on every allocation on
    Windows (and on Linux whenever the C library hands it back), and the system faults in and zeroes
    every page of it on first touch, which costs several times the conversion of the frame itself.
    So when a frame image's last reference goes, its block is kept (one block, the latest), and the
    next frame image of the same byte size takes it instead of a fresh one. A panel that replaces
    the frame it shows by a new one of the same size therefore reuses the block of the frame before.

    The images report SoftwareImageType as their type; a copy (Image::createCopy) is a frame image
    too. Images are made cleared only when asked to.
*/
class AEFrameImageType : public juce::ImageType
{
public:
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat, int width, int height, bool clearImage) const override;
    int getTypeID() const override;

    /** Frees the kept block, if any. */
    static void releaseSpareMemory();
};

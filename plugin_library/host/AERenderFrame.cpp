/*
 * Renders a project item at one time through the host's render suites and copies the 8-bit result
 * into a JUCE image. renderItemFrame prepares the options, checks out a frame receipt, reaches the
 * world through it and checks the layout; makeImageFromWorld then allocates the image and
 * convertWorldPixels fills it row by row. The copy has to finish before the frame is checked in,
 * because the base address belongs to the checked-out frame. The two helpers take their layout on
 * trust, so the checks must come before them.
 */
#include "AERenderFrame.h"
#include "AEFrameImageType.h"
#include "AEHostContext.h"
#include "AESuiteHandler.h"
#include "AEWorldPixels.h"
#include "QKException.h"
#include "ScopedRenderOptions.h"

#include <climits>

// Source and destination rows advance by their own strides, so padding at the end of a row is
// skipped: with width 3 and rowBytes 16, row 1 starts at byte 16, not 12. A width or height of 0
// writes nothing.
void convertWorldPixels (const juce::uint8* base, int width, int height, size_t rowBytes,
                         const juce::Image::BitmapData& destination) noexcept
{
    using AEWorldPixels::pixelFromHost;
    const auto convertRow = AEWorldPixels::fastestRowConverter();

    for (int y = 0; y < height; ++y)
    {
        const juce::uint8* src = base + (size_t) y * rowBytes;
        juce::uint8* dst = destination.data + (size_t) y * (size_t) destination.lineStride;

        switch (destination.pixelFormat)
        {
            case juce::Image::ARGB:
                // The row converters write packed 4-byte pixels, so they fit only a stride of 4; a
                // wider stride takes the pixel loop below.
                if (destination.pixelStride == 4)
                {
                    convertRow (src, dst, width);
                    break;
                }

                for (int x = 0; x < width; ++x)
                    reinterpret_cast<juce::PixelARGB*> (dst + (size_t) x * (size_t) destination.pixelStride)
                        ->set (pixelFromHost (src + 4 * x));
                break;

            case juce::Image::RGB:
                for (int x = 0; x < width; ++x)
                {
                    // The colour is premultiplied first and the alpha then dropped, so a
                    // translucent pixel comes out as if drawn over black: alpha 128 with red 255
                    // stores red 127.
                    const auto pixel = pixelFromHost (src + 4 * x);
                    reinterpret_cast<juce::PixelRGB*> (dst + (size_t) x * (size_t) destination.pixelStride)->set (pixel);
                }
                break;

            case juce::Image::SingleChannel:
                // Byte 0 of a host pixel is its alpha, the only channel kept here.
                for (int x = 0; x < width; ++x)
                    dst[(size_t) x * (size_t) destination.pixelStride] = src[4 * x];
                break;

            // The format is the same for every row, so the whole copy ends here with the bitmap
            // untouched.
            case juce::Image::UnknownFormat:
            default:
                return;
        }
    }
}

juce::Image makeImageFromWorld (const juce::uint8* base, int width, int height, size_t rowBytes)
{
    // Not cleared: the conversion writes every byte of it (an ARGB row has no padding).
    juce::Image image (juce::Image::ARGB, width, height, false, AEFrameImageType());
    const juce::Image::BitmapData pixels (image, 0, 0, width, height, juce::Image::BitmapData::readWrite);

    // This has to be tested before the conversion, which is noexcept and writes through the
    // pointer unchecked.
    if (pixels.data == nullptr)
        throw QKException (2, "unable to allocate image");

    convertWorldPixels (base, width, height, rowBytes, pixels);
    return image;
}

juce::Image renderItemFrame (AEGP_ItemH item, A_Time time)
{
    if (item == nullptr)
        throw QKException (4);

    auto* optionsSuite = AESuiteHandler::getRenderOptionsSuite();

    AEGP_RenderOptionsH optionsHandle = nullptr;
    throwIfHostError (optionsSuite->AEGP_NewFromItem (hostPluginId, item, &optionsHandle));
    // The handle gets its owner before the next call that can throw, so each later failure still
    // disposes of it.
    ScopedRenderOptions options (optionsHandle);

    if (options.get() == nullptr)
        throw QKException (5, "unable to create render options object");

    throwIfHostError (optionsSuite->AEGP_SetTime (options.get(), time));
    // The depth must match AEGP_GetBaseAddr8 and the four bytes per pixel assumed below.
    throwIfHostError (optionsSuite->AEGP_SetWorldType (options.get(), AEGP_WorldType_8));

    auto* renderSuite = AESuiteHandler::getRenderSuite();

    AEGP_FrameReceiptH receipt = nullptr;
    // The two nulls leave out the optional cancel callback and its data.
    throwIfHostError (renderSuite->AEGP_RenderAndCheckoutFrame (options.get(), nullptr, nullptr, &receipt));

    if (receipt == nullptr)
        throw QKException (5, "unable to get frame receipt");

    juce::Image image;

    try
    {
        AEGP_WorldH world = nullptr;
        throwIfHostError (renderSuite->AEGP_GetReceiptWorld (receipt, &world));

        if (world == nullptr)
            throw QKException (5, "unable to get receipt world");

        auto* worldSuite = AESuiteHandler::getWorldSuite();

        A_long width = 0, height = 0;
        A_u_long rowBytes = 0;
        throwIfHostError (worldSuite->AEGP_GetSize (world, &width, &height));
        throwIfHostError (worldSuite->AEGP_GetRowBytes (world, &rowBytes));

        PF_Pixel8* baseAddress = nullptr;
        throwIfHostError (worldSuite->AEGP_GetBaseAddr8 (world, &baseAddress));

        if (baseAddress == nullptr)
            throw QKException (5, "unable to get image base address");

        // The world's layout comes from the host; reading it blindly would walk past its buffer
        // when it is wrong, so a layout that cannot describe the pixels is refused.
        if (width <= 0 || height <= 0)
            throw QKException (5, "invalid world size");

        // Widened to 64 bits so that width * 4 cannot wrap. A width of 1920 needs at least 7680
        // bytes; more is accepted as padding.
        if ((juce::uint64) rowBytes < (juce::uint64) width * 4u)
            throw QKException (5, "invalid world row bytes");

        // JUCE keeps an image's line stride and byte count in an int.
        if ((juce::uint64) width * (juce::uint64) height * 4u > (juce::uint64) INT_MAX)
            throw QKException (5, "world too large");

        image = makeImageFromWorld (reinterpret_cast<const juce::uint8*> (baseAddress), width, height,
                                    (size_t) rowBytes);

        // A check-in that fails here is reported like any other host error, and the finished image
        // is dropped.
        const auto checkedOut = receipt;
        receipt = nullptr;   // a failed check-in is not repeated below
        throwIfHostError (renderSuite->AEGP_CheckinFrame (checkedOut));
    }
    catch (...)
    {
        // The frame goes back to the host whatever happened; the first failure is the one reported.
        if (receipt != nullptr)
        {
            const auto pending = receipt;
            receipt = nullptr;
            renderSuite->AEGP_CheckinFrame (pending);
        }

        throw;
    }

    return image;
}

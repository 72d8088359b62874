#include "AERenderFrame.h"
#include "AEHostContext.h"
#include "AESuiteHandler.h"
#include "QKException.h"
#include "ScopedRenderOptions.h"

#include <climits>
#include <cstring>

namespace
{
    // One host pixel (memory order a, r, g, b) to JUCE's premultiplied ARGB word:
    // c * a + 127 >> 8 for translucent pixels (0 for alpha 0), unchanged colour when opaque.
    forcedinline juce::uint32 premultipliedFromHost (const juce::uint8* p) noexcept
    {
        const juce::uint32 a = p[0], r = p[1], g = p[2], b = p[3];

        if (a == 0xff)
            return 0xff000000u | (r << 16) | (g << 8) | b;

        return (a << 24)
             | (((r * a + 0x7f) >> 8) << 16)
             | (((g * a + 0x7f) >> 8) << 8)
             |  ((b * a + 0x7f) >> 8);
    }

    forcedinline juce::PixelARGB toPixel (juce::uint32 argb) noexcept
    {
        return juce::PixelARGB ((juce::uint8) (argb >> 24), (juce::uint8) (argb >> 16),
                                (juce::uint8) (argb >> 8), (juce::uint8) argb);
    }

    // The common case: a row of pixels into an ARGB row. The fast path takes whole runs of opaque
    // pixels as a byte swap of the host word (a r g b in memory becomes b g r a), which is what
    // JUCE's pixel holds in memory on a little-endian machine.
    void convertRowToARGB (const juce::uint8* src, juce::uint8* dst, int width) noexcept
    {
       #if JUCE_LITTLE_ENDIAN
        int x = 0;

        for (; x + 4 <= width; x += 4, src += 16, dst += 16)
        {
            juce::uint32 w[4];
            std::memcpy (w, src, 16);

            // alpha is the first byte in memory: the low byte of a little-endian word
            if ((w[0] & w[1] & w[2] & w[3] & 0xffu) == 0xffu)
            {
                for (auto& v : w)
                    v = juce::ByteOrder::swap (v);
            }
            else
            {
                for (int i = 0; i < 4; ++i)
                    w[i] = premultipliedFromHost (src + 4 * i);
            }

            std::memcpy (dst, w, 16);
        }

        for (; x < width; ++x, src += 4, dst += 4)
        {
            const auto v = premultipliedFromHost (src);
            std::memcpy (dst, &v, 4);
        }
       #else
        for (int x = 0; x < width; ++x, src += 4, dst += 4)
        {
            juce::PixelARGB pixel;
            pixel.setARGB (src[0], src[1], src[2], src[3]);
            pixel.premultiply();
            std::memcpy (dst, &pixel, 4);
        }
       #endif
    }
}

void convertWorldPixels (const juce::uint8* base, int width, int height, size_t rowBytes,
                         const juce::Image::BitmapData& destination) noexcept
{
    for (int y = 0; y < height; ++y)
    {
        const juce::uint8* src = base + (size_t) y * rowBytes;
        juce::uint8* dst = destination.data + (size_t) y * (size_t) destination.lineStride;

        switch (destination.pixelFormat)
        {
            case juce::Image::ARGB:
                if (destination.pixelStride == 4)
                {
                    convertRowToARGB (src, dst, width);
                    break;
                }

                for (int x = 0; x < width; ++x)
                    reinterpret_cast<juce::PixelARGB*> (dst + (size_t) x * (size_t) destination.pixelStride)
                        ->set (toPixel (premultipliedFromHost (src + 4 * x)));
                break;

            case juce::Image::RGB:
                for (int x = 0; x < width; ++x)
                {
                    const auto pixel = toPixel (premultipliedFromHost (src + 4 * x));
                    reinterpret_cast<juce::PixelRGB*> (dst + (size_t) x * (size_t) destination.pixelStride)->set (pixel);
                }
                break;

            case juce::Image::SingleChannel:
                for (int x = 0; x < width; ++x)
                    dst[(size_t) x * (size_t) destination.pixelStride] = src[4 * x];
                break;

            case juce::Image::UnknownFormat:
            default:
                return;
        }
    }
}

juce::Image renderItemFrame (AEGP_ItemH item, A_Time time)
{
    if (item == nullptr)
        throw QKException (4);

    auto* optionsSuite = AESuiteHandler::getRenderOptionsSuite();

    AEGP_RenderOptionsH optionsHandle = nullptr;
    throwIfHostError (optionsSuite->AEGP_NewFromItem (hostPluginId, item, &optionsHandle));
    ScopedRenderOptions options (optionsHandle);

    if (options.get() == nullptr)
        throw QKException (5, "unable to create render options object");

    throwIfHostError (optionsSuite->AEGP_SetTime (options.get(), time));
    throwIfHostError (optionsSuite->AEGP_SetWorldType (options.get(), AEGP_WorldType_8));

    auto* renderSuite = AESuiteHandler::getRenderSuite();

    AEGP_FrameReceiptH receipt = nullptr;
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
        A_u_longlong rowBytes = 0;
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

        if (rowBytes < (A_u_longlong) width * 4u)
            throw QKException (5, "invalid world row bytes");

        // JUCE keeps an image's line stride and byte count in an int.
        if ((juce::uint64) width * (juce::uint64) height * 4u > (juce::uint64) INT_MAX)
            throw QKException (5, "world too large");

        image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

        juce::Image::BitmapData pixels (image, 0, 0, width, height, juce::Image::BitmapData::readWrite);

        if (pixels.data == nullptr)
            throw QKException (2, "unable to allocate image");

        convertWorldPixels (reinterpret_cast<const juce::uint8*> (baseAddress), width, height,
                            (size_t) rowBytes, pixels);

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

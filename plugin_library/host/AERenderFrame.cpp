#include "AERenderFrame.h"
#include "AEHostContext.h"
#include "AESuiteHandler.h"
#include "QKException.h"
#include "ScopedRenderOptions.h"

#include <climits>
#include <cstring>

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
#endif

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

    // The common case: a row of pixels into an ARGB row, written as JUCE's pixel holds it in
    // memory on a little-endian machine (b g r a). A preview of a 4K composition converts eight
    // million pixels, so whole groups of four go through SSE2 where the machine has it.
    void convertRowToARGB (const juce::uint8* src, juce::uint8* dst, int width) noexcept
    {
        int x = 0;

       #if JUCE_LITTLE_ENDIAN && (defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2))
        const __m128i zero = _mm_setzero_si128();
        const __m128i round = _mm_set1_epi16 (0x7f);
        const __m128i opaque = _mm_set1_epi16 (0xff);
        const __m128i alphaLanes = _mm_set_epi16 (0, 0, 0, -1, 0, 0, 0, -1);   // word 0 of each pixel

        // Two pixels in 16-bit lanes (a r g b a r g b) to premultiplied b g r a b g r a.
        const auto premultiplyPair = [&] (__m128i p)
        {
            __m128i alpha = _mm_shufflelo_epi16 (p, _MM_SHUFFLE (0, 0, 0, 0));
            alpha = _mm_shufflehi_epi16 (alpha, _MM_SHUFFLE (0, 0, 0, 0));

            const __m128i scaled = _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (p, alpha), round), 8);

            // Opaque pixels and the alpha channel itself keep their value.
            const __m128i keep = _mm_or_si128 (_mm_cmpeq_epi16 (alpha, opaque), alphaLanes);
            const __m128i result = _mm_or_si128 (_mm_and_si128 (keep, p), _mm_andnot_si128 (keep, scaled));

            const __m128i swapped = _mm_shufflelo_epi16 (result, _MM_SHUFFLE (0, 1, 2, 3));
            return _mm_shufflehi_epi16 (swapped, _MM_SHUFFLE (0, 1, 2, 3));
        };

        for (; x + 4 <= width; x += 4, src += 16, dst += 16)
        {
            const __m128i pixels = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
            const __m128i low  = premultiplyPair (_mm_unpacklo_epi8 (pixels, zero));
            const __m128i high = premultiplyPair (_mm_unpackhi_epi8 (pixels, zero));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), _mm_packus_epi16 (low, high));
        }
       #endif

        for (; x < width; ++x, src += 4, dst += 4)
        {
            const auto pixel = toPixel (premultipliedFromHost (src));
            std::memcpy (dst, &pixel, 4);
        }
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

        if ((juce::uint64) rowBytes < (juce::uint64) width * 4u)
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

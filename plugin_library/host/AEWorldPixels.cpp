#include "AEWorldPixels.h"

#include <cstring>

// The vector converters are compiled for their instruction set function by function and chosen
// when the machine has it, so the module itself still runs on any x86-64 processor. GCC and
// Clang take the same code on Linux and for Windows (MinGW-w64).
#if (defined (__x86_64__) || defined (__i386__)) && defined (__GNUC__)
 #define AE_WORLD_PIXELS_X86 1
 #include <immintrin.h>
#else
 #define AE_WORLD_PIXELS_X86 0
#endif

namespace AEWorldPixels
{

juce::uint32 premultipliedFromHost (const juce::uint8* p) noexcept
{
    const juce::uint32 a = p[0], r = p[1], g = p[2], b = p[3];

    if (a == 0xff)
        return 0xff000000u | (r << 16) | (g << 8) | b;

    return (a << 24)
         | (((r * a + 0x7f) >> 8) << 16)
         | (((g * a + 0x7f) >> 8) << 8)
         |  ((b * a + 0x7f) >> 8);
}

namespace
{
    // Through JUCE's pixel type, so that the bytes land in its memory order on any machine.
    void convertRowPortable (const juce::uint8* src, juce::uint8* dst, int width) noexcept
    {
        for (int x = 0; x < width; ++x, src += 4, dst += 4)
        {
            const auto pixel = pixelFromHost (src);
            std::memcpy (dst, &pixel, 4);
        }
    }

   #if AE_WORLD_PIXELS_X86
    /*  The vector converters work on 16-bit lanes and share one trick: every lane is multiplied by
        a factor and then (x + 127) >> 8 is taken. For a colour lane the factor is the pixel's alpha,
        raised to 256 when the alpha is 255, which keeps an opaque colour exactly; for the alpha
        lane it is always 256, which keeps alpha. So no lane needs a select afterwards. The factor
        is the alpha minus the all-ones mask of (alpha == 255), then its maximum with 256 in the
        alpha lanes (a colour lane's factor is never above 256; an alpha lane starts from 0 or from
        the alpha). x86 is little-endian: JUCE's ARGB pixel lies in memory as b, g, r, a.
    */

    // Two pixels in 16-bit lanes, alpha first (a r g b a r g b), to b g r a b g r a.
    __attribute__ ((target ("sse2"))) inline __m128i premultiplyPairSSE2 (__m128i p) noexcept
    {
        const __m128i round = _mm_set1_epi16 (0x7f);
        const __m128i opaque = _mm_set1_epi16 (0xff);
        const __m128i alphaLanes = _mm_set_epi16 (0, 0, 0, 256, 0, 0, 0, 256);

        __m128i factor = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (p, 0), 0);
        factor = _mm_max_epi16 (_mm_sub_epi16 (factor, _mm_cmpeq_epi16 (factor, opaque)), alphaLanes);

        const __m128i scaled = _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (p, factor), round), 8);
        return _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (scaled, _MM_SHUFFLE (0, 1, 2, 3)), _MM_SHUFFLE (0, 1, 2, 3));
    }

    __attribute__ ((target ("sse2"))) void convertRowSSE2 (const juce::uint8* src, juce::uint8* dst, int width) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        int x = 0;

        for (; x + 4 <= width; x += 4, src += 16, dst += 16)
        {
            const __m128i pixels = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
            const __m128i low  = premultiplyPairSSE2 (_mm_unpacklo_epi8 (pixels, zero));
            const __m128i high = premultiplyPairSSE2 (_mm_unpackhi_epi8 (pixels, zero));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), _mm_packus_epi16 (low, high));
        }

        convertRowPortable (src, dst, width - x);
    }

    // With byte shuffles one step spreads two pixels into b g r a lanes and their alphas into
    // the factor lanes directly (the factor's alpha lanes start at 0). Patterns for pixels 0 and 1
    // and for pixels 2 and 3 of four.
    const juce::int8 colourLowPattern[16]  = { 3, -1, 2, -1, 1, -1, 0, -1, 7, -1, 6, -1, 5, -1, 4, -1 };
    const juce::int8 colourHighPattern[16] = { 11, -1, 10, -1, 9, -1, 8, -1, 15, -1, 14, -1, 13, -1, 12, -1 };
    const juce::int8 alphaLowPattern[16]   = { 0, -1, 0, -1, 0, -1, -1, -1, 4, -1, 4, -1, 4, -1, -1, -1 };
    const juce::int8 alphaHighPattern[16]  = { 8, -1, 8, -1, 8, -1, -1, -1, 12, -1, 12, -1, 12, -1, -1, -1 };

    __attribute__ ((target ("ssse3"))) inline __m128i load128 (const juce::int8* pattern) noexcept
    {
        return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pattern));
    }

    __attribute__ ((target ("ssse3"))) inline __m128i premultiplySSSE3 (__m128i colour, __m128i factor) noexcept
    {
        const __m128i alphaLanes = _mm_set_epi16 (256, 0, 0, 0, 256, 0, 0, 0);
        factor = _mm_max_epi16 (_mm_sub_epi16 (factor, _mm_cmpeq_epi16 (factor, _mm_set1_epi16 (0xff))), alphaLanes);
        return _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (colour, factor), _mm_set1_epi16 (0x7f)), 8);
    }

    __attribute__ ((target ("ssse3"))) void convertRowSSSE3 (const juce::uint8* src, juce::uint8* dst, int width) noexcept
    {
        const __m128i colourLow = load128 (colourLowPattern), colourHigh = load128 (colourHighPattern);
        const __m128i alphaLow = load128 (alphaLowPattern), alphaHigh = load128 (alphaHighPattern);
        int x = 0;

        for (; x + 4 <= width; x += 4, src += 16, dst += 16)
        {
            const __m128i p = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
            const __m128i low  = premultiplySSSE3 (_mm_shuffle_epi8 (p, colourLow),  _mm_shuffle_epi8 (p, alphaLow));
            const __m128i high = premultiplySSSE3 (_mm_shuffle_epi8 (p, colourHigh), _mm_shuffle_epi8 (p, alphaHigh));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst), _mm_packus_epi16 (low, high));
        }

        convertRowPortable (src, dst, width - x);
    }

    // The same steps on eight pixels: AVX2's byte shuffles and packs work within each 128-bit
    // half, so both halves take the four-pixel patterns and the pixels keep their order.
    __attribute__ ((target ("avx2"))) inline __m256i load256 (const juce::int8* pattern) noexcept
    {
        return _mm256_broadcastsi128_si256 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (pattern)));
    }

    __attribute__ ((target ("avx2"))) inline __m256i premultiplyAVX2 (__m256i colour, __m256i factor) noexcept
    {
        const __m256i alphaLanes = _mm256_set_epi16 (256, 0, 0, 0, 256, 0, 0, 0, 256, 0, 0, 0, 256, 0, 0, 0);
        factor = _mm256_max_epi16 (_mm256_sub_epi16 (factor, _mm256_cmpeq_epi16 (factor, _mm256_set1_epi16 (0xff))), alphaLanes);
        return _mm256_srli_epi16 (_mm256_add_epi16 (_mm256_mullo_epi16 (colour, factor), _mm256_set1_epi16 (0x7f)), 8);
    }

    __attribute__ ((target ("avx2"))) void convertRowAVX2 (const juce::uint8* src, juce::uint8* dst, int width) noexcept
    {
        const __m256i colourLow = load256 (colourLowPattern), colourHigh = load256 (colourHighPattern);
        const __m256i alphaLow = load256 (alphaLowPattern), alphaHigh = load256 (alphaHighPattern);
        int x = 0;

        for (; x + 8 <= width; x += 8, src += 32, dst += 32)
        {
            const __m256i p = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src));
            const __m256i low  = premultiplyAVX2 (_mm256_shuffle_epi8 (p, colourLow),  _mm256_shuffle_epi8 (p, alphaLow));
            const __m256i high = premultiplyAVX2 (_mm256_shuffle_epi8 (p, colourHigh), _mm256_shuffle_epi8 (p, alphaHigh));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dst), _mm256_packus_epi16 (low, high));
        }

        // The upper halves of the vector registers are cleared before anything else runs: left
        // dirty, they would slow every SSE instruction after this one, in the host's code and in
        // other plug-ins too. GCC does not clear them on its own before the tail call below.
        _mm256_zeroupper();
        convertRowPortable (src, dst, width - x);
    }
   #endif

    std::vector<Converter> findConverters()
    {
        std::vector<Converter> converters;

       #if AE_WORLD_PIXELS_X86
        __builtin_cpu_init();

        if (__builtin_cpu_supports ("avx2"))   converters.push_back ({ "AVX2", &convertRowAVX2 });
        if (__builtin_cpu_supports ("ssse3"))  converters.push_back ({ "SSSE3", &convertRowSSSE3 });
        if (__builtin_cpu_supports ("sse2"))   converters.push_back ({ "SSE2", &convertRowSSE2 });
       #endif

        converters.push_back ({ "portable", &convertRowPortable });
        return converters;
    }
}

const std::vector<Converter>& availableConverters()
{
    static const std::vector<Converter> converters = findConverters();
    return converters;
}

RowConverter fastestRowConverter()
{
    static const RowConverter fastest = availableConverters().front().convertRow;
    return fastest;
}

} // namespace AEWorldPixels

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/*  UTF-8 from UTF-16 or UTF-32 code units: the one encoder of the stand-ins and the test fixtures
    (header only; platform/text).

    A high surrogate followed by a low one is joined into its code point, whatever the width of
    the units: text that came from UTF-16 keeps its pairs in a 32-bit wchar_t too. A lone
    surrogate, and a unit beyond U+10FFFF, becomes U+FFFD (EF BF BD), as Windows' own
    WideCharToMultiByte (CP_UTF8) writes it; the text goes on with the next unit.
*/
namespace Utf8
{
    constexpr char32_t replacementCharacter = 0xFFFD;

    constexpr bool isHighSurrogate (char32_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
    constexpr bool isLowSurrogate (char32_t u) noexcept  { return u >= 0xDC00 && u <= 0xDFFF; }

    /** A code unit's value, through the unsigned type of its width (a wchar_t may be signed). */
    template <typename Unit>
    constexpr char32_t unitValue (Unit u) noexcept
    {
        static_assert (sizeof (Unit) == 2 || sizeof (Unit) == 4, "UTF-16 or UTF-32 code units");

        if constexpr (sizeof (Unit) == 2)
            return (char32_t) (std::uint16_t) u;
        else
            return (char32_t) (std::uint32_t) u;
    }

    /** One code point; a surrogate or a value beyond U+10FFFF is written as U+FFFD. */
    inline void appendCodePoint (std::string& out, char32_t cp)
    {
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            cp = replacementCharacter;

        if (cp < 0x80)
        {
            out += (char) cp;
        }
        else if (cp < 0x800)
        {
            out += (char) (0xC0 | (cp >> 6));
            out += (char) (0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += (char) (0xE0 | (cp >> 12));
            out += (char) (0x80 | ((cp >> 6) & 0x3F));
            out += (char) (0x80 | (cp & 0x3F));
        }
        else
        {
            out += (char) (0xF0 | (cp >> 18));
            out += (char) (0x80 | ((cp >> 12) & 0x3F));
            out += (char) (0x80 | ((cp >> 6) & 0x3F));
            out += (char) (0x80 | (cp & 0x3F));
        }
    }

    /** `count` code units (char16_t, char32_t or wchar_t). */
    template <typename Unit>
    std::string fromUnits (const Unit* units, std::size_t count)
    {
        std::string out;
        out.reserve (count);

        for (std::size_t i = 0; i < count; ++i)
        {
            auto cp = unitValue (units[i]);

            if (isHighSurrogate (cp) && i + 1 < count)
            {
                const auto next = unitValue (units[i + 1]);

                if (isLowSurrogate (next))
                {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
                    ++i;
                }
            }

            appendCodePoint (out, cp);
        }

        return out;
    }

    /** Zero-terminated code units; a null pointer gives an empty text. */
    template <typename Unit>
    std::string fromTerminated (const Unit* text)
    {
        if (text == nullptr)
            return {};

        return fromUnits (text, std::char_traits<Unit>::length (text));
    }

    template <typename Unit>
    std::string fromUnits (const std::basic_string<Unit>& text)
    {
        return fromUnits (text.data(), text.size());
    }
}

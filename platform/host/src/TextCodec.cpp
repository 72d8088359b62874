/*
 * Decodes UTF-8 by hand into UTF-16, while the opposite direction goes through Utf8::fromUnits.
 * toWide starts from toUtf16's result, so malformed bytes are replaced the same way in both. No
 * state is kept between calls.
 */
#include "TextCodec.h"

#include <text/Utf8.h>

namespace glanceway_host
{

namespace
{
    // One code point (at most U+10FFFF) as one UTF-16 unit or a surrogate pair.
    void appendUtf16 (std::u16string& out, char32_t cp)
    {
        if (cp >= 0x10000)
        {
            // U+1F600 leaves 0xF600 here: the upper ten bits (0x3D) give D83D, the lower ten
            // (0x200) give DE00.
            cp -= 0x10000;
            out += (char16_t) (0xD800 + (cp >> 10));
            out += (char16_t) (0xDC00 + (cp & 0x3FF));
        }
        else
            out += (char16_t) cp;
    }
}

std::u16string TextCodec::toUtf16 (const std::string& s)
{
    std::u16string out;
    std::size_t i = 0;
    const auto n = s.size();
    while (i < n)
    {
        const auto c = (unsigned char) s[i];
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80)
            cp = c;
        else
        {
            std::size_t need = 0;
            char32_t min = 0;
            if ((c & 0xE0) == 0xC0)      { need = 1; cp = c & 0x1F; min = 0x80; }
            else if ((c & 0xF0) == 0xE0) { need = 2; cp = c & 0x0F; min = 0x800; }
            else if ((c & 0xF8) == 0xF0) { need = 3; cp = c & 0x07; min = 0x10000; }
            bool good = need > 0;
            for (std::size_t k = 1; good && k <= need; ++k)
            {
                if (i + k >= n || ((unsigned char) s[i + k] & 0xC0) != 0x80)
                    good = false;
                else
                    cp = (cp << 6) | ((unsigned char) s[i + k] & 0x3F);
            }
            // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. Encoded
            // surrogates are rejected too, so the output never holds an unpaired one.
            if (good && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
                good = false;
            // A bad sequence consumes only its first byte, so a valid character after it survives:
            // E2 82 41 gives U+FFFD twice, then "A".
            if (good)
                len = need + 1;
            else
                cp = 0xFFFD;
        }
        i += len;
        appendUtf16 (out, cp);
    }
    return out;
}

std::string TextCodec::toUtf8 (const std::u16string& s)
{
    return Utf8::fromUnits (s);
}

std::wstring TextCodec::toWide (const std::string& utf8)
{
    const auto u16 = toUtf16 (utf8);
    if constexpr (sizeof (wchar_t) == sizeof (char16_t))
        return std::wstring (u16.begin(), u16.end());
    std::wstring out;
    for (std::size_t i = 0; i < u16.size(); ++i)
    {
        char32_t c = u16[i];
        // The next unit needs no check, because toUtf16 writes a high surrogate only as the first
        // half of a pair.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u16.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (u16[++i] - 0xDC00);
        out += (wchar_t) c;
    }
    return out;
}

std::string TextCodec::fromWide (const std::wstring& wide)
{
    return Utf8::fromUnits (wide);
}

} // namespace glanceway_host

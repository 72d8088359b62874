/*
 * Turns the wide text of Win32 calls into UTF-8 and makes lower-case copies of names for
 * comparison. toUtf8 walks the text one unit at a time, joins surrogate pairs and hands each code
 * point to appendUtf8, which picks the byte length. No state is shared, and each public function
 * turns null into an empty string.
 */
#include "WideText.h"

#include <cwctype>

namespace
{
    void appendUtf8 (std::string& out, uint32_t c)
    {
        if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff)
            c = 0xfffd;

        if (c < 0x80)
        {
            out += (char) c;
        }
        else if (c < 0x800)
        {
            out += (char) (0xc0 | (c >> 6));
            out += (char) (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            out += (char) (0xe0 | (c >> 12));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
        else
        {
            out += (char) (0xf0 | (c >> 18));
            out += (char) (0x80 | ((c >> 12) & 0x3f));
            out += (char) (0x80 | ((c >> 6) & 0x3f));
            out += (char) (0x80 | (c & 0x3f));
        }
    }
}

std::string WideText::toUtf8 (const wchar_t* text)
{
    std::string out;

    if (text == nullptr)
        return out;

    for (const wchar_t* p = text; *p != 0; ++p)
    {
        auto c = (uint32_t) *p;

        // Text that came from UTF-16 code units keeps its pairs; join them rather than emit two
        // replacement characters.
        if (c >= 0xd800 && c <= 0xdbff && p[1] >= 0xdc00 && p[1] <= 0xdfff)
        {
            // For example 0xd83d followed by 0xde00 gives 0x10000 + (0x3d << 10) + 0x200 =
            // 0x1f600. At the end of the text p[1] is the terminating 0, which fails the range
            // test.
            c = 0x10000 + ((c - 0xd800) << 10) + ((uint32_t) p[1] - 0xdc00);
            ++p;
        }

        appendUtf8 (out, c);
    }

    return out;
}

std::wstring WideText::foldCase (const wchar_t* text)
{
    std::wstring out;

    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p)
        out += (wchar_t) std::towlower ((wint_t) *p);

    return out;
}

std::string WideText::foldCase (const char* text)
{
    std::string out;

    // Only A to Z change; bytes of multi-byte UTF-8 characters pass through untouched, whatever
    // the locale.
    for (const char* p = text; p != nullptr && *p != 0; ++p)
        out += (*p >= 'A' && *p <= 'Z') ? (char) (*p - 'A' + 'a') : *p;

    return out;
}

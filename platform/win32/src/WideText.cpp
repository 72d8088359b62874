#include "WideText.h"

#include <text/Utf8.h>

#include <cwctype>

std::string WideText::toUtf8 (const wchar_t* text)
{
    // Text that came from UTF-16 code units keeps its pairs: they are joined, not written as two
    // replacement characters.
    return Utf8::fromTerminated (text);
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

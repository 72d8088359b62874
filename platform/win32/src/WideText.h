#pragma once

#include <string>

// Conversions between the wide strings of the Win32 calls (wchar_t, UTF-32 on Linux) and the
// UTF-8 that Linux file and X11 calls take. Used by every part of the library that passes text on.
namespace WideText
{
    // UTF-32 (or UTF-16 surrogate pairs that slipped into wchar_t) to UTF-8. Invalid code points
    // become U+FFFD, so a bad path simply names no file instead of aliasing another one.
    std::string toUtf8 (const wchar_t* text);

    // Case-folded copy for names that Windows compares without case (class and property names).
    std::wstring foldCase (const wchar_t* text);
    std::string foldCase (const char* text);
}

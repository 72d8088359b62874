#pragma once

#include <string>

namespace glanceway_host
{

/** UTF-8 <-> UTF-16 for the host's texts: names and paths are kept as UTF-8 and handed to the
    module as UTF-16. Malformed input becomes U+FFFD rather than being dropped or trusted. */
class TextCodec
{
public:
    static std::u16string toUtf16 (const std::string& utf8);
    static std::string toUtf8 (const std::u16string& utf16);
    /** Wide texts for Win32 calls: UTF-16 on Windows, UTF-32 in the Linux stand-in (wchar_t is
        32 bits there). */
    static std::wstring toWide (const std::string& utf8);
    static std::string fromWide (const std::wstring& wide);
};

} // namespace glanceway_host

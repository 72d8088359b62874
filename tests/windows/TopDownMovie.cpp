/*
 * Reads a whole movie file into memory and describes its frames as one DirectShow video type. load
 * parses the text line and keeps the bytes after it as pixels; the start times and the media type
 * are worked out from the fields it sets, so it has to succeed before they are used.
 */
#include "TopDownMovie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace TopDownMovieSource
{
REFERENCE_TIME Movie::frameStart (int n) const
{
    // Computed from n each time instead of adding up rounded frame lengths, so the rounding error
    // does not grow: at 30 fps frame 1 starts at 333333 and frame 3 at exactly 1000000.
    return (REFERENCE_TIME) std::llround ((double) n * unitsPerSecond / fps);
}

HRESULT Movie::load (const wchar_t* path)
{
    HANDLE file = CreateFileW (path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return HRESULT_FROM_WIN32 (GetLastError());

    LARGE_INTEGER size {};
    std::vector<BYTE> bytes;
    DWORD read = 0;
    // The limit of 1 GiB keeps the size within the DWORD that ReadFile takes. The resize sits
    // inside the chain so that it runs only after the size has passed.
    const bool ok = GetFileSizeEx (file, &size) && size.QuadPart < (1 << 30)
                 && (bytes.resize ((size_t) size.QuadPart), true)
                 && (bytes.empty() || ReadFile (file, bytes.data(), (DWORD) bytes.size(), &read, nullptr))
                 && read == bytes.size();
    CloseHandle (file);
    if (! ok)
        return VFW_E_INVALID_FILE_FORMAT;

    const auto lineEnd = std::find (bytes.begin(), bytes.end(), (BYTE) '\n');
    if (lineEnd == bytes.end())
        return VFW_E_INVALID_FILE_FORMAT;
    const std::string header (bytes.begin(), lineEnd);
    // Written as a negated comparison, the rate test also turns away NaN.
    if (std::sscanf (header.c_str(), "TOPDOWN-BGRA %d %d %lf", &width, &height, &fps) != 3
         || width <= 0 || height <= 0 || width > 8192 || height > 8192 || ! (fps > 0))
        return VFW_E_INVALID_FILE_FORMAT;

    pixels.assign (lineEnd + 1, bytes.end());
    // The division drops an incomplete last frame: at 2 x 2 pixels a frame has 16 bytes, so 40
    // bytes give 2 frames.
    frameCount = (int) (pixels.size() / frameBytes());
    return frameCount > 0 ? S_OK : VFW_E_INVALID_FILE_FORMAT;
}

void Movie::fillMediaType (AM_MEDIA_TYPE& mt) const
{
    mt = {};
    // The format block passes to whoever receives the media type, who frees it with CoTaskMemFree,
    // as freeMediaType does.
    auto* info = (VIDEOINFOHEADER*) CoTaskMemAlloc (sizeof (VIDEOINFOHEADER));
    *info = {};
    info->AvgTimePerFrame = frameStart (1);
    info->bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = -height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 32;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = (DWORD) frameBytes();

    mt.majortype = MEDIATYPE_Video;
    mt.subtype = MEDIASUBTYPE_RGB32;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = (ULONG) frameBytes();
    mt.formattype = FORMAT_VideoInfo;
    mt.cbFormat = sizeof (VIDEOINFOHEADER);
    mt.pbFormat = (BYTE*) info;
}

bool Movie::accepts (const AM_MEDIA_TYPE& mt) const
{
    const auto* info = (const VIDEOINFOHEADER*) mt.pbFormat;
    // The format block is read only after its type, size and pointer have passed, so the order of
    // these tests matters.
    return mt.majortype == MEDIATYPE_Video && mt.subtype == MEDIASUBTYPE_RGB32
        && mt.formattype == FORMAT_VideoInfo && mt.cbFormat >= sizeof (VIDEOINFOHEADER) && info != nullptr
        && info->bmiHeader.biWidth == width && info->bmiHeader.biHeight == -height
        && info->bmiHeader.biBitCount == 32 && info->bmiHeader.biCompression == BI_RGB;
}
}

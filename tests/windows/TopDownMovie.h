#pragma once

// The movie of one file of the tests' top-down movie source filter (TopDownMovieSource.h): its
// size, rate and frames, and the one picture type it is offered as. Read once, then read-only.
#include "DirectShowInterface.h"

#include <cstddef>
#include <vector>

namespace TopDownMovieSource
{
    constexpr REFERENCE_TIME unitsPerSecond = 10000000;

    struct Movie
    {
        int width = 0, height = 0;
        double fps = 0;
        int frameCount = 0;
        std::vector<BYTE> pixels;

        size_t frameBytes() const         { return (size_t) width * (size_t) height * 4; }
        const BYTE* frame (int n) const   { return pixels.data() + (size_t) n * frameBytes(); }

        /** Start of frame n in 100 ns units. */
        REFERENCE_TIME frameStart (int n) const;
        REFERENCE_TIME duration() const   { return frameStart (frameCount); }

        /** Reads a movie file; VFW_E_INVALID_FILE_FORMAT for anything but a movie of at least one frame. */
        HRESULT load (const wchar_t* path);

        /** The one picture type: 32-bit RGB with a negative height, that is top row first. */
        void fillMediaType (AM_MEDIA_TYPE& mt) const;
        bool accepts (const AM_MEDIA_TYPE& mt) const;
    };
}

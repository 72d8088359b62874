#pragma once

// A DirectShow source filter of the Windows video tests for movies of top-down 32-bit pictures,
// the layout whose rows the Enhanced Video Renderer copies with a positive stride. A movie file
// is one text line "TOPDOWN-BGRA <width> <height> <frames per second>" and its frames, each
// width x height pixels of 4 bytes (blue, green, red, unused), top row first.
//
// The filter offers one picture type (RGB32 with a negative height), seeks by time (the first
// frame that starts at or after the position is the first one shown) and ends the stream after
// the last frame. RenderFile finds it through the byte pattern of the file's first line, which a
// Registration writes to the registry's classes, and creates it through the class object the
// Registration registers in this process. Each filter holds the graph it joins for the rest of the
// process (see JoinFilterGraph): graphs of these movies are never released.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace TopDownMovieSource
{
    /** While it lives, the filter's class can be created in this process and RenderFile takes it
        for a file that starts with "TOPDOWN-". Made and destroyed on the same thread, inside
        CoInitialize. */
    class Registration
    {
    public:
        Registration();
        ~Registration();

        /** False when the class or the byte pattern could not be registered. */
        bool isValid() const noexcept   { return cookie != 0 && patternWritten; }

    private:
        DWORD cookie = 0;
        bool patternWritten = false;

        Registration (const Registration&) = delete;
        Registration& operator= (const Registration&) = delete;
    };

    /** A picture as a video renderer presented it: width x height pixels 0xRRGGBB, in the row
        order of the renderer's own surface (top row first). */
    struct Picture
    {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;

        uint32_t at (int x, int y) const   { return pixels[(size_t) y * (size_t) width + (size_t) x]; }
    };

    /** The picture that the Enhanced Video Renderer fed by the newest filter of this class
        presented last, through its video display control's GetCurrentImage; false when there is
        none. Wine's renderer hands each presented picture out once: a second call before the
        next picture is presented answers false. */
    bool readPresentedPicture (Picture& picture);
}

#pragma once

#include <string>

namespace glanceway_host
{

/** Looks into a media file for what the host reports about footage: whether it has moving video
    and sound, its frame size, frame rate and duration. On Linux with FFmpeg's libavformat
    (FootageProbe_linux.cpp); on Windows PNG stills by their header and movies and sounds through
    Media Foundation's source reader (FootageProbe_windows.cpp). */
class FootageProbe
{
public:
    struct Result
    {
        bool ok = false;
        std::string error;
        bool hasVideo = false;     // a video stream that is not a single still picture
        bool hasAudio = false;
        int width = 0, height = 0;
        double fps = 0;
        double durationSeconds = 0;
    };

    static Result probe (const std::string& path);
};

} // namespace glanceway_host

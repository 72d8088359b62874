#pragma once

#include <string>
#include <vector>

namespace glanceway_host
{

/** Writes a small demo project for the stand-in host into a folder: generated images (a still with
    transparency, a background card, a three-frame sequence), a two-second movie made with the
    ffmpeg program (left out, with a note, when there is no ffmpeg), a two-second sound file,
    project.json with a folder and a composition built from them, and the demo script
    (demo-script.txt) that walks the panel through every item for the program's script mode. */
class DemoProject
{
public:
    static constexpr const char* projectFileName = "project.json";
    static constexpr const char* scriptFileName = "demo-script.txt";

    /** False, with a reason, when the folder or a file cannot be written. */
    static bool write (const std::string& directory, std::string& error);
    /** The same; `notes` tells what was left out and why (no ffmpeg: no movie). The movie is made
        by running `ffmpegProgram` (looked up on PATH when it has no slash). */
    static bool write (const std::string& directory, std::string& error, std::vector<std::string>& notes,
                       const std::string& ffmpegProgram = "ffmpeg");
};

} // namespace glanceway_host

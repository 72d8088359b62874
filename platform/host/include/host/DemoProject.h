#pragma once

#include <string>

namespace glanceway_host
{

/** Writes a small demo project for the stand-in host into a folder: generated images (a still with
    transparency, a background, a three-frame sequence), a short sound file and project.json with a
    folder and a composition built from them. Movies are not generated here; a project file can
    name any movie file. */
class DemoProject
{
public:
    /** False, with a reason, when the folder or a file cannot be written. */
    static bool write (const std::string& directory, std::string& error);
};

} // namespace glanceway_host

#pragma once

#include <string>

namespace glanceway_host
{

class ProjectModel;

/** The host's project file: a small JSON document of folders, compositions and footage that the
    stand-in host opens instead of an After Effects project.

        { "items": [
            { "type": "folder", "name": "Shots", "items": [ ... ] },
            { "type": "composition", "name": "Main", "width": 640, "height": 360,
              "background": [0.2, 0.3, 0.4], "duration": 10,
              "layers": [ { "source": "Logo", "x": 20, "y": 10, "opacity": 1 } ] },
            { "type": "still", "name": "Logo", "file": "logo.png", "width": 64, "height": 64, "alpha": true },
            { "type": "sequence", "name": "Frames", "files": ["f0.png", "f1.png"], "fps": 24 },
            { "type": "movie", "name": "Clip", "file": "clip.mp4", "width": 320, "height": 240,
              "fps": 25, "duration": 4, "audio": true },
            { "type": "sound", "name": "Tone", "file": "tone.wav", "duration": 2.5 } ],
          "selected": "Main" }

    Relative file names are taken from the project file's folder (HostFiles::resolve), so one
    project file serves the Linux and the Windows host alike; on Windows a name rooted at "/"
    takes the project's drive (under Wine Z:, the Linux root). What a footage item leaves out
    (size, frame rate, duration, whether a movie has sound) is read from its file when the file
    is there (FootageProbe); the document's values win. "id" (a whole number >= 0) may fix an
    item's id; layer sources name an item of the project; folders nest at most 32 levels deep. A
    document that breaks any rule is refused as a whole with the place of the fault, and the
    project stays as it was. */
class ProjectFile
{
public:
    /** Adds the document's items to the project; false, with a reason, when it is refused. */
    static bool loadText (const std::string& text, const std::string& baseDirectory, ProjectModel& project, std::string& error);
    static bool loadFile (const std::string& path, ProjectModel& project, std::string& error);
};

} // namespace glanceway_host

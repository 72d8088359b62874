#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace glanceway_host
{

/** The host's file names are UTF-8 text on both platforms; these turn them into the platform's
    own names (UTF-16 on Windows) wherever a file is opened, looked at or made, so that a project
    in a folder named "Vidéos" opens on Windows as it does on Linux. The portable part is
    HostFiles.cpp; opening a C stream and the process id are per platform (HostFiles_linux.cpp,
    HostFiles_windows.cpp). */
class HostFiles
{
public:
    static std::filesystem::path pathOf (const std::string& utf8);
    static std::string textOf (const std::filesystem::path& path);

    /** The C library's fopen for a UTF-8 name (libpng reads and writes through it). */
    static std::FILE* open (const std::string& utf8, const char* mode);
    static bool isRegularFile (const std::string& utf8);
    static bool isDirectory (const std::string& utf8);
    /** Makes the folder (not its parents); true when it is there afterwards. */
    static bool makeDirectory (const std::string& utf8, std::string& error);
    /** The folder that holds the file, as an absolute path; "" when the path names no folder. */
    static std::string absoluteFolderOf (const std::string& fileUtf8);
    /** `file` taken relative to the absolute folder `base` unless it is absolute itself, in the
        platform's own form. On Windows a name that starts with a slash but no drive takes the
        drive of `base`, as Windows resolves it: under Wine a Linux path "/tmp/a.png" in a project
        on drive Z: is Z:\tmp\a.png, which is the same Linux file. */
    static std::string resolve (const std::string& base, const std::string& file);
    /** Replaces `target` with `source` in one step (the target may exist). */
    static bool replace (const std::string& source, const std::string& target, std::string& error);
    static long processId();
};

} // namespace glanceway_host

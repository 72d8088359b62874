#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glanceway_host
{

/** The module file as the host's platform reads and opens it. On Linux it is an ELF shared
    object that carries its registration resource in the section ".pipl" (read from the file by
    ElfSectionReader) and is opened with dlopen; on Windows it is a DLL whose registration resource
    is the resource of type "PIPL", id 16000, language 1033 (read with FindResource and
    LoadResource from the file mapped as data, so none of its code runs) and which is opened with
    LoadLibraryW. One implementation per platform: ModuleFile_linux.cpp, ModuleFile_windows.cpp. */
class ModuleFile
{
public:
    struct Resource
    {
        enum class Status { found, unreadable, missing, damaged };
        Status status = Status::unreadable;
        std::vector<std::uint8_t> bytes;   // the resource's bytes when found
        std::string message;               // why not, readable

        bool ok() const { return status == Status::found; }
    };

    /** The file's absolute, resolved path; empty when there is no such file. The module is always
        named by this path, so that the file whose resource was read is the file that is opened
        (a bare name would send the platform's loader searching its library path). */
    static std::string absolutePath (const std::string& path);

    /** The registration resource, read without running any of the module. */
    static Resource readRegistrationResource (const std::string& absolutePath);

    /** Opens (loads and links) the module; null, with the platform's reason, when it cannot. */
    static void* open (const std::string& absolutePath, std::string& error);
    /** An exported function or object of an open module, or null. */
    static void* symbol (void* module, const char* name);
    static void close (void* module);
};

} // namespace glanceway_host

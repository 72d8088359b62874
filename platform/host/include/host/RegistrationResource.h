#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glanceway_host
{

/** A module's registration resource (the "PIPL" that After Effects reads before it runs a
    plug-in), parsed and checked: resource version 1, five properties from vendor "8BIM" (kind,
    name, category, version and the 64-bit entry point), each with id 0 and a data length that is
    a multiple of 4 and stays inside the resource, kind "AEgx" (a general plug-in), and an entry
    point name that is zero-terminated inside its property. Four-character codes are 32-bit
    little-endian numbers, so their bytes stand reversed in the file. */
class RegistrationResource
{
public:
    std::string   kind;          // "AEgx"
    std::string   name;          // "Glanceway"
    std::string   category;      // "General Plugin"
    std::uint32_t version = 0;   // packed: major << 19 | minor << 15 | fix << 11 | stage << 9 | build
    std::string   entryPoint;    // "EntryPointFunc"
    std::size_t   size = 0;      // bytes of the resource

    struct Result;
    static Result parse (const std::vector<std::uint8_t>& bytes);
    /** Reads the resource from the module file without loading it (see ModuleFile). */
    static Result readFromModule (const std::string& path);

    /** "1.1.0 (release, build 0)". */
    std::string versionText() const;
};

struct RegistrationResource::Result
{
    bool ok = false;
    RegistrationResource resource;
    std::string message;      // why it was refused
    bool resourceMissing = false;   // the file has none at all
};

} // namespace glanceway_host

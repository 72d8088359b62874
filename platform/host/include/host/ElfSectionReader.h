#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glanceway_host
{

/** Finds a named section in a 64-bit little-endian ELF file by reading its section headers
    directly, without loading or running the file. Every offset and size is checked against the
    file, so a truncated or damaged file gives a clear failure rather than a wild read. */
class ElfSectionReader
{
public:
    enum class Status { found, unreadable, notElf64, damaged, sectionMissing, sectionEmpty };

    struct Result
    {
        Status status = Status::unreadable;
        std::vector<std::uint8_t> bytes;   // the section's contents when found
        std::string message;

        bool ok() const { return status == Status::found; }
    };

    static Result readSection (const std::vector<std::uint8_t>& file, const std::string& sectionName);
    static Result readSectionFromFile (const std::string& path, const std::string& sectionName);

    /** The whole file, or false when it cannot be read. */
    static bool readFile (const std::string& path, std::vector<std::uint8_t>& out);

    static const char* statusName (Status s);
};

} // namespace glanceway_host

/*
 * Finds one named section in a 64-bit little-endian ELF file and returns a copy of its bytes.
 * Control runs from the ELF header to the section header table, from there to the table of section
 * names, and then through the headers until a name matches. The offsets come from the file itself,
 * so a range is checked against the file size before it is read. A failure comes back as a Result
 * with a status and a message, and statusName turns the status into words.
 */
#include <host/ElfSectionReader.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace glanceway_host
{

namespace
{
    // ELF64 layout, little-endian: the offsets of the fields we read.
    constexpr std::size_t ehdrSize = 64;
    constexpr std::size_t e_shoff = 0x28, e_shentsize = 0x3A, e_shnum = 0x3C, e_shstrndx = 0x3E;
    constexpr std::size_t shdrSize = 64;
    constexpr std::size_t sh_name = 0x00, sh_type = 0x04, sh_offset = 0x18, sh_size = 0x20;
    constexpr std::uint32_t SHT_NOBITS = 8;

    // Starts at the highest byte and shifts downwards, so the result does not depend on the byte
    // order of the machine: the bytes 40 00 read with width 2 give 0, then 0x40, which is 64.
    // There is no bounds check here; the caller must know that at + width lies within b.
    std::uint64_t rd (const std::vector<std::uint8_t>& b, std::size_t at, int width)
    {
        std::uint64_t v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | b[at + (std::size_t) i];
        return v;
    }

    // Compares size with what is left after offset instead of adding the two, since a sum of two
    // 64-bit values from the file could wrap round. With a file of 100 bytes, offset 90 and size
    // 20 fail because 20 is more than 10. An empty range at the very end fits.
    bool fits (std::uint64_t offset, std::uint64_t size, std::size_t fileSize)
    {
        return offset <= fileSize && size <= fileSize - offset;
    }

    ElfSectionReader::Result fail (ElfSectionReader::Status s, std::string message)
    {
        ElfSectionReader::Result r;
        r.status = s;
        r.message = std::move (message);
        return r;
    }
}

const char* ElfSectionReader::statusName (Status s)
{
    switch (s)
    {
        case Status::found:          return "found";
        case Status::unreadable:     return "unreadable";
        case Status::notElf64:       return "not a 64-bit ELF file";
        case Status::damaged:        return "damaged ELF file";
        case Status::sectionMissing: return "section missing";
        case Status::sectionEmpty:   return "section has no contents in the file";
    }
    return "?";
}

bool ElfSectionReader::readFile (const std::string& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return false;
    // Replaces whatever out held before. An empty file leaves it empty, which readSection then
    // reports as notElf64.
    out.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return ! in.bad();
}

ElfSectionReader::Result ElfSectionReader::readSection (const std::vector<std::uint8_t>& f, const std::string& name)
{
    // The size test must come first: it covers the memcmp and every fixed header field read below.
    if (f.size() < ehdrSize || std::memcmp (f.data(), "\x7F" "ELF", 4) != 0)
        return fail (Status::notElf64, "no ELF header");
    if (f[4] != 2 /* ELFCLASS64 */ || f[5] != 1 /* little-endian */)
        return fail (Status::notElf64, "not a 64-bit little-endian ELF file");

    const auto shoff = rd (f, e_shoff, 8);
    const auto shentsize = rd (f, e_shentsize, 2);
    const auto shnum = rd (f, e_shnum, 2);
    const auto shstrndx = rd (f, e_shstrndx, 2);

    if (shnum == 0)
        return fail (Status::sectionMissing, "the file has no section headers");
    // The header lambda steps by shdrSize, so a table with any other entry size would be read at
    // the wrong places.
    if (shentsize != shdrSize)
        return fail (Status::damaged, "unexpected section header size " + std::to_string (shentsize));
    // shnum comes from a 2-byte field and is at most 65535, so the product cannot overflow.
    if (! fits (shoff, shnum * shdrSize, f.size()))
        return fail (Status::damaged, "section headers lie beyond the end of the file (truncated?)");
    if (shstrndx >= shnum)
        return fail (Status::damaged, "section name table index out of range");

    auto header = [&] (std::uint64_t i) { return (std::size_t) (shoff + i * shdrSize); };

    const auto strHdr = header (shstrndx);
    const auto strOff = rd (f, strHdr + sh_offset, 8), strSize = rd (f, strHdr + sh_size, 8);
    if (! fits (strOff, strSize, f.size()))
        return fail (Status::damaged, "section name table lies beyond the end of the file");

    for (std::uint64_t i = 0; i < shnum; ++i)
    {
        const auto h = header (i);
        const auto nameOff = rd (f, h + sh_name, 4);
        // A header with a bad name offset is skipped rather than failing the file, so the other
        // sections can still be found. The test also keeps the subtraction for maxLen from
        // wrapping.
        if (nameOff >= strSize)
            continue;
        // The name must end with a zero inside the name table.
        const auto* start = reinterpret_cast<const char*> (f.data() + strOff + nameOff);
        const auto maxLen = (std::size_t) (strSize - nameOff);
        const auto len = strnlen (start, maxLen);
        if (len == maxLen || std::string (start, len) != name)
            continue;

        const auto type = (std::uint32_t) rd (f, h + sh_type, 4);
        const auto off = rd (f, h + sh_offset, 8), size = rd (f, h + sh_size, 8);
        // Tested before the range check, because such a section has no bytes in the file for its
        // offset and size to describe.
        if (type == SHT_NOBITS)
            return fail (Status::sectionEmpty, "section " + name + " occupies no bytes in the file");
        if (! fits (off, size, f.size()))
            return fail (Status::damaged, "section " + name + " lies beyond the end of the file (truncated?)");

        // The first header with a matching name wins. A section of size zero that is not
        // SHT_NOBITS counts as found, with empty bytes.
        Result r;
        r.status = Status::found;
        r.bytes.assign (f.begin() + (std::ptrdiff_t) off, f.begin() + (std::ptrdiff_t) (off + size));
        return r;
    }
    return fail (Status::sectionMissing, "no section named " + name);
}

ElfSectionReader::Result ElfSectionReader::readSectionFromFile (const std::string& path, const std::string& name)
{
    std::vector<std::uint8_t> file;
    if (! readFile (path, file))
        return fail (Status::unreadable, "cannot read " + path);
    return readSection (file, name);
}

} // namespace glanceway_host

/*
 * Decodes the small binary resource that tells the host which entry point a module exports, and
 * refuses whatever departs from the one accepted layout. parse() walks a 10-byte header and then
 * five properties, copying each value into the result as its key is recognised. readFromModule()
 * fetches the bytes from a module file and hands them to parse(). A refusal travels back as a
 * Result that carries a message and no decoded resource, so callers test ok first.
 */
#include <host/RegistrationResource.h>
#include <host/ModuleFile.h>


#include <cstring>
#include <map>

namespace glanceway_host
{

namespace
{
    // The caller must know that at + 3 lies inside the vector, as nothing is checked here. Each
    // byte is widened to unsigned before its shift; otherwise a top byte of 0x80 or more would
    // move into the sign bit of an int.
    std::uint32_t u32 (const std::vector<std::uint8_t>& b, std::size_t at)
    {
        return (std::uint32_t) b[at] | ((std::uint32_t) b[at + 1] << 8) | ((std::uint32_t) b[at + 2] << 16)
               | ((std::uint32_t) b[at + 3] << 24);
    }

    // A four-character code stored as a little-endian 32-bit number: "8BIM" reads M I B 8.
    std::string fourCC (const std::vector<std::uint8_t>& b, std::size_t at)
    {
        const auto v = u32 (b, at);
        std::string s;
        for (int shift = 24; shift >= 0; shift -= 8)
            s += (char) ((v >> shift) & 0xFF);
        return s;
    }

    RegistrationResource::Result refuse (std::string why)
    {
        RegistrationResource::Result r;
        r.message = std::move (why);
        return r;
    }

    // The first byte counts the characters after it and the rest is padding: with length 12 and a
    // count of 9, 10 bytes are used and 2 ignored. An empty property is turned away before b[at]
    // is read, since that byte may lie past the end.
    bool pascalText (const std::vector<std::uint8_t>& b, std::size_t at, std::size_t length, std::string& out)
    {
        if (length < 1 || b[at] + 1u > length)
            return false;
        out.assign (reinterpret_cast<const char*> (b.data() + at + 1), b[at]);
        return true;
    }
}

std::string RegistrationResource::versionText() const
{
    static const char* stages[] = { "development", "alpha", "beta", "release" };
    // The number packs 13 bits of major, 4 of minor, 4 of fix, 2 of stage and 9 of build, from the
    // top down. 597508 prints as "1.2.3 (release, build 4)". Two bits cannot index past the four
    // stage names.
    const auto major = version >> 19, minor = (version >> 15) & 0xF, fix = (version >> 11) & 0xF;
    const auto stage = (version >> 9) & 0x3, build = version & 0x1FF;
    return std::to_string (major) + "." + std::to_string (minor) + "." + std::to_string (fix)
           + " (" + stages[stage] + ", build " + std::to_string (build) + ")";
}

RegistrationResource::Result RegistrationResource::parse (const std::vector<std::uint8_t>& b)
{
    constexpr std::size_t headerSize = 10, propertyHeader = 16;
    if (b.size() < headerSize)
        return refuse ("the resource is " + std::to_string (b.size()) + " bytes, too short for its header");

    const auto resourceVersion = (unsigned) b[0] | ((unsigned) b[1] << 8);
    if (resourceVersion != 1)
        return refuse ("resource version " + std::to_string (resourceVersion) + ", expected 1");
    if (u32 (b, 2) != 0)
        return refuse ("the reserved field is not 0");
    const auto count = u32 (b, 6);
    if (count != 5)
        return refuse (std::to_string (count) + " properties, expected 5");

    RegistrationResource res;
    res.size = b.size();
    std::map<std::string, int> seen;
    std::size_t at = headerSize;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The checks below keep at within b.size(), so this subtraction cannot wrap. The first
        // property starts at byte 10 and its data at 26; a length of 4 puts the next one at 30.
        if (b.size() - at < propertyHeader)
            return refuse ("property " + std::to_string (i + 1) + " runs past the end of the resource");
        const auto vendor = fourCC (b, at), key = fourCC (b, at + 4);
        const auto id = u32 (b, at + 8), length = u32 (b, at + 12);
        const auto data = at + propertyHeader;
        if (vendor != "8BIM")
            return refuse ("property " + std::to_string (i + 1) + " has vendor \"" + vendor + "\", expected \"8BIM\"");
        if (id != 0)
            return refuse ("property \"" + key + "\" has id " + std::to_string (id) + ", expected 0");
        if (length % 4 != 0)
            return refuse ("property \"" + key + "\" has length " + std::to_string (length) + ", not a multiple of 4");
        // The length is compared with the bytes left instead of being added to data, so a huge
        // value cannot wrap round and pass.
        if (length > b.size() - data)
            return refuse ("property \"" + key + "\" runs past the end of the resource");
        if (++seen[key] > 1)
            return refuse ("property \"" + key + "\" appears twice");

        if (key == "kind")
        {
            if (length != 4)
                return refuse ("property \"kind\" has length " + std::to_string (length) + ", expected 4");
            res.kind = fourCC (b, data);
        }
        else if (key == "name" || key == "catg")
        {
            if (! pascalText (b, data, length, key == "name" ? res.name : res.category))
                return refuse ("property \"" + key + "\" holds a text longer than the property");
        }
        else if (key == "vers")
        {
            if (length != 4)
                return refuse ("property \"vers\" has length " + std::to_string (length) + ", expected 4");
            res.version = u32 (b, data);
        }
        else if (key == "8664")
        {
            const auto* text = reinterpret_cast<const char*> (b.data() + data);
            // The search stops at the property's end, so a name without a zero never reads into
            // what follows. Bytes after the first zero are padding.
            const auto len = strnlen (text, length);
            if (len == length)
                return refuse ("the entry point name of property \"8664\" is not zero-terminated");
            if (len == 0)
                return refuse ("property \"8664\" names no entry point");
            res.entryPoint.assign (text, len);
        }
        else
            return refuse ("unexpected property \"" + key + "\"");

        at = data + length;
    }

    if (at != b.size())
        return refuse ("the resource is " + std::to_string (b.size()) + " bytes but its properties end at byte "
                       + std::to_string (at));
    for (const char* k : { "kind", "name", "catg", "vers", "8664" })
        if (seen.count (k) == 0)
            return refuse (std::string ("property \"") + k + "\" is missing");
    if (res.kind != "AEgx")
        return refuse ("kind \"" + res.kind + "\" is not a general plug-in (\"AEgx\")");

    Result r;
    r.ok = true;
    r.resource = res;
    return r;
}

RegistrationResource::Result RegistrationResource::readFromModule (const std::string& path)
{
    auto found = ModuleFile::readRegistrationResource (path);
    if (! found.ok())
    {
        auto r = refuse ("no registration resource: " + found.message);
        // This lets a caller tell a module that has no resource from one whose resource could not
        // be read.
        r.resourceMissing = found.status == ModuleFile::Resource::Status::missing;
        return r;
    }
    return parse (found.bytes);
}

} // namespace glanceway_host

/*
 * Helpers shared by the host tests: a self-removing temporary directory, whole-file reading and
 * writing, test images, and access to the host's memory blocks. Failures to create a directory or
 * an image throw, so a test stops there, whereas reading a file that cannot be opened gives an
 * empty result.
 */
#include "TestSupport.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <ftw.h>

namespace host_tests
{

TempDir::TempDir()
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/glanceway-host-test-XXXXXX";
    if (::mkdtemp (pattern) == nullptr)
        throw std::runtime_error ("mkdtemp failed");
    dir = pattern;
}

// FTW_DEPTH visits the contents before their directory, which must be empty to be removed.
// FTW_PHYS keeps the walk from following symbolic links.
TempDir::~TempDir()
{
    ::nftw (dir.c_str(), [] (const char* p, const struct stat*, int, struct FTW*) { return ::remove (p); }, 16, FTW_DEPTH | FTW_PHYS);
}

std::vector<std::uint8_t> readBytes (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::vector<std::uint8_t> (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

void writeBytes (const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
}

void writeText (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string readText (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

std::size_t occurrences (const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // The search resumes one character further on, so overlapping matches count too: "aa" occurs
    // twice in "aaa".
    for (auto at = text.find (what); at != std::string::npos; at = text.find (what, at + 1))
        ++n;
    return n;
}

void writeSolidPng (const std::string& path, int width, int height, std::uint32_t argb)
{
    std::vector<std::uint8_t> pixels ((std::size_t) width * (std::size_t) height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
    {
        // Splits the colour into the byte order of PNG_FORMAT_ARGB: 0x80FF0000 gives 80, FF, 00,
        // 00, a half-transparent red.
        pixels[i] = (std::uint8_t) (argb >> 24);
        pixels[i + 1] = (std::uint8_t) (argb >> 16);
        pixels[i + 2] = (std::uint8_t) (argb >> 8);
        pixels[i + 3] = (std::uint8_t) argb;
    }
    png_image image;
    // libpng expects the structure to be cleared, with its opaque pointer null, before the version
    // is set.
    std::memset (&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32) width;
    image.height = (png_uint_32) height;
    image.format = PNG_FORMAT_ARGB;
    if (png_image_write_to_file (&image, path.c_str(), 0, pixels.data(), 0, nullptr) == 0)
        throw std::runtime_error ("cannot write " + path);
}

glanceway_host::HostOptions windowlessOptions()
{
    glanceway_host::HostOptions o;
    o.useWindows = false;
    return o;
}

std::u16string handleText (glanceway_host::StandInHost& host, AEGP_MemHandle h)
{
    auto* r = host.memory().find (h);
    if (r == nullptr)
        return u"<no such handle>";
    // The text ends at the first zero unit, so the block must hold terminated UTF-16.
    return std::u16string (reinterpret_cast<const char16_t*> (r->bytes.data()));
}

} // namespace host_tests

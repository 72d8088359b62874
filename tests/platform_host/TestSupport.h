#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <host/StandInHost.h>

namespace host_tests
{

/** A directory of its own for one test, removed with its contents at the end. */
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir (const TempDir&) = delete;
    TempDir& operator= (const TempDir&) = delete;

    const std::string& path() const { return dir; }
    std::string file (const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

std::vector<std::uint8_t> readBytes (const std::string& path);
void writeBytes (const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeText (const std::string& path, const std::string& text);
std::string readText (const std::string& path);

/** How often `what` occurs in `text`. */
std::size_t occurrences (const std::string& text, const std::string& what);

/** Writes a PNG of one colour (straight ARGB, 0xAARRGGBB). */
void writeSolidPng (const std::string& path, int width, int height, std::uint32_t argb);

/** Options for tests that need no windows. */
glanceway_host::HostOptions windowlessOptions();

/** Acquires a suite through the host's basic suite, failing the test when it is missing. */
template <typename T>
const T* acquireSuite (glanceway_host::StandInHost& host, const char* name, A_long version)
{
    const void* p = nullptr;
    if (host.basicSuite()->AcquireSuite (name, version, &p) != 0)
        return nullptr;
    return static_cast<const T*> (p);
}

/** The 16-bit UTF-16 text of a live host memory handle. */
std::u16string handleText (glanceway_host::StandInHost& host, AEGP_MemHandle h);

} // namespace host_tests

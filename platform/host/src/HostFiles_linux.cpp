/*
 * Opens files and reads the process id through POSIX, passing UTF-8 names unconverted.
 */
#include <host/HostFiles.h>

#include <unistd.h>

namespace glanceway_host
{

std::FILE* HostFiles::open (const std::string& utf8, const char* mode)
{
    return std::fopen (utf8.c_str(), mode);
}

long HostFiles::processId()
{
    return (long) ::getpid();
}

} // namespace glanceway_host

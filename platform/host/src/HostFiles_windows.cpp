/*
 * Opens files through the wide-character _wfopen, so that UTF-8 names don't depend on the code
 * page, and reads the process id.
 */
#include <host/HostFiles.h>

#include <windows.h>

namespace glanceway_host
{

std::FILE* HostFiles::open (const std::string& utf8, const char* mode)
{
    const std::wstring wideMode (mode, mode + std::char_traits<char>::length (mode));
    return _wfopen (pathOf (utf8).c_str(), wideMode.c_str());
}

long HostFiles::processId()
{
    return (long) GetCurrentProcessId();
}

} // namespace glanceway_host

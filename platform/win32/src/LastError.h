#pragma once

#include <win32/windows.h>

// The calling thread's last-error value, as kernel32 keeps it per thread. Every call of the
// library that fails sets it; GetLastError and SetLastError read and write it.
namespace LastError
{
    void set (DWORD error);
    DWORD get();
}

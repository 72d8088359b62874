#pragma once

// The Win32 calls the library makes. A Windows build includes <windows.h>; this build includes the
// Linux stand-in, which keeps the same names, numbers and behaviour.
#include <win32/windows.h>

/*
    The Win32 API of the host's own windows and message loop: Windows' own on Windows, the Win32
    stand-in (platform/win32, over X11) on Linux. The host's code calls the same names on both.
*/
#pragma once

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <win32/windows.h>
#endif

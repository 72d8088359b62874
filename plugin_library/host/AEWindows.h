#pragma once

// The Win32 calls the library makes. The Windows build includes <windows.h>; the Linux build
// includes the stand-in, which keeps the same names, numbers and behaviour.
#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX   // std::min and std::max, not the macros
 #endif
 #include <windows.h>
#else
 #include <win32/windows.h>
#endif

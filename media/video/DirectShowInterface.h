#pragma once

// COM, DirectShow and the Enhanced Video Renderer, as the video back-end calls them. A Windows
// build includes the system's headers (the VMR-7 renderer is available there too); this build's
// Linux side includes the stand-in, which keeps the same names, numbers and behaviour.
#include "AEWindows.h"

#ifdef _WIN32
 #include <dshow.h>
 #include <evr.h>
 #include <mfidl.h>

 // The Windows headers declare no class id for the Enhanced Video Renderer's DirectShow filter.
 inline constexpr CLSID CLSID_EnhancedVideoRenderer =
     { 0xFA10746C, 0x9B63, 0x4B6C, { 0xBC, 0x49, 0xFC, 0x30, 0x0E, 0xA5, 0xF2, 0x56 } };

 #define QK_DIRECTSHOW_HAS_VMR7 1
#else
 #include <directshow/dshow.h>
#endif

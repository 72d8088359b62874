#pragma once

// The host's AEGP declarations (platform/aegp), the same on both builds: over <windows.h> on
// Windows, over the stand-in's Win32 declarations on Linux.
#include "AEWindows.h"
#include <aegp/AEGP.h>

#pragma once

// The host's AEGP declarations: our own, laid out as the host's published SDK lays them out, the
// same for the Windows and the Linux build (over <windows.h> on Windows, over the stand-in's Win32
// declarations on Linux).
#include "AEWindows.h"
#include <aegp/AEGP.h>

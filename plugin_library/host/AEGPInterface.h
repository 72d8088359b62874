#pragma once

// The host's AEGP declarations: our own, laid out as the host's published SDK lays them out, the
// same for the Windows and the Linux build.
#include <aegp/AEGP.h>

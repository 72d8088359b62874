#pragma once

// The host's AEGP declarations. A Windows build takes them from the host's published SDK; this
// build takes them from the Linux stand-in, which mirrors the names and numbers the library uses.
#include <aegp/AEGP.h>

// The panel including a lower folder: allowed.
#include "Panel.h"
#include "Library.h"

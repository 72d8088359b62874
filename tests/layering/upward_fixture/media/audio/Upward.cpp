// A player that reaches up into the panel: what the checker must refuse.
#include "Library.h"
#include "../../preview_panel/Panel.h"

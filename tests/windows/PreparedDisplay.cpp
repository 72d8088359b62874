// The dialog tests' display preparation, for Windows: JUCE's windows need nothing prepared there
// (under Wine, Wine's own window management answers what a bare X server lacks).
#include "BareXServer.h"

bool prepareBareXServer()
{
    return true;
}

// The display preparation of the tests that show windows, for Windows: JUCE's windows need nothing prepared there
// (under Wine, Wine's own window management answers what a bare X server lacks).
#include "BareXServer.h"

bool prepareBareXServer()
{
    return true;
}

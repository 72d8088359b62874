// The display preparation of the tests that show windows, for Windows: JUCE's windows need nothing prepared there
// (under Wine, Wine's own window management answers what a bare X server lacks), but each test program shows
// them on a desktop of its own. The tests run side by side, and Windows hands a mouse event to the window
// under its point, as it does for a real mouse: another program's window lying over a test's window would
// take the clicks and wheel turns that the test sends.
#include "BareXServer.h"

#include <windows.h>

#include <cwchar>

namespace
{
    struct DesktopOfItsOwn
    {
        // Made before main, on the thread that runs the tests and JUCE's messages: a thread moves to
        // another desktop only while it has no windows.
        DesktopOfItsOwn()
        {
            wchar_t name[64];
            std::swprintf (name, 64, L"glanceway-tests-%lu", static_cast<unsigned long> (GetCurrentProcessId()));
            desktop = CreateDesktopW (name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
            ok = desktop != nullptr && SetThreadDesktop (desktop);
        }

        HDESK desktop = nullptr;
        bool ok = false;
    };

    const DesktopOfItsOwn desktopOfItsOwn;
}

bool prepareBareXServer()
{
    return desktopOfItsOwn.ok;
}

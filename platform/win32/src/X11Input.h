#pragma once

#include <win32/windows.h>
#include <X11/Xlib.h>

// How X11 keyboard and mouse events read as Win32 input: virtual-key codes, the character that
// TranslateMessage would make of a key press, and the MK_ flags of mouse messages.
namespace X11Input
{
    // The virtual-key code of a key press or release (from the unshifted key), 0 when none fits.
    WPARAM virtualKey (XKeyEvent&);

    // The character a key press types (WM_CHAR), 0 when it types none.
    uint32_t character (XKeyEvent&);

    // The lParam of WM_KEYDOWN/WM_KEYUP: repeat count 1, the scan code, and for a release the
    // previous-state and transition bits.
    LPARAM keyFlags (const XKeyEvent&, bool release);

    // MK_ flags for a mouse message, given X's state before the event and the button it is about
    // (0 for a move); pressing adds the button, releasing removes it.
    WPARAM mouseKeyState (unsigned int state, unsigned int button, bool press);
}

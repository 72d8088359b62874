#pragma once

#include <win32/windows.h>

// Window operations shared by the window calls and the message loop: the parts of user32 that
// both the API functions and the X event handling need.
namespace StandInWindows
{
    // Calls the window's procedure on the calling thread; 0 and ERROR_INVALID_WINDOW_HANDLE for a
    // window that does not exist.
    LRESULT send (HWND, UINT message, WPARAM, LPARAM);

    // Destroys the window as DestroyWindow does on Windows: its owned windows first, then
    // WM_DESTROY to it and its children (parents first), then WM_NCDESTROY (children first); the
    // windows leave the tables and their queued messages are dropped. When xWindowGone is set the
    // X window was destroyed by someone else (its parent of another client went away), so no X
    // request is made for it.
    void destroyTree (HWND, bool xWindowGone);

    // Shows or hides (WS_VISIBLE); returns whether the window was visible before.
    bool setVisible (HWND, bool visible);

    // Maps or unmaps the X window after a change of visibility or size: an X window cannot be
    // empty, so a window of width or height 0 stays unmapped while it is "visible".
    void syncMapping (HWND);

    // Asks the procedure whether it lets the mouse through (WM_NCHITTEST answering HTTRANSPARENT,
    // as the video window does): such a window selects no pointer events on X, so clicks go to
    // the window beneath it, its parent, as on Windows.
    void updatePointerInput (HWND);

    // The window and all its parents that the library knows are visible (IsWindowVisible).
    bool isShown (HWND);

    // The X events a window selects: pointer events only when it takes mouse input.
    long eventMask (bool pointerInput);
}

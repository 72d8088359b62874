#include "BareXServer.h"

#include <X11/Xlib.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    // Every atom JUCE looks up without creating it, as far as our windows use them: the protocols
    // and states of top-level windows, their types (normal, dialog, combo for menus and tips),
    // their decorations and the desktop's work area.
    const char* const windowManagerAtoms[] =
    {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_ALLOWED_ACTIONS",
        "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_ACTIVE_WINDOW", "_MOTIF_WM_HINTS"
    };

    bool prepare()
    {
        // Kept open for the life of the process, so that the server never resets and drops the atoms.
        Display* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        for (const char* name : windowManagerAtoms)
            XInternAtom (display, name, False);

        XSync (display, False);
        XSetErrorHandler (ignoreXError);
        return true;
    }
}

bool prepareBareXServer()
{
    static const bool prepared = prepare();
    return prepared;
}

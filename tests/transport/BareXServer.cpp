#include "TransportTestSupport.h"

#include <X11/Xlib.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

bool transport_test::prepareBareXServer()
{
    // Without a window manager the server lacks the atoms JUCE's first window properties name,
    // and Xlib's default handler would end the process on the resulting error. The connection
    // stays open for the process's life so the server keeps the atoms.
    static Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    static const char* const atoms[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
        "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS"
    };

    for (const char* name : atoms)
        XInternAtom (display, name, False);

    XSync (display, False);
    XSetErrorHandler (ignoreXError);
    return true;
}

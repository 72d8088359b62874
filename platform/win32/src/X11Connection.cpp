#include "X11Connection.h"

namespace
{
    // The error handler is process-wide and covers every connection, JUCE's too, which may be
    // opened before ours (a module can make its first window before the host makes one): install
    // it as soon as the library is loaded, not only when our own connection opens.
    const bool errorHandlerInstalled = []
    {
        XInitThreads();
        X11Connection::installErrorHandler();
        return true;
    }();
}

void X11Connection::installErrorHandler()
{
    XSetErrorHandler (handleXError);
}

X11Connection& X11Connection::get()
{
    // Deliberately never destroyed: modules unloading at process exit still unregister their
    // event sources and destroy windows after this library's statics would be gone.
    static X11Connection* instance = new X11Connection();
    return *instance;
}

Display* X11Connection::display (bool retryIfFailed)
{
    std::lock_guard<std::recursive_mutex> sl (mutex);

    if (openDisplay == nullptr && (! attempted || retryIfFailed))
        connect();

    return openDisplay;
}

bool X11Connection::connect()
{
    attempted = true;

    // Posting and window calls come from several threads; make Xlib safe for that before the
    // first connection (a no-op where libX11 already does it by itself).
    XInitThreads();

    // Xlib's default handler ends the process on any error. Without a window manager, JUCE's first
    // property calls use atoms that may not exist yet, and windows of other connections can vanish
    // under ours; errors are recorded instead. Installed again here in case someone replaced it.
    installErrorHandler();

    openDisplay = XOpenDisplay (nullptr);   // honours $DISPLAY

    if (openDisplay == nullptr)
        return false;

    // Make sure the window-manager atoms exist on the server, so that clients which only look
    // them up (JUCE asks with only_if_exists) get real atoms under a bare X server.
    const char* names[] = { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_STATE", "WM_TAKE_FOCUS",
                            "_NET_WM_NAME", "UTF8_STRING" };
    Atom atoms[6] = {};
    XInternAtoms (openDisplay, (char**) names, 6, False, atoms);
    wmProtocols    = atoms[0];
    wmDeleteWindow = atoms[1];
    wmState        = atoms[2];
    netWmName      = atoms[4];
    utf8String     = atoms[5];
    XSync (openDisplay, False);
    return true;
}

int X11Connection::handleXError (Display* d, XErrorEvent* event)
{
    auto& self = get();

    if (d == self.openDisplay)
    {
        self.lastErrorSerial = event->serial;
        self.lastErrorCode = event->error_code;
        self.hasError = true;
    }

    return 0;
}

X11Connection::ErrorTrap::ErrorTrap (Display* d)
    : display (d), firstSerial (NextRequest (d))
{
}

bool X11Connection::ErrorTrap::failed()
{
    XSync (display, False);
    auto& connection = X11Connection::get();

    if (connection.hasError && connection.lastErrorSerial >= firstSerial)
    {
        code = connection.lastErrorCode;
        return true;
    }

    return false;
}

#pragma once

#include <X11/Xlib.h>

#include <mutex>

// The library's own connection to the X server: every stand-in window is a window of this
// connection. Opened lazily on first use and kept for the life of the process (never closed:
// window procedures and JUCE may still talk about our windows while the process ends).
//
// Xlib is used from the loop thread and from whichever thread creates or moves windows, so every
// sequence of calls that must not interleave (a request and the check for its error) holds lock().
// Owned by the process; reached through X11Connection::get().
class X11Connection
{
public:
    static X11Connection& get();

    X11Connection (const X11Connection&) = delete;
    X11Connection& operator= (const X11Connection&) = delete;

    // Records X errors instead of letting Xlib end the process (done when the library loads).
    static void installErrorHandler();

    // The display, opening it on first call; null when there is no X server to talk to. A failed
    // attempt is retried only when retryIfFailed is set (window creation), not on every loop turn.
    Display* display (bool retryIfFailed = false);

    // The display if it is open already; never connects.
    Display* displayIfOpen() const noexcept     { return openDisplay; }

    std::recursive_mutex& lock() noexcept       { return mutex; }

    Atom wmProtocols = None, wmDeleteWindow = None, wmState = None, netWmName = None, utf8String = None;

    // Watches the requests made while it lives for X errors (X reports them asynchronously);
    // hold lock() around it. failed() waits for the server to have answered.
    class ErrorTrap
    {
    public:
        explicit ErrorTrap (Display*);
        bool failed();
        int errorCode() const noexcept  { return code; }

    private:
        Display* display;
        unsigned long firstSerial;
        int code = 0;
    };

private:
    X11Connection() = default;
    bool connect();
    static int handleXError (Display*, XErrorEvent*);

    Display* openDisplay = nullptr;
    bool attempted = false;
    std::recursive_mutex mutex;

    // The last error reported on our connection, read by ErrorTrap.
    unsigned long lastErrorSerial = 0;
    int lastErrorCode = 0;
    bool hasError = false;
};

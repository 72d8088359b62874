#pragma once

#include <string>

#include <win32/windows.h>

namespace glanceway_host
{

/** The host's own native windows, made through the Win32 stand-in: the container windows that
    panels live in. Without a display the stand-in makes no windows; the host then runs its panels
    without containers. */
class HostWindows
{
public:
    HostWindows() = default;
    ~HostWindows();
    HostWindows (const HostWindows&) = delete;
    HostWindows& operator= (const HostWindows&) = delete;

    /** A new visible top-level container of the given client size, or null. */
    HWND createContainer (const std::string& title, int width, int height) { return createContainer (title, 0, 0, width, height); }
    HWND createContainer (const std::string& title, int x, int y, int width, int height);
    void show (HWND w, bool visible);
    void setTitle (HWND w, const std::string& title);
    void destroy (HWND w);
    /** Resizes the container, then sends it WM_SIZING with its new window rectangle, as the
        host's frame does while the user drags a panel's edge. */
    bool resize (HWND w, int width, int height);
    /** Sends WM_PAINT to the container's procedure. */
    bool paint (HWND w);
    /** Writes what the window shows on screen (its children included) as a PNG file; false, with
        a reason, when there is no display or the window is not viewable. */
    static bool snapshot (HWND w, const std::string& pngPath, std::string& error);

    /** Whether an X display can be opened (DISPLAY names one that answers). */
    static bool displayAvailable();

    /** One turn of the stand-in's message loop, waiting at most timeoutMs. */
    static bool runLoopOnce (int timeoutMs);

private:
    bool registerClass();
    bool classRegistered = false;
    int liveContainers = 0;
};

} // namespace glanceway_host

#pragma once

#include <string>

#include <host/HostWin32.h>

namespace glanceway_host
{

/** The host's own native windows, the container windows that panels live in, and its message
    loop. On Windows they are real Win32 windows; on Linux they are made through the Win32
    stand-in, which makes no windows without a display (the host then runs its panels without
    containers). The platform's parts (reading the screen, the loop, the frame round a client
    area) are in HostWindows_linux.cpp and HostWindows_windows.cpp. */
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
    /** Writes what the window's client area shows on screen (its children included) as a PNG
        file; false, with a reason, when there is no display or the window is not viewable. */
    static bool snapshot (HWND w, const std::string& pngPath, std::string& error);

    /** Makes sure the window and its children show what their owners would draw now, where the
        platform does not see to it itself: the host calls it for its containers after every
        tick and, with `now`, before reading the screen. On Linux nothing is needed. On Windows
        JUCE 7 draws a window's pending changes on the display's vertical blanks, which it waits
        for through DXGI; Wine 8 has no vertical blank to give (IDXGIOutput::WaitForVBlank is a
        stub there), so under Wine a panel would show only what it drew when it was exposed. There
        the host asks for a repaint of the whole container on each call instead, as a vertical
        blank would come about 30 times a second (the tick rate). */
    static void keepPainted (HWND w, bool now);

#ifdef _WIN32
    /** The display's scaling as the host sees it: the system's DPI, the process's DPI awareness
        and what the system answered when the host asked to be per-monitor aware. */
    static std::string displayScaling();
#endif

    /** Whether windows can be shown: on Linux, whether DISPLAY names an X display that answers. */
    static bool displayAvailable();

    /** One turn of the message loop (posted and sent messages, the module's timers and
        windows), waiting at most timeoutMs for something to arrive. */
    static bool runLoopOnce (int timeoutMs);

private:
    bool registerClass();
    /** Turns a client size in the host's units into the size of a top-level window of the
        containers' style, in the display's pixels. */
    static void windowSizeFor (int& width, int& height);
    bool classRegistered = false;
    int liveContainers = 0;
};

} // namespace glanceway_host

#include <host/HostWindows.h>

#include <host/PngCodec.h>
#include <host/StandInHost.h>

#include "TextCodec.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace glanceway_host
{

namespace
{
    const wchar_t* const containerClass = L"GlancewayHostPanelContainer";

    LRESULT CALLBACK containerProc (HWND w, UINT message, WPARAM wp, LPARAM lp)
    {
        // The host paints nothing of its own into a container: its panel's component covers it.
        if (message == WM_PAINT)
            return 0;
        // The close button of the container's frame closes the panel's tab. The window itself
        // must stay: the panel object still holds it until the host has told the module.
        if (message == WM_CLOSE)
        {
            if (auto* host = StandInHost::current())
                host->containerCloseRequested (w);
            return 0;
        }
        return DefWindowProcW (w, message, wp, lp);
    }

    // One colour channel of a TrueColor pixel, scaled to 8 bits.
    std::uint8_t channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;
        const int shift = __builtin_ctzl (mask), bits = __builtin_popcountl (mask);
        unsigned long v = (pixel & mask) >> shift;
        if (bits > 8)
            v >>= bits - 8;
        else if (bits < 8)
            v = v * 255 / ((1ul << bits) - 1);
        return (std::uint8_t) v;
    }

}

HostWindows::~HostWindows() = default;

bool HostWindows::registerClass()
{
    if (classRegistered)
        return true;
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof (wc);
    wc.lpfnWndProc = containerProc;
    wc.lpszClassName = containerClass;
    // A host made earlier in this process may have registered the class already.
    classRegistered = RegisterClassExW (&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return classRegistered;
}

HWND HostWindows::createContainer (const std::string& title, int x, int y, int width, int height)
{
    if (! registerClass())
        return nullptr;
    const auto name = TextCodec::toWide (title);
    HWND w = CreateWindowExW (0, containerClass, name.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                              x, y, width, height, nullptr, nullptr, nullptr, nullptr);
    if (w != nullptr)
        ++liveContainers;
    return w;
}

void HostWindows::setTitle (HWND w, const std::string& title)
{
    if (w != nullptr)
        SetWindowTextW (w, TextCodec::toWide (title).c_str());
}

void HostWindows::show (HWND w, bool visible)
{
    if (w != nullptr)
        ShowWindow (w, visible ? SW_SHOWNA : SW_HIDE);
}

void HostWindows::destroy (HWND w)
{
    if (w != nullptr && DestroyWindow (w))
        --liveContainers;
}

bool HostWindows::resize (HWND w, int width, int height)
{
    if (w == nullptr)
        return false;
    // The container takes its new size first and is then told about it: a panel that reads its
    // container's client rectangle on WM_SIZING finds the size it is being given.
    if (! SetWindowPos (w, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return false;
    RECT r {};
    GetWindowRect (w, &r);
    // WMSZ_BOTTOMRIGHT: the user drags the lower right corner.
    SendMessageW (w, WM_SIZING, 8, (LPARAM) &r);
    return true;
}

bool HostWindows::paint (HWND w)
{
    if (w == nullptr)
        return false;
    SendMessageW (w, WM_PAINT, 0, 0);
    return true;
}

bool HostWindows::snapshot (HWND w, const std::string& pngPath, std::string& error)
{
    if (w == nullptr)
    {
        error = "no window";
        return false;
    }
    // A connection of the host's own: X windows are shared by the server, so the stand-in's
    // window can be read from here without disturbing its connection.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        error = "no display";
        return false;
    }
    const auto window = (Window) (uintptr_t) w;
    XSync (display, False);
    auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes {};
    XImage* image = nullptr;
    if (XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable)
        image = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);
    XSync (display, False);
    XSetErrorHandler (previous);

    bool ok = false;
    if (image == nullptr)
        error = "the window is not viewable";
    else
    {
        const auto width = (std::uint32_t) image->width, height = (std::uint32_t) image->height;
        std::vector<std::uint8_t> argb ((std::size_t) width * height * 4);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
            {
                const unsigned long p = XGetPixel (image, (int) x, (int) y);
                auto* d = argb.data() + ((std::size_t) y * width + x) * 4;
                d[0] = 0xFF;
                d[1] = channel (p, image->red_mask);
                d[2] = channel (p, image->green_mask);
                d[3] = channel (p, image->blue_mask);
            }
        ok = PngCodec::write (pngPath, width, height, argb.data(), (std::size_t) width * 4, error);
        XDestroyImage (image);
    }
    XCloseDisplay (display);
    return ok;
}

bool HostWindows::displayAvailable()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
        return false;
    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return false;
    XCloseDisplay (d);
    return true;
}

bool HostWindows::runLoopOnce (int timeoutMs)
{
    Win32StandIn_RunLoopOnce (timeoutMs);
    return true;
}

} // namespace glanceway_host

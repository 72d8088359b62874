// The Linux side of HostWindows: windows of the Win32 stand-in, which are X11 windows, so the
// screen is read back with XGetImage and the loop is the stand-in's.
#include <host/HostWindows.h>

#include <host/PngCodec.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace glanceway_host
{

namespace
{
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

void HostWindows::windowSizeFor (int&, int&)
{
    // The stand-in's windows have no frame of their own: the window is its client area.
}

void HostWindows::keepPainted (HWND, bool)
{
    // The stand-in's loop delivers a module's repaints itself.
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

/*
 * Draws the host window's picture through core X. The drawing methods paint into a pixmap on the
 * server, and show copies it to the window in one request, so the steps in between stay off
 * screen. create opens the connection and learns the window's pixel layout and a font; begin must
 * come before drawing, because it makes the pixmap. The methods share one GC, so each drawing
 * method sets its colour first.
 */
#include "HostWindowDrawing.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>

namespace glanceway_host
{

// The window's X resources, on a connection of the host's own: X windows belong to the server,
// so the stand-in's window can be drawn from here without touching the stand-in's connection.
struct HostWindowDrawing::Native
{
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    Pixmap buffer = 0;
    int bufferWidth = 0, bufferHeight = 0, depth = 24;
    unsigned long redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;

    // The connection closes last because freeing the others needs it; it is null when create could
    // not open one. The window is not destroyed, as it belongs to its creator.
    ~Native()
    {
        if (display == nullptr)
            return;
        if (font != nullptr)
            XFreeFont (display, font);
        if (buffer != 0)
            XFreePixmap (display, buffer);
        if (gc != nullptr)
            XFreeGC (display, gc);
        XCloseDisplay (display);
    }

    // Moves each 8-bit channel into its mask's place. With a red mask of 0xF800 (5 bits, shift
    // 11), 0xFF becomes 255 >> 3 = 31, then 31 << 11 = 0xF800.
    unsigned long pixel (unsigned rgb) const
    {
        auto place = [] (unsigned value, unsigned long mask) -> unsigned long
        {
            // Counting the trailing zeros of 0 is undefined, so an empty mask leaves here.
            if (mask == 0)
                return 0;
            const int shift = __builtin_ctzl (mask), bits = __builtin_popcountl (mask);
            const unsigned long v = bits >= 8 ? (unsigned long) value << (bits - 8) : value >> (8 - bits);
            return (v << shift) & mask;
        };
        return place ((rgb >> 16) & 0xFF, redMask) | place ((rgb >> 8) & 0xFF, greenMask) | place (rgb & 0xFF, blueMask);
    }

    void colour (unsigned rgb) { XSetForeground (display, gc, pixel (rgb)); }
};

std::unique_ptr<HostWindowDrawing> HostWindowDrawing::create (HWND window, std::string& error)
{
    auto n = std::make_unique<Native>();
    n->display = XOpenDisplay (nullptr);
    if (n->display == nullptr)
    {
        error = "no X display to open the host window on";
        return nullptr;
    }
    n->window = (Window) (uintptr_t) window;
    XWindowAttributes attributes {};
    // The pixmap takes the window's depth, since XCopyArea needs equal depths.
    if (XGetWindowAttributes (n->display, n->window, &attributes) != 0 && attributes.visual != nullptr)
    {
        n->depth = attributes.depth;
        n->redMask = attributes.visual->red_mask;
        n->greenMask = attributes.visual->green_mask;
        n->blueMask = attributes.visual->blue_mask;
    }
    n->gc = XCreateGC (n->display, n->window, 0, nullptr);
    n->font = XLoadQueryFont (n->display, "fixed");
    if (n->font == nullptr)
        n->font = XLoadQueryFont (n->display, "6x13");
    // Without either font the GC keeps its default, and text centres with assumed metrics.
    if (n->font != nullptr)
        XSetFont (n->display, n->gc, n->font->fid);
    return std::unique_ptr<HostWindowDrawing> (new HostWindowDrawing (std::move (n)));
}

HostWindowDrawing::HostWindowDrawing (std::unique_ptr<Native> n) : native (std::move (n)) {}
HostWindowDrawing::~HostWindowDrawing() = default;

void HostWindowDrawing::begin (int width, int height)
{
    auto& d = *native;
    // An unchanged size keeps the pixmap and the previous picture in it.
    if (d.buffer == 0 || d.bufferWidth != width || d.bufferHeight != height)
    {
        if (d.buffer != 0)
            XFreePixmap (d.display, d.buffer);
        d.buffer = XCreatePixmap (d.display, d.window, (unsigned) width, (unsigned) height, (unsigned) d.depth);
        d.bufferWidth = width;
        d.bufferHeight = height;
    }
}

void HostWindowDrawing::fill (int x, int y, int w, int h, unsigned rgb)
{
    native->colour (rgb);
    // Clamped before the cast, which would turn -1 into a huge unsigned width.
    XFillRectangle (native->display, native->buffer, native->gc, x, y, (unsigned) std::max (w, 0), (unsigned) std::max (h, 0));
}

void HostWindowDrawing::frame (int x, int y, int w, int h, unsigned rgb)
{
    native->colour (rgb);
    // XDrawRectangle covers one pixel more than its size each way: w = 10 at x = 0 passes 9 and
    // touches columns 0 to 9.
    XDrawRectangle (native->display, native->buffer, native->gc, x, y, (unsigned) std::max (w - 1, 0), (unsigned) std::max (h - 1, 0));
}

void HostWindowDrawing::line (int x0, int y0, int x1, int y1, unsigned rgb)
{
    native->colour (rgb);
    XDrawLine (native->display, native->buffer, native->gc, x0, y0, x1, y1);
}

void HostWindowDrawing::disc (int x, int y, int size, unsigned rgb)
{
    native->colour (rgb);
    // X counts angles in 64ths of a degree.
    XFillArc (native->display, native->buffer, native->gc, x, y, (unsigned) size, (unsigned) size, 0, 360 * 64);
}

void HostWindowDrawing::text (int x, int rowTop, int rowHeight, const std::string& utf8, unsigned rgb)
{
    const auto s = latin1 (utf8);
    native->colour (rgb);
    const int ascent = native->font != nullptr ? native->font->ascent : 10;
    const int descent = native->font != nullptr ? native->font->descent : 2;
    // XDrawString takes the baseline, not the top. Top 20, height 20, ascent 11 and descent 2 give
    // 20 + 3 + 11 = 34.
    const int baseline = rowTop + (rowHeight - (ascent + descent)) / 2 + ascent;
    XDrawString (native->display, native->buffer, native->gc, x, baseline, s.data(), (int) s.size());
}

void HostWindowDrawing::show()
{
    auto& d = *native;
    XCopyArea (d.display, d.buffer, d.window, d.gc, 0, 0, (unsigned) d.bufferWidth, (unsigned) d.bufferHeight, 0, 0);
    // Xlib queues requests on the client side; the flush sends them without waiting for a later
    // call.
    XFlush (d.display);
}

} // namespace glanceway_host

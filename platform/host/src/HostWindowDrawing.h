#pragma once

#include <memory>
#include <string>

#include <host/HostWin32.h>

namespace glanceway_host
{

/** UTF-8 text as the host window's fixed-width font draws it: Latin-1, other characters as '?'.
    The window's layout counts these characters. */
std::string latin1 (const std::string& utf8);

/** What the interactive host window draws with, on its platform: a buffer of the window's size
    that is filled, framed, lined and lettered in a fixed-width font of 6-pixel characters, then
    shown in the window. On Linux core X drawing on a connection of the host's own
    (HostWindowDrawing_linux.cpp), on Windows GDI (HostWindowDrawing_windows.cpp). Colours are
    0xRRGGBB. */
class HostWindowDrawing
{
public:
    /** Null, with a reason, when the window cannot be drawn into. */
    static std::unique_ptr<HostWindowDrawing> create (HWND window, std::string& error);
    ~HostWindowDrawing();
    HostWindowDrawing (const HostWindowDrawing&) = delete;
    HostWindowDrawing& operator= (const HostWindowDrawing&) = delete;

    /** Starts a picture of the window's current size. */
    void begin (int width, int height);
    void fill (int x, int y, int w, int h, unsigned rgb);
    void frame (int x, int y, int w, int h, unsigned rgb);
    void line (int x0, int y0, int x1, int y1, unsigned rgb);
    /** A filled circle in the square of the given corner and size. */
    void disc (int x, int y, int size, unsigned rgb);
    /** Text in a row of the given top and height, vertically centred. */
    void text (int x, int rowTop, int rowHeight, const std::string& utf8, unsigned rgb);
    /** Puts the picture into the window. */
    void show();

private:
    struct Native;
    explicit HostWindowDrawing (std::unique_ptr<Native>);
    std::unique_ptr<Native> native;
};

} // namespace glanceway_host

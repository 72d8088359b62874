/*
 * Draws the host window's picture through GDI. The drawing methods paint into a bitmap selected
 * into a memory device context, and show copies it to the window with one BitBlt. begin must come
 * before drawing, because a new memory context holds only a one-pixel bitmap. Pens and brushes
 * live for a single call, while the font and the transparent text mode set in create stay with the
 * context.
 */
#include "HostWindowDrawing.h"

#include <algorithm>

namespace glanceway_host
{

// A memory device context with a bitmap of the window's size, and a fixed-width font whose
// characters are 6 pixels wide, as the window's layout counts them.
struct HostWindowDrawing::Native
{
    HWND window = nullptr;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    // What the context held before the first selection of a bitmap and a font; null means there is
    // nothing to put back.
    HGDIOBJ originalBitmap = nullptr, originalFont = nullptr;
    HFONT font = nullptr;
    int width = 0, height = 0, ascent = 10, descent = 2;

    // GDI does not delete a bitmap that is still selected into a context, so the originals go back
    // in first and the host's own objects are deleted last.
    ~Native()
    {
        if (memory != nullptr)
        {
            if (originalBitmap != nullptr)
                SelectObject (memory, originalBitmap);
            if (originalFont != nullptr)
                SelectObject (memory, originalFont);
            DeleteDC (memory);
        }
        if (bitmap != nullptr)
            DeleteObject (bitmap);
        if (font != nullptr)
            DeleteObject (font);
    }

    // A COLORREF keeps red in the low byte, so 0x112233 becomes 0x332211.
    static COLORREF colour (unsigned rgb) { return RGB ((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
};

std::unique_ptr<HostWindowDrawing> HostWindowDrawing::create (HWND window, std::string& error)
{
    auto n = std::make_unique<Native>();
    n->window = window;
    // The window's context serves only as the model for the memory context and can be released at
    // once.
    HDC screen = GetDC (window);
    n->memory = screen != nullptr ? CreateCompatibleDC (screen) : nullptr;
    if (screen != nullptr)
        ReleaseDC (window, screen);
    if (n->memory == nullptr)
    {
        error = "the host window cannot be drawn into";
        return nullptr;
    }
    n->font = CreateFontW (13, 6, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           NONANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, nullptr);
    if (n->font != nullptr)
        n->originalFont = SelectObject (n->memory, n->font);
    // Read after the font is selected, because the font mapper may choose one whose height differs
    // from the 13 requested.
    TEXTMETRICW metrics {};
    if (GetTextMetricsW (n->memory, &metrics))
    {
        n->ascent = (int) metrics.tmAscent;
        n->descent = (int) metrics.tmDescent;
    }
    // Otherwise TextOutW would paint a background-coloured box behind the letters.
    SetBkMode (n->memory, TRANSPARENT);
    return std::unique_ptr<HostWindowDrawing> (new HostWindowDrawing (std::move (n)));
}

HostWindowDrawing::HostWindowDrawing (std::unique_ptr<Native> n) : native (std::move (n)) {}
HostWindowDrawing::~HostWindowDrawing() = default;

void HostWindowDrawing::begin (int width, int height)
{
    auto& d = *native;
    if (d.bitmap != nullptr && d.width == width && d.height == height)
        return;
    HDC screen = GetDC (d.window);
    // Made from the window's context: a new memory context holds a monochrome bitmap, and one
    // compatible with it would be monochrome too. Sizes below 1 are raised to 1.
    HBITMAP made = CreateCompatibleBitmap (screen, std::max (width, 1), std::max (height, 1));
    ReleaseDC (d.window, screen);
    // On failure the old bitmap and its recorded size stay, so the next begin with the new size
    // tries again.
    if (made == nullptr)
        return;
    HGDIOBJ previous = SelectObject (d.memory, made);
    // Only the first selection returns the context's own bitmap; later ones return the host's
    // previous bitmap, which is free to delete once replaced.
    if (d.originalBitmap == nullptr)
        d.originalBitmap = previous;
    if (d.bitmap != nullptr)
        DeleteObject (d.bitmap);
    d.bitmap = made;
    d.width = width;
    d.height = height;
}

void HostWindowDrawing::fill (int x, int y, int w, int h, unsigned rgb)
{
    // FillRect leaves out the right and bottom edges: x = 5, w = 3 paints columns 5, 6 and 7.
    const RECT r { x, y, x + std::max (w, 0), y + std::max (h, 0) };
    HBRUSH brush = CreateSolidBrush (Native::colour (rgb));
    FillRect (native->memory, &r, brush);
    DeleteObject (brush);
}

void HostWindowDrawing::frame (int x, int y, int w, int h, unsigned rgb)
{
    const RECT r { x, y, x + std::max (w, 0), y + std::max (h, 0) };
    HBRUSH brush = CreateSolidBrush (Native::colour (rgb));
    // FrameRect draws its one-pixel border inside the rectangle, so the full size is passed.
    FrameRect (native->memory, &r, brush);
    DeleteObject (brush);
}

void HostWindowDrawing::line (int x0, int y0, int x1, int y1, unsigned rgb)
{
    HPEN pen = CreatePen (PS_SOLID, 1, Native::colour (rgb));
    HGDIOBJ previous = SelectObject (native->memory, pen);
    MoveToEx (native->memory, x0, y0, nullptr);
    LineTo (native->memory, x1, y1);
    // LineTo leaves out the last point; X draws it.
    SetPixel (native->memory, x1, y1, Native::colour (rgb));
    // The pen must leave the context before it is deleted.
    SelectObject (native->memory, previous);
    DeleteObject (pen);
}

void HostWindowDrawing::disc (int x, int y, int size, unsigned rgb)
{
    HBRUSH brush = CreateSolidBrush (Native::colour (rgb));
    // Ellipse outlines with the current pen, so a pen of the fill's colour keeps a differently
    // coloured ring from showing.
    HPEN pen = CreatePen (PS_SOLID, 1, Native::colour (rgb));
    HGDIOBJ previousBrush = SelectObject (native->memory, brush);
    HGDIOBJ previousPen = SelectObject (native->memory, pen);
    Ellipse (native->memory, x, y, x + size, y + size);
    SelectObject (native->memory, previousPen);
    SelectObject (native->memory, previousBrush);
    DeleteObject (pen);
    DeleteObject (brush);
}

void HostWindowDrawing::text (int x, int rowTop, int rowHeight, const std::string& utf8, unsigned rgb)
{
    const auto s = latin1 (utf8);
    // Latin-1 bytes are the first 256 code points.
    std::wstring wide;
    // Read as unsigned, so that 0xE9 widens to 0x00E9 and is not sign-extended.
    for (unsigned char c : s)
        wide += (wchar_t) c;
    SetTextColor (native->memory, Native::colour (rgb));
    // TextOutW takes the top of the character cell by default, so no ascent is added: height 20
    // with a 13-pixel font starts 3 below rowTop.
    const int top = rowTop + (rowHeight - (native->ascent + native->descent)) / 2;
    TextOutW (native->memory, x, top, wide.c_str(), (int) wide.size());
}

void HostWindowDrawing::show()
{
    auto& d = *native;
    HDC target = GetDC (d.window);
    if (target == nullptr)
        return;
    BitBlt (target, 0, 0, d.width, d.height, d.memory, 0, 0, SRCCOPY);
    ReleaseDC (d.window, target);
}

} // namespace glanceway_host

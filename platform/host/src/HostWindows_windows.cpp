// The Windows side of HostWindows: real Win32 windows; the screen is read back through the
// desktop's device context, and the loop is the thread's own message queue.
#include <host/HostWindows.h>

#include <host/PngCodec.h>

#include <cstdint>
#include <vector>

namespace glanceway_host
{

namespace
{
    // A turn of the loop handles what is queued, but never for ever: a module that posts as fast
    // as it handles (timers, repaints) must not keep the host from its next tick.
    constexpr int maxMessagesPerTurn = 500;

    bool runningUnderWine()
    {
        static const bool wine = GetProcAddress (GetModuleHandleW (L"ntdll.dll"), "wine_get_version") != nullptr;
        return wine;
    }

    // The DPI calls of Windows 10 (1607 and later), looked up, so that the host still starts on
    // a system without them.
    using DpiContext = HANDLE;
    const DpiContext perMonitorAwareV2 = (DpiContext) (LONG_PTR) -4;
    const DpiContext perMonitorAware = (DpiContext) (LONG_PTR) -3;

    template <typename Function>
    Function user32Function (const char* name)
    {
        return reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"user32.dll"), name)));
    }

    /** The host is per-monitor (v2) DPI aware, as After Effects is: its manifest says so, and
        before the first window is made it asks for it once more (which a system that honoured
        the manifest refuses, as the awareness is set already). What the system answered is kept
        for the host's report. */
    struct DpiAwareness
    {
        DpiAwareness()
        {
            if (auto set = user32Function<BOOL (WINAPI*) (DpiContext)> ("SetProcessDpiAwarenessContext"))
            {
                SetLastError (0);
                v2Answer = set (perMonitorAwareV2) ? 1 : 0;
                v2Error = GetLastError();
                // ERROR_INVALID_PARAMETER: a system that knows only the first per-monitor awareness.
                if (v2Answer == 0 && v2Error == ERROR_INVALID_PARAMETER)
                {
                    SetLastError (0);
                    v1Answer = set (perMonitorAware) ? 1 : 0;
                    v1Error = GetLastError();
                }
            }
        }

        int v2Answer = -1, v1Answer = -1;   // -1: not asked
        DWORD v2Error = 0, v1Error = 0;
    };

    const DpiAwareness dpiAwareness;

    /** The system's DPI as this process is told it: 96 at 100%, 144 at 150%. */
    UINT systemDpi()
    {
        if (auto get = user32Function<UINT (WINAPI*)()> ("GetDpiForSystem"))
            if (const UINT dpi = get(); dpi > 0)
                return dpi;
        HDC screen = GetDC (nullptr);
        const int dpi = screen != nullptr ? GetDeviceCaps (screen, LOGPIXELSX) : 96;
        if (screen != nullptr)
            ReleaseDC (nullptr, screen);
        return dpi > 0 ? (UINT) dpi : 96u;
    }
}

std::string HostWindows::displayScaling()
{
    const UINT dpi = systemDpi();
    std::string text = std::to_string (dpi) + " dpi (" + std::to_string (MulDiv (100, (int) dpi, 96)) + "%)";

    const char* awareness = "awareness unknown";
    auto threadContext = user32Function<DpiContext (WINAPI*)()> ("GetThreadDpiAwarenessContext");
    auto awarenessOf = user32Function<int (WINAPI*) (DpiContext)> ("GetAwarenessFromDpiAwarenessContext");
    auto same = user32Function<BOOL (WINAPI*) (DpiContext, DpiContext)> ("AreDpiAwarenessContextsEqual");
    if (threadContext != nullptr && awarenessOf != nullptr)
    {
        const auto context = threadContext();
        switch (awarenessOf (context))
        {
            case 0: awareness = "DPI unaware"; break;
            case 1: awareness = "system DPI aware"; break;
            case 2: awareness = same != nullptr && same (context, perMonitorAwareV2) ? "per-monitor DPI aware (v2)"
                                                                                   : "per-monitor DPI aware"; break;
            default: break;
        }
    }
    text += ", ";
    text += awareness;

    auto answer = [] (int result, DWORD error)
    {
        return result < 0 ? std::string ("not asked")
                          : result != 0 ? std::string ("TRUE")
                                        : "FALSE (error " + std::to_string (error) + ")";
    };
    text += "; SetProcessDpiAwarenessContext: per-monitor v2 " + answer (dpiAwareness.v2Answer, dpiAwareness.v2Error);
    if (dpiAwareness.v1Answer >= 0)
        text += ", per-monitor " + answer (dpiAwareness.v1Answer, dpiAwareness.v1Error);
    return text;
}

void HostWindows::windowSizeFor (int& width, int& height)
{
    // The host's sizes (the project's, the script's, --resize) are in its own units, which the
    // display's scaling makes physical pixels, as a DPI-aware host's layout grows at 150%.
    const int dpi = (int) systemDpi();
    width = MulDiv (width, dpi, 96);
    height = MulDiv (height, dpi, 96);

    RECT r { 0, 0, width, height };
    if (AdjustWindowRectEx (&r, WS_OVERLAPPEDWINDOW, FALSE, 0))
    {
        width = (int) (r.right - r.left);
        height = (int) (r.bottom - r.top);
    }
}

void HostWindows::keepPainted (HWND w, bool now)
{
    if (w != nullptr && runningUnderWine())
        RedrawWindow (w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | (now ? RDW_UPDATENOW : 0u));
}

bool HostWindows::snapshot (HWND w, const std::string& pngPath, std::string& error)
{
    if (w == nullptr)
    {
        error = "no window";
        return false;
    }
    if (! IsWindowVisible (w))
    {
        error = "the window is not viewable";
        return false;
    }
    RECT client {};
    POINT origin { 0, 0 };
    if (! GetClientRect (w, &client) || ! ClientToScreen (w, &origin) || client.right <= 0 || client.bottom <= 0)
    {
        error = "the window has no client area on screen";
        return false;
    }
    const int width = (int) client.right, height = (int) client.bottom;

    // What the screen shows there, the panel's child windows included: a copy of the desktop's
    // pixels into a top-down 32-bit DIB.
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC (nullptr);
    HDC memory = screen != nullptr ? CreateCompatibleDC (screen) : nullptr;
    void* bits = nullptr;
    HBITMAP bitmap = memory != nullptr ? CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool copied = false;
    if (bitmap != nullptr)
    {
        HGDIOBJ previous = SelectObject (memory, bitmap);
        copied = BitBlt (memory, 0, 0, width, height, screen, (int) origin.x, (int) origin.y, SRCCOPY | CAPTUREBLT) != 0;
        GdiFlush();
        SelectObject (memory, previous);
    }

    bool ok = false;
    if (! copied)
        error = "the screen could not be read";
    else
    {
        // The DIB holds B, G, R and an unused byte per pixel.
        std::vector<std::uint8_t> argb ((std::size_t) width * (std::size_t) height * 4);
        const auto* source = static_cast<const std::uint8_t*> (bits);
        for (std::size_t i = 0; i < argb.size(); i += 4)
        {
            argb[i] = 0xFF;
            argb[i + 1] = source[i + 2];
            argb[i + 2] = source[i + 1];
            argb[i + 3] = source[i];
        }
        ok = PngCodec::write (pngPath, (std::uint32_t) width, (std::uint32_t) height, argb.data(), (std::size_t) width * 4, error);
    }
    if (bitmap != nullptr)
        DeleteObject (bitmap);
    if (memory != nullptr)
        DeleteDC (memory);
    if (screen != nullptr)
        ReleaseDC (nullptr, screen);
    return ok;
}

bool HostWindows::displayAvailable()
{
    // Windows always has a desktop to show windows on.
    return GetDesktopWindow() != nullptr;
}

bool HostWindows::runLoopOnce (int timeoutMs)
{
    MSG message;
    if (timeoutMs > 0 && ! PeekMessageW (&message, nullptr, 0, 0, PM_NOREMOVE))
        MsgWaitForMultipleObjectsEx (0, nullptr, (DWORD) timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    for (int i = 0; i < maxMessagesPerTurn && PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        // The host never posts WM_QUIT; one that a module posts is not the host's to act on.
        if (message.message == WM_QUIT)
            continue;
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
    return true;
}

} // namespace glanceway_host

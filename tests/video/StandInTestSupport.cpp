#include "StandInTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace VideoTest
{
    std::string fixture (const std::string& name)        { return std::string (GLANCEWAY_VIDEO_FIXTURES) + "/" + name; }
    std::string demuxFolder (const std::string& variant) { return std::string (GLANCEWAY_DEMUX_FIXTURES) + "/" + variant; }

    std::string nameOf (const std::string& text)
    {
        std::string out;
        // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte may
        // be. "notes.mp4" becomes "notes_mp4".
        for (char c : text)
            out += std::isalnum ((unsigned char) c) ? c : '_';
        return out;
    }

    std::wstring wideFixture (const std::string& name)
    {
        const auto path = fixture (name);
        return std::wstring (path.begin(), path.end());   // the fixture paths are ASCII
    }

    // The thread starts in the initialiser list, which works because the header declares it after
    // the lock, the condition variable and the flag. Were it declared before them, it could use
    // them before they exist.
    Watchdog::Watchdog (int seconds, std::string what)
        : thread ([this, seconds, what = std::move (what)]
          {
              std::unique_lock<std::mutex> l (lock);
              if (! finished.wait_for (l, std::chrono::seconds (seconds), [this] { return done; }))
              {
                  std::fprintf (stderr, "Still blocked after %d s: %s\n", seconds, what.c_str());
                  std::fflush (stderr);
                  std::abort();
              }
          })
    {
    }

    Watchdog::~Watchdog()
    {
        {
            // The flag changes under the lock so that the thread cannot miss it between its test
            // and its wait. The join then keeps the members alive until the thread has left them.
            std::lock_guard<std::mutex> g (lock);
            done = true;
        }
        finished.notify_all();
        thread.join();
    }

    bool runLoopUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Win32StandIn_RunLoopOnce (5);
        }
        return true;
    }

    void runLoopFor (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
            Win32StandIn_RunLoopOnce (5);
    }

    //==============================================================================
    namespace
    {
        std::map<UINT, int> counts;
        std::map<UINT, LPARAM> params;

        LRESULT CALLBACK countingProc (HWND h, UINT m, WPARAM w, LPARAM l)
        {
            ++counts[m];
            params[m] = l;
            return DefWindowProcW (h, m, w, l);
        }

        const wchar_t* plainClassName()
        {
            // A function-local static runs its initialiser once, so the class is registered a
            // single time however many windows are made.
            static const wchar_t* name = []
            {
                WNDCLASSEXW wc {};
                wc.cbSize = sizeof (wc);
                wc.lpfnWndProc = countingProc;
                wc.hInstance = GetModuleHandleW (nullptr);
                wc.lpszClassName = L"GlancewayVideoTestWindow";
                RegisterClassExW (&wc);
                return L"GlancewayVideoTestWindow";
            }();
            return name;
        }
    }

    PlainWindow::PlainWindow (int width, int height, int x, int y)
    {
        hwnd = CreateWindowExW (0, plainClassName(), L"video test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                x, y, width, height, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
    }

    PlainWindow::~PlainWindow()
    {
        if (hwnd != nullptr)
            DestroyWindow (hwnd);
    }

    int PlainWindow::count (UINT message)          { return counts[message]; }
    LPARAM PlainWindow::lastParam (UINT message)   { return params[message]; }
    void PlainWindow::resetCounts()                { counts.clear(); params.clear(); }

    //==============================================================================
    static Display* ownDisplay()
    {
        static Display* display = XOpenDisplay (nullptr);
        return display;
    }

    void raise (HWND window)
    {
        if (auto* display = ownDisplay())
        {
            XRaiseWindow (display, (Window) (uintptr_t) window);
            XSync (display, False);
        }
    }

    int64_t pixelAt (HWND window, int x, int y)
    {
        Display* display = ownDisplay();
        if (display == nullptr)
            return -1;

        // Xlib's default handler ends the program on an error, and XGetImage fails for a window
        // that is gone or a point outside it. The second XSync brings in the errors before the old
        // handler returns.
        auto oldHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        XSync (display, False);
        XImage* image = XGetImage (display, (Window) (uintptr_t) window, x, y, 1, 1, AllPlanes, ZPixmap);
        XSync (display, False);
        XSetErrorHandler (oldHandler);

        if (image == nullptr)
            return -1;
        // The mask leaves 24 bits, so a real pixel cannot be negative and be taken for -1.
        const auto pixel = (int64_t) (XGetPixel (image, 0, 0) & 0xFFFFFF);
        XDestroyImage (image);
        return pixel;
    }

    int lumaOf (int64_t rgb)
    {
        // Black gives 16 and white 16 + 219 = 235.
        const double r = (double) ((rgb >> 16) & 0xFF), g = (double) ((rgb >> 8) & 0xFF), b = (double) (rgb & 0xFF);
        // Studio-range BT.601, as the decoder's YUV came from.
        return (int) std::lround (16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0);
    }

    int frameNumberShown (HWND window)
    {
        const auto p = DirectShowStandIn::presentation (window);
        if (! p.drawn)
            return -1;
        // A luma of 84 gives (84 - 16) / 4 = 17. One luma step of error shifts this by 0.25, which
        // the rounding removes.
        return (int) std::lround ((lumaOf (p.centrePixel) - 16) / 4.0);
    }
}

/*
 * Gives the tests a real top-level window with a JUCE component inside, ways to dispatch messages
 * while they wait, and readings of what windows show and where they lie. PanelHost uses the loop
 * helpers in its own constructor, so it belongs on the thread that runs JUCE's message loop.
 */
#include "WindowsTestSupport.h"
#include "MessageLoopSupport.h"

namespace WindowsTest
{
    juce::File fixture (const char* name)
    {
        return juce::File (GLANCEWAY_WINDOWS_FIXTURES).getChildFile (name);
    }

    bool runLoopUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        return testloop::dispatchUntil (condition, timeoutMs);
    }

    void runLoopFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    namespace
    {
        const wchar_t* hostWindowClass()
        {
            // The initialiser of a local static runs once, so the class is registered for the
            // first host and reused by later ones.
            static const wchar_t* name = []
            {
                WNDCLASSEXW wc {};
                wc.cbSize = sizeof (wc);
                wc.lpfnWndProc = DefWindowProcW;
                wc.hInstance = GetModuleHandleW (nullptr);
                wc.hbrBackground = (HBRUSH) GetStockObject (BLACK_BRUSH);
                wc.lpszClassName = L"GlancewayTestHostWindow";
                RegisterClassExW (&wc);
                return wc.lpszClassName;
            }();
            return name;
        }
    }

    PanelHost::PanelHost (int width, int height)
    {
        RECT frame { 0, 0, width, height };
        // Width and height mean the client area. AdjustWindowRect grows the rectangle outwards and
        // can make left and top negative, so the outer size is taken as differences.
        AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
        window = CreateWindowExW (0, hostWindowClass(), L"Glanceway test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  40, 40, frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
        root.setOpaque (true);
        root.setBounds (0, 0, width, height);
        root.addToDesktop (0, (void*) window);
        root.setVisible (true);
        runLoopUntil ([this] { return root.isShowing() && root.getPeer() != nullptr; });
        runLoopFor (20);
    }

    PanelHost::~PanelHost()
    {
        // The component's native window is a child of this one: it must go first, or DestroyWindow
        // would destroy it while JUCE still uses it.
        root.removeFromDesktop();
        DestroyWindow (window);
    }

    int pixelAt (HWND window, int x, int y)
    {
        HDC dc = GetDC (window);
        if (dc == nullptr)
            return -1;
        const COLORREF c = GetPixel (dc, x, y);
        ReleaseDC (window, dc);
        if (c == CLR_INVALID)
            return -1;
        // A COLORREF keeps red in its low byte, so pure red arrives as 0x0000ff and leaves as
        // 0xff0000.
        return (int) ((GetRValue (c) << 16) | (GetGValue (c) << 8) | GetBValue (c));
    }

    juce::Rectangle<int> rectangleIn (HWND window, HWND reference)
    {
        RECT r {};
        GetWindowRect (window, &r);
        MapWindowPoints (HWND_DESKTOP, reference, (POINT*) &r, 2);
        return { r.left, r.top, r.right - r.left, r.bottom - r.top };
    }
}

/*
 * Hosts a JUCE component inside a native window and reads back, through X, what became of it.
 * attach() parents root to the current window and runs the message loop until the server reports a
 * size for the peer; the constructor and moveToNewHostWindow() both end there. Root leaves the
 * desktop before its host window is destroyed.
 */
#include "VideoTestSupport.h"

#include <X11/Xlib.h>

namespace VideoTest
{
    PanelHost::PanelHost (int width, int height) : window (std::make_unique<PlainWindow> (width, height))
    {
        root.setOpaque (true);
        root.setBounds (0, 0, width, height);
        attach();
    }

    PanelHost::~PanelHost()
    {
        root.removeFromDesktop();
        window.reset();
    }

    void PanelHost::attach()
    {
        root.addToDesktop (0, (void*) window->hwnd);
        root.setVisible (true);
        // JUCE makes its window over a connection of its own: wait until the server knows it,
        // or a child window made over another connection may find no parent.
        runLoopUntil ([this] { return root.isShowing() && root.getPeer() != nullptr
                                        && windowGeometry ((HWND) root.getPeer()->getNativeHandle()).getWidth() > 0; });
        runLoopFor (20);
    }

    void PanelHost::detach()
    {
        root.removeFromDesktop();
        runLoopFor (20);
    }

    void PanelHost::moveToNewHostWindow()
    {
        auto next = std::make_unique<PlainWindow> (root.getWidth(), root.getHeight());
        root.removeFromDesktop();
        // The assignment destroys the old host window, so root has to be off the desktop by now.
        window = std::move (next);
        attach();
    }

    juce::Rectangle<int> windowGeometry (HWND window)
    {
        static Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return {};
        Window rootWindow;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        // X's default handler ends the process on a bad window id. With errors ignored, the query
        // fails and gives an empty rectangle. The handler is process-wide, so the old one returns
        // after XSync has collected late errors.
        auto old = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        const Status ok = XGetGeometry (display, (Window) (uintptr_t) window, &rootWindow, &x, &y, &w, &h, &border, &depth);
        XSync (display, False);
        XSetErrorHandler (old);
        return ok ? juce::Rectangle<int> (x, y, (int) w, (int) h) : juce::Rectangle<int>();
    }

    juce::Colour snapshotPixel (juce::Component& c, int x, int y)
    {
        auto image = c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
        return image.getPixelAt (x, y);
    }

    bool isWindowAlive (HWND window)
    {
        return window != nullptr && IsWindow (window);
    }
}

#pragma once

// Helpers for the tests that run the product code under Wine: a host window of real Win32 with
// the panel's JUCE component inside it (as the host's panel container holds it), JUCE's message
// loop, which on Windows is the thread's own Win32 message loop, and reading back what a window
// shows.
#include "AEWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace WindowsTest
{
    /** A fixture file of the test setup (GLANCEWAY_WINDOWS_FIXTURES). */
    juce::File fixture (const char* name);

    /** Runs the message loop until the condition holds; false when it did not in time. */
    bool runLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000);
    void runLoopFor (int milliseconds);

    /** A visible top-level Win32 window of a class of its own, holding a JUCE component on the
        desktop as its child: the panel in the host's container window. */
    class PanelHost
    {
    public:
        PanelHost (int width = 640, int height = 480);
        ~PanelHost();

        HWND window = nullptr;
        juce::Component root;

        JUCE_DECLARE_NON_COPYABLE (PanelHost)
    };

    /** The pixel at (x, y) of a window's client area as the window shows it (0xRRGGBB), read
        through the window's own device context, so windows of other processes on the same
        display cannot cover it; -1 when it cannot be read. */
    int pixelAt (HWND window, int x, int y);

    /** The window's rectangle in the client coordinates of another window. */
    juce::Rectangle<int> rectangleIn (HWND window, HWND reference);
}

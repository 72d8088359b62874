#pragma once

#include "StandInTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The panel's arrangement for the product's video classes: a stand-in host window with a JUCE
// component on the desktop inside it, on a JUCE message thread that the stand-in loop drives.
namespace VideoTest
{
    class PanelHost
    {
    public:
        PanelHost (int width = 640, int height = 480);
        ~PanelHost();

        /** Puts the panel's component into another host window (a new peer). */
        void moveToNewHostWindow();
        /** Takes the panel's component off the desktop (no peer). */
        void detach();
        void attach();

        std::unique_ptr<PlainWindow> window;
        juce::Component root;
    };

    /** Where an X window lies inside its parent: x, y, width, height. */
    juce::Rectangle<int> windowGeometry (HWND window);

    /** Paints the component into an image and reads one pixel. */
    juce::Colour snapshotPixel (juce::Component&, int x, int y);

    bool isWindowAlive (HWND window);
}

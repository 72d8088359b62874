// A JUCE window on a bare X server readied by the shared helper. Run on a fresh server (nothing
// else has created the window-manager atoms), JUCE's first window without the helper is refused
// with BadAtom and the process ends; with it, the window carries its protocols.
#include "BareXServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace
{
    /** The atoms of a window's WM_PROTOCOLS, read on a connection of the test's own. */
    std::vector<Atom> protocolsOf (Display* display, Window window)
    {
        const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", True);
        if (protocols == None)
            return {};

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::vector<Atom> atoms;

        if (XGetWindowProperty (display, window, protocols, 0, 16, False, XA_ATOM, &type, &format, &count,
                                &remaining, &data) == Success && data != nullptr)
        {
            if (type == XA_ATOM && format == 32)
                atoms.assign (reinterpret_cast<Atom*> (data), reinterpret_cast<Atom*> (data) + count);

            XFree (data);
        }

        return atoms;
    }
}

TEST (BareXServer, AJuceWindowGetsItsWindowManagerProtocols)
{
    ASSERT_TRUE (prepareBareXServer()) << "this test needs an X server (DISPLAY)";
    EXPECT_TRUE (prepareBareXServer()) << "a second call is harmless";

    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component window;
    window.setSize (120, 80);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);

    Display* own = XOpenDisplay (nullptr);
    ASSERT_NE (own, nullptr);
    const auto handle = (Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    const Atom deleteWindow = XInternAtom (own, "WM_DELETE_WINDOW", False);
    const Atom takeFocus = XInternAtom (own, "WM_TAKE_FOCUS", False);

    // JUCE's requests reach the server as its loop runs.
    std::vector<Atom> protocols;
    for (int i = 0; i < 100 && protocols.empty(); ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        protocols = protocolsOf (own, handle);
    }

    EXPECT_NE (std::find (protocols.begin(), protocols.end(), deleteWindow), protocols.end());
    EXPECT_NE (std::find (protocols.begin(), protocols.end(), takeFocus), protocols.end());

    XCloseDisplay (own);
    window.removeFromDesktop();
}

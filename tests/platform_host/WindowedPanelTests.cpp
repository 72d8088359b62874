// Panels in real container windows of the host, made through the Win32 stand-in (needs a display).
#include "TestSupport.h"
#include "fixture/FixtureState.h"

#include <host/PngCodec.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <cstdlib>
#include <unistd.h>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    // One message as the container heard it, with the client size measured at that moment. The
    // sizing rectangle is filled for WM_SIZING and stays all zero for WM_PAINT.
    struct Seen
    {
        UINT message;
        LONG clientWidth, clientHeight;
        RECT sizing;
    };
    // A window procedure gets no context pointer, so the recorder keeps its list and the procedure
    // it replaced here.
    std::vector<Seen> seen;
    WNDPROC hostProc = nullptr;

    // Sits in front of the host's own procedure: it notes sizing and paint messages, then forwards
    // whatever came, so the host's handling carries on. The size is read before forwarding, so it
    // is the one the container had on arrival.
    LRESULT CALLBACK recorder (HWND w, UINT message, WPARAM wp, LPARAM lp)
    {
        if (message == WM_SIZING || message == WM_PAINT)
        {
            RECT client {};
            GetClientRect (w, &client);
            Seen s { message, client.right - client.left, client.bottom - client.top, {} };
            if (message == WM_SIZING)
                s.sizing = *reinterpret_cast<const RECT*> (lp);
            seen.push_back (s);
        }
        return CallWindowProcW (hostProc, w, message, wp, lp);
    }

    const std::string match = "Fixture Panel Match";
}

TEST (WindowedPanels, ContainersAreRealWindowsThatGetSizingAndPaintMessages)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    // A baseline rather than zero, so windows already alive in this process do not upset the
    // comparison after unloading.
    const int windowsBefore = Win32StandIn_LiveWindowCount();

    auto options = windowlessOptions();
    options.useWindows = true;
    options.panelWidth = 320;
    options.panelHeight = 240;
    StandInHost host (options);
    ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE);
    // Points into the loaded module, so it must not be read after host.unload().
    auto* state = static_cast<FixtureState*> (host.moduleSymbol ("Fixture_State"));
    ASSERT_EQ (host.openPanel (match), A_Err_NONE);

    HWND first = host.panels().find (match)->container;
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (state->lastContainer, first);
    EXPECT_TRUE (IsWindow (first));
    EXPECT_TRUE (IsWindowVisible (first));
    RECT client {};
    GetClientRect (first, &client);
    EXPECT_EQ (client.right - client.left, 320);
    EXPECT_EQ (client.bottom - client.top, 240);

    // SetWindowLongPtrW returns the procedure it replaces, which the recorder needs for
    // forwarding.
    hostProc = reinterpret_cast<WNDPROC> (SetWindowLongPtrW (first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR> (recorder)));
    ASSERT_NE (hostProc, nullptr);
    seen.clear();
    ASSERT_TRUE (host.resizePanel (match, 500, 300));
    ASSERT_TRUE (host.paintPanel (match));
    // One WM_SIZING from the resize and one WM_PAINT from the paint request. A resize that also
    // painted would make three. The indexing below relies on this count.
    ASSERT_EQ (seen.size(), 2u);
    // By the time the container hears WM_SIZING it has its new size.
    EXPECT_EQ (seen[0].message, (UINT) WM_SIZING);
    EXPECT_EQ (seen[0].clientWidth, 500);
    EXPECT_EQ (seen[0].clientHeight, 300);
    EXPECT_EQ (seen[0].sizing.right - seen[0].sizing.left, 500);
    EXPECT_EQ (seen[1].message, (UINT) WM_PAINT);
    host.runIdleTicks (3);

    // Closing hides the container; reopening makes a new one and only then destroys the old.
    host.closePanel (match);
    EXPECT_TRUE (IsWindow (first));
    EXPECT_FALSE (IsWindowVisible (first));
    ASSERT_EQ (host.openPanel (match), A_Err_NONE);
    HWND second = host.panels().find (match)->container;
    EXPECT_NE (second, first);
    // The fixture noted this while its second panel was being created, which is how the order of
    // creation and destruction can be checked afterwards.
    EXPECT_EQ (state->previousContainerAliveAtCreate, 1);
    EXPECT_FALSE (IsWindow (first));
    // The new container keeps the size the panel had.
    GetClientRect (second, &client);
    // 500 comes from resizePanel; a container made from the options again would be 320 wide.
    EXPECT_EQ (client.right - client.left, 500);

    // Unloaded by hand, not left to the destructor, so the window count can be checked inside the
    // test.
    host.unload();
    EXPECT_FALSE (IsWindow (second));
    EXPECT_EQ (Win32StandIn_LiveWindowCount(), windowsBefore);
}

TEST (WindowedPanels, ASecondHostInTheSameProcessStillMakesContainers)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    // The host goes out of scope at the end of each round, so round 1 runs in a process where an
    // earlier host has already made a container and been torn down.
    for (int round = 0; round < 2; ++round)
    {
        auto options = windowlessOptions();
        options.useWindows = true;
        StandInHost host (options);
        ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE);
        ASSERT_EQ (host.openPanel (match), A_Err_NONE);
        EXPECT_NE (host.panels().find (match)->container, nullptr) << "round " << round;
    }
}

TEST (WindowedPanels, ASnapshotHoldsWhatTheWindowShows)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const int screen = DefaultScreen (display);
    // A window of a known colour with a child of another, so the child's pixels must show too.
    Colormap map = DefaultColormap (display, screen);
    XColor red {}, blue {};
    // XColor channels are 16 bits wide, so 0xFFFF is full intensity. XAllocColor fills in the
    // pixel value that suits the colormap, and the windows are made with that.
    red.red = 0xFFFF; blue.blue = 0xFFFF;
    XAllocColor (display, map, &red);
    XAllocColor (display, map, &blue);
    Window parent = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 40, 30, 0, 0, red.pixel);
    // Covers x 20 to 39 of the 40 pixel wide parent, so (5, 5) below lies on the parent and (30,
    // 5) on the child.
    Window child = XCreateSimpleWindow (display, parent, 20, 0, 20, 30, 0, 0, blue.pixel);
    // A mapped child stays unseen until its parent is mapped, so both appear together.
    XMapWindow (display, child);
    XMapWindow (display, parent);
    XSync (display, False);
    // At most 50 waits of 10 ms, about half a second. A window manager may map the window later,
    // so XSync alone does not prove it is viewable.
    for (int i = 0; i < 50; ++i)   // until the server has mapped and exposed it
    {
        XWindowAttributes a {};
        XGetWindowAttributes (display, parent, &a);
        if (a.map_state == IsViewable)
            break;
        usleep (10000);
    }
    XClearWindow (display, parent);
    XClearWindow (display, child);
    XSync (display, False);

    TempDir dir;
    std::string error;
    ASSERT_TRUE (HostWindows::snapshot ((HWND) (uintptr_t) parent, dir.file ("shot.png"), error)) << error;
    PngCodec::Image image;
    ASSERT_TRUE (PngCodec::read (dir.file ("shot.png"), image, error)) << error;
    EXPECT_EQ (image.width, 40u);
    EXPECT_EQ (image.height, 30u);
    auto at = [&] (int x, int y)
    {
        // Four bytes per pixel in the order A, R, G, B, rows without padding: (30, 5) starts at (5
        // * 40 + 30) * 4 = 920.
        const auto* p = image.argb.data() + ((std::size_t) y * image.width + (std::size_t) x) * 4;
        return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
    };
    EXPECT_EQ (at (5, 5), 0xFFFF0000u);
    EXPECT_EQ (at (30, 5), 0xFF0000FFu);

    XUnmapWindow (display, parent);
    XSync (display, False);
    // An unmapped window has no pixels on screen to read, so the snapshot must report failure.
    EXPECT_FALSE (HostWindows::snapshot ((HWND) (uintptr_t) parent, dir.file ("hidden.png"), error));
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}

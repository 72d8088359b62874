// X events as window messages: real resizes, exposures, clicks and keys (through the XTest
// extension), the window manager's close request and windows of other clients going away.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

using namespace TestSupport;

namespace
{
    // A second X client, as a window manager, the user or JUCE would be.
    class XEventsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            log().clear();
            other = XOpenDisplay (nullptr);
            ASSERT_NE (other, nullptr) << "these tests need an X server ($DISPLAY)";
        }

        void TearDown() override
        {
            if (other != nullptr)
                XCloseDisplay (other);

            EXPECT_EQ (Win32StandIn_LiveWindowCount(), 0) << "a test left windows behind";
        }

        bool hasXTest()
        {
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;
            return XTestQueryExtension (other, &eventBase, &errorBase, &major, &minor);
        }

        void clickAt (int rootX, int rootY, unsigned int button)
        {
            XTestFakeMotionEvent (other, -1, rootX, rootY, 0);
            XTestFakeButtonEvent (other, button, True, 0);
            XTestFakeButtonEvent (other, button, False, 0);
            XFlush (other);
        }

        Display* other = nullptr;
    };

    RECT screenRectOf (HWND hwnd)
    {
        RECT r {};
        GetWindowRect (hwnd, &r);
        return r;
    }
}

//==============================================================================
TEST_F (XEventsTest, AResizeByAnotherClientSendsWmSizeAndWmPaint)
{
    // Out of the way of other clients' windows, whose comings and goings would expose it.
    TestClass cls;
    auto hwnd = cls.createTopLevel (900, 700, 200, 150);
    ASSERT_TRUE (runLoopUntil ([hwnd] { return countOf (hwnd, WM_PAINT) >= 1; })) << "mapping exposes the window";
    log().clear();

    XResizeWindow (other, (Window) hwnd, 320, 240);
    XFlush (other);

    ASSERT_TRUE (runLoopUntil ([hwnd] { return countOf (hwnd, WM_SIZE) >= 1 && countOf (hwnd, WM_PAINT) >= 1; }));
    auto sizes = messagesFor (hwnd, WM_SIZE);
    ASSERT_EQ (sizes.size(), 1u);
    EXPECT_EQ (sizes[0].wParam, (WPARAM) SIZE_RESTORED);
    EXPECT_EQ (LOWORD (sizes[0].lParam), 320);
    EXPECT_EQ (HIWORD (sizes[0].lParam), 240);

    RECT client {};
    GetClientRect (hwnd, &client);
    EXPECT_EQ (client.right, 320);
    EXPECT_EQ (client.bottom, 240);

    // WM_SIZE before the paint of the new area, and the exposure of several rectangles makes
    // one WM_PAINT.
    size_t sizeAt = 0, paintAt = 0;

    for (size_t i = 0; i < log().size(); ++i)
    {
        if (log()[i].message == WM_SIZE)  sizeAt = i;
        if (log()[i].message == WM_PAINT && paintAt == 0) paintAt = i;
    }

    EXPECT_LT (sizeAt, paintAt);
    runLoopFor (100);
    EXPECT_EQ (countOf (hwnd, WM_PAINT), 1);

    DestroyWindow (hwnd);
}

TEST_F (XEventsTest, OwnResizesAreReportedOnceAndNotUndoneByLateNotifications)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel (30, 30, 100, 100);
    log().clear();

    // Three quick resizes: each sends its WM_SIZE at once; the server's notifications of the
    // first two arrive after the third and must not bring back an old size.
    SetWindowPos (hwnd, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos (hwnd, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos (hwnd, nullptr, 0, 0, 400, 200, SWP_NOMOVE | SWP_NOZORDER);
    runLoopFor (200);

    auto sizes = messagesFor (hwnd, WM_SIZE);
    ASSERT_EQ (sizes.size(), 3u);
    EXPECT_EQ (LOWORD (sizes[2].lParam), 400);

    RECT client {};
    GetClientRect (hwnd, &client);
    EXPECT_EQ (client.right, 400);
    EXPECT_EQ (client.bottom, 200);

    DestroyWindow (hwnd);
}

TEST_F (XEventsTest, TheWindowManagersCloseRequestIsWmCloseAndDestroysByDefault)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel();
    runLoopFor (50);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) hwnd;
    event.xclient.message_type = XInternAtom (other, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (other, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (other, (Window) hwnd, False, NoEventMask, &event);
    XFlush (other);

    ASSERT_TRUE (runLoopUntil ([hwnd] { return ! IsWindow (hwnd); }));
    EXPECT_EQ (countOf (hwnd, WM_CLOSE), 1);
    EXPECT_EQ (countOf (hwnd, WM_NCDESTROY), 1);

    // The window announces the protocol, so a window manager sends that instead of killing us.
    Atom* protocols = nullptr;
    int count = 0;
    auto hwnd2 = cls.createTopLevel();
    ASSERT_TRUE (XGetWMProtocols (other, (Window) hwnd2, &protocols, &count));
    ASSERT_EQ (count, 1);
    EXPECT_EQ (protocols[0], XInternAtom (other, "WM_DELETE_WINDOW", False));
    XFree (protocols);
    DestroyWindow (hwnd2);
}

//==============================================================================
TEST_F (XEventsTest, ClicksArriveAsButtonMessagesWithClientCoordinates)
{
    if (! hasXTest())
        GTEST_SKIP() << "the X server has no XTest extension";

    TestClass cls;
    auto top = cls.createTopLevel (40, 50, 300, 200);
    auto child = cls.createChild (top, 100, 60, 120, 80);
    ASSERT_TRUE (runLoopUntil ([child] { return countOf (child, WM_PAINT) >= 1; }));
    auto origin = screenRectOf (child);
    log().clear();

    clickAt (origin.left + 10, origin.top + 20, Button1);
    clickAt (origin.left + 30, origin.top + 40, Button3);
    ASSERT_TRUE (runLoopUntil ([child] { return countOf (child, WM_RBUTTONUP) == 1; }));

    auto down = messagesFor (child, WM_LBUTTONDOWN);
    auto up = messagesFor (child, WM_LBUTTONUP);
    ASSERT_EQ (down.size(), 1u);
    ASSERT_EQ (up.size(), 1u);
    EXPECT_EQ (LOWORD (down[0].lParam), 10);
    EXPECT_EQ (HIWORD (down[0].lParam), 20);
    EXPECT_EQ (down[0].wParam & MK_LBUTTON, (WPARAM) MK_LBUTTON) << "the pressed button is held";
    EXPECT_EQ (up[0].wParam & MK_LBUTTON, (WPARAM) 0) << "and released";
    ASSERT_EQ (countOf (child, WM_RBUTTONDOWN), 1);
    EXPECT_EQ (LOWORD (messagesFor (child, WM_RBUTTONDOWN)[0].lParam), 30);
    EXPECT_EQ (countOf (top, WM_LBUTTONDOWN), 0) << "the child took the click";

    DestroyWindow (top);
}

namespace
{
    LRESULT CALLBACK transparentProc (HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_NCHITTEST)
            return GetWindowLongPtrW (h, GWLP_USERDATA) != 0 ? HTTRANSPARENT : HTCLIENT;

        return recordingProc (h, m, w, l);
    }
}

TEST_F (XEventsTest, AWindowAnsweringHttransparentLetsClicksThroughToItsParent)
{
    if (! hasXTest())
        GTEST_SKIP() << "the X server has no XTest extension";

    // As the video window does: transparent once its context is in its user data.
    TestClass parentClass;
    TestClass videoClass (transparentProc);
    auto top = parentClass.createTopLevel (40, 50, 300, 200);
    auto video = videoClass.createChild (top, 100, 60, 120, 80);
    SetWindowLongPtrW (video, GWLP_USERDATA, 1);
    ASSERT_TRUE (runLoopUntil ([video] { return countOf (video, WM_PAINT) >= 1; }));
    auto origin = screenRectOf (video);
    log().clear();

    clickAt (origin.left + 10, origin.top + 20, Button1);
    ASSERT_TRUE (runLoopUntil ([top] { return countOf (top, WM_LBUTTONUP) == 1; }));

    auto down = messagesFor (top, WM_LBUTTONDOWN);
    ASSERT_EQ (down.size(), 1u);
    EXPECT_EQ (LOWORD (down[0].lParam), 110) << "in the parent's coordinates";
    EXPECT_EQ (HIWORD (down[0].lParam), 80);
    EXPECT_EQ (countOf (video, WM_LBUTTONDOWN), 0);

    // Without the context the window takes clicks itself again.
    SetWindowLongPtrW (video, GWLP_USERDATA, 0);
    clickAt (origin.left + 10, origin.top + 20, Button1);
    ASSERT_TRUE (runLoopUntil ([video] { return countOf (video, WM_LBUTTONUP) == 1; }));
    EXPECT_EQ (countOf (top, WM_LBUTTONDOWN), 1);

    DestroyWindow (top);
}

TEST_F (XEventsTest, KeyPressesBecomeWmKeydownAndWmChar)
{
    if (! hasXTest())
        GTEST_SKIP() << "the X server has no XTest extension";

    TestClass cls;
    auto hwnd = cls.createTopLevel (40, 50, 300, 200);
    ASSERT_TRUE (runLoopUntil ([hwnd] { return countOf (hwnd, WM_PAINT) >= 1; }));
    XSetInputFocus (other, (Window) hwnd, RevertToParent, CurrentTime);

    auto press = [this] (KeySym sym)
    {
        auto code = XKeysymToKeycode (other, sym);
        XTestFakeKeyEvent (other, code, True, 0);
        XTestFakeKeyEvent (other, code, False, 0);
        XFlush (other);
    };

    log().clear();
    press (XK_a);
    press (XK_Left);
    ASSERT_TRUE (runLoopUntil ([hwnd] { return countOf (hwnd, WM_KEYUP) == 2; }));

    auto downs = messagesFor (hwnd, WM_KEYDOWN);
    ASSERT_EQ (downs.size(), 2u);
    EXPECT_EQ (downs[0].wParam, (WPARAM) 'A') << "virtual keys name the key, not the character";
    EXPECT_EQ (downs[1].wParam, (WPARAM) VK_LEFT);
    auto chars = messagesFor (hwnd, WM_CHAR);
    ASSERT_EQ (chars.size(), 1u) << "an arrow types nothing";
    EXPECT_EQ (chars[0].wParam, (WPARAM) 'a');

    // A loop of its own: TranslateMessage makes the WM_CHAR, which comes next.
    log().clear();
    press (XK_b);
    MSG msg {};
    bool sawChar = false;

    for (int i = 0; i < 400 && ! sawChar; ++i)
    {
        if (! PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE))
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            continue;
        }

        if (msg.message == WM_KEYDOWN)
        {
            EXPECT_TRUE (TranslateMessage (&msg));
            DispatchMessageW (&msg);
            ASSERT_TRUE (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE));
            EXPECT_EQ (msg.message, (UINT) WM_CHAR);
            EXPECT_EQ (msg.wParam, (WPARAM) 'b');
            sawChar = true;
        }

        DispatchMessageW (&msg);
    }

    EXPECT_TRUE (sawChar);
    runLoopFor (50);
    DestroyWindow (hwnd);
}

//==============================================================================
TEST_F (XEventsTest, AChildOfAnotherClientsWindowGoesWhenThatWindowGoes)
{
    // The video window lies in JUCE's peer window, which JUCE may destroy at any time.
    auto root = DefaultRootWindow (other);
    auto foreign = XCreateSimpleWindow (other, root, 10, 10, 300, 200, 0, 0, 0);
    XMapWindow (other, foreign);
    XSync (other, False);

    TestClass cls;
    auto child = cls.createChild ((HWND) foreign, 0, 0, 100, 100);
    auto grandchild = cls.createChild (child, 0, 0, 10, 10);
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (GetParent (child), (HWND) foreign);
    EXPECT_TRUE (IsWindowVisible (child));

    Window xRoot = 0, xParent = 0, *xChildren = nullptr;
    unsigned int count = 0;
    XQueryTree (other, (Window) child, &xRoot, &xParent, &xChildren, &count);
    EXPECT_EQ (xParent, foreign) << "a real X child of that window";
    XFree (xChildren);

    XDestroyWindow (other, foreign);
    XFlush (other);

    ASSERT_TRUE (runLoopUntil ([child] { return ! IsWindow (child); }));
    EXPECT_FALSE (IsWindow (grandchild));
    EXPECT_EQ (countOf (child, WM_DESTROY), 1);
    EXPECT_EQ (countOf (child, WM_NCDESTROY), 1);
    EXPECT_EQ (countOf (grandchild, WM_NCDESTROY), 1);
}

TEST_F (XEventsTest, CallsOnAWindowDestroyedBehindOurBackDoNotEndTheProcess)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel();
    auto child = cls.createChild (hwnd, 0, 0, 50, 50);
    runLoopFor (50);

    // Another client destroys our X window; until its notification arrives the tables still
    // hold it, and calls on it cause X errors, which must not be fatal.
    XDestroyWindow (other, (Window) child);
    XSync (other, False);
    EXPECT_TRUE (SetWindowPos (child, nullptr, 5, 5, 60, 60, SWP_NOZORDER));
    EXPECT_TRUE (ShowWindow (child, SW_HIDE));
    RECT r {};
    EXPECT_TRUE (GetWindowRect (child, &r));

    ASSERT_TRUE (runLoopUntil ([child] { return ! IsWindow (child); }));
    EXPECT_TRUE (IsWindow (hwnd));
    DestroyWindow (hwnd);
}

TEST_F (XEventsTest, AnXErrorOnAnyConnectionDoesNotEndTheProcess)
{
    // Another connection of the process (JUCE's), used before the stand-in made any window: a
    // request on a window that does not exist is an error that Xlib's default handler would
    // answer by ending the process.
    XMapWindow (other, (Window) 0x7ffffff0);
    XSync (other, False);

    TestClass cls;
    auto hwnd = cls.createTopLevel();
    EXPECT_NE (hwnd, nullptr);
    DestroyWindow (hwnd);
}

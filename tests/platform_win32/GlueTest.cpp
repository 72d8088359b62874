// The module glue: JUCE's timers, posted messages, async updates and windows run while only the
// stand-in loop turns, as they would under the host's message loop on Windows.

#include "TestSupport.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <dlfcn.h>
#include <chrono>

using namespace TestSupport;

namespace
{
    class GlueTest : public ::testing::Test
    {
    protected:
        void SetUp() override   { log().clear(); }
    };

    struct CountingTimer : juce::Timer
    {
        void timerCallback() override
        {
            ++calls;
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        int calls = 0;
        bool onMessageThread = true;
    };

    struct CountingUpdater : juce::AsyncUpdater
    {
        void handleAsyncUpdate() override  { ++calls; }
        int calls = 0;
    };

    struct PaintedComponent : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkorange);
            ++paints;
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            ++clicks;
            lastClick = e.getPosition();
        }

        int paints = 0, clicks = 0;
        juce::Point<int> lastClick;
    };
}

//==============================================================================
TEST_F (GlueTest, TimersAsyncUpdatesAndCallAsyncRunUnderTheStandInLoop)
{
    juce::ScopedJuceInitialiser_GUI juce;

    CountingTimer timer;
    timer.startTimer (10);
    CountingUpdater updater;
    updater.triggerAsyncUpdate();
    updater.triggerAsyncUpdate();   // merged with the first

    std::atomic<bool> called { false };
    std::atomic<bool> calledOnMessageThread { false };
    std::thread poster ([&]
    {
        juce::MessageManager::callAsync ([&]
        {
            calledOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            called = true;
        });
    });
    poster.join();

    ASSERT_TRUE (runLoopUntil ([&] { return timer.calls >= 3 && updater.calls >= 1 && called; }))
        << "timer " << timer.calls << ", updater " << updater.calls << ", callAsync " << called.load();
    EXPECT_TRUE (timer.onMessageThread);
    EXPECT_TRUE (calledOnMessageThread);

    timer.stopTimer();
    runLoopFor (50);
    EXPECT_EQ (updater.calls, 1);
}

TEST_F (GlueTest, AComponentInAStandInWindowIsPaintedAndClicked)
{
    juce::ScopedJuceInitialiser_GUI juce;

    TestClass cls;
    auto container = cls.createTopLevel (60, 60, 320, 240);
    ASSERT_NE (container, nullptr);

    PaintedComponent component;
    component.setOpaque (true);
    component.setBounds (0, 0, 200, 100);
    component.addToDesktop (0, (void*) container);
    component.setVisible (true);

    ASSERT_TRUE (runLoopUntil ([&] { return component.paints > 0; })) << "JUCE's repaint ran under the stand-in loop";

    // The component's peer is a real X child of the stand-in window.
    auto* peer = component.getPeer();
    ASSERT_NE (peer, nullptr);
    Display* other = XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree (other, (Window) (uintptr_t) peer->getNativeHandle(), &root, &parent, &children, &count);
    XFree (children);
    EXPECT_EQ (parent, (Window) container);

    // Clicks reach it through JUCE's own X connection, which appeared with the component.
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (XTestQueryExtension (other, &eventBase, &errorBase, &major, &minor))
    {
        RECT onScreen {};
        GetWindowRect (container, &onScreen);
        XTestFakeMotionEvent (other, -1, onScreen.left + 25, onScreen.top + 35, 0);
        XTestFakeButtonEvent (other, Button1, True, 0);
        XTestFakeButtonEvent (other, Button1, False, 0);
        XFlush (other);

        ASSERT_TRUE (runLoopUntil ([&] { return component.clicks > 0; }));
        EXPECT_EQ (component.lastClick, juce::Point<int> (25, 35));
        EXPECT_EQ (countOf (container, WM_LBUTTONDOWN), 0) << "the component's window took the click";
    }

    XCloseDisplay (other);
    component.removeFromDesktop();
    DestroyWindow (container);
}

TEST_F (GlueTest, EventsJucesXlibHasAlreadyReadAreStillDispatched)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Display* other = XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    if (! XTestQueryExtension (other, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (other);
        GTEST_SKIP() << "the X server has no XTest extension";
    }

    TestClass cls;
    auto container = cls.createTopLevel (60, 60, 320, 240);
    PaintedComponent component;
    component.setOpaque (true);
    component.setBounds (0, 0, 200, 100);
    component.addToDesktop (0, (void*) container);
    component.setVisible (true);
    ASSERT_TRUE (runLoopUntil ([&] { return component.paints > 0; }));
    runLoopFor (100);

    RECT onScreen {};
    GetWindowRect (container, &onScreen);
    bool clickedDuringCallback = false;

    // Inside a JUCE callback: the click reaches JUCE's connection, and a query on that connection
    // reads it into Xlib's queue before JUCE's X handler runs. Its descriptor is then no longer
    // readable, and only draining Xlib's queue on every turn gets the click delivered.
    juce::MessageManager::callAsync ([&]
    {
        XTestFakeMotionEvent (other, -1, onScreen.left + 40, onScreen.top + 30, 0);
        XTestFakeButtonEvent (other, Button1, True, 0);
        XTestFakeButtonEvent (other, Button1, False, 0);
        XSync (other, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        juce::Desktop::getInstance().getMousePosition();
        clickedDuringCallback = component.clicks > 0;
    });

    ASSERT_TRUE (runLoopUntil ([&] { return component.clicks > 0; }, 2000));
    EXPECT_FALSE (clickedDuringCallback);
    EXPECT_EQ (component.lastClick, juce::Point<int> (40, 30));

    XCloseDisplay (other);
    component.removeFromDesktop();
    DestroyWindow (container);
}

TEST_F (GlueTest, ALoopTurnedInsideAJuceCallbackDoesNotReenterJuce)
{
    juce::ScopedJuceInitialiser_GUI juce;

    TestClass cls;
    auto hwnd = cls.createTopLevel();
    bool insideOuter = false, innerRanInsideOuter = false, innerRan = false, outerRan = false;
    int postedSeenInside = 0;

    juce::MessageManager::callAsync ([&]
    {
        outerRan = true;
        insideOuter = true;

        // Queued for JUCE while JUCE is busy with this callback.
        juce::MessageManager::callAsync ([&]
        {
            innerRan = true;
            innerRanInsideOuter = insideOuter;
        });

        // Stand-in messages are still delivered by the nested turns.
        PostMessageW (hwnd, WM_APP, 0, 0);

        for (int i = 0; i < 5; ++i)
            Win32StandIn_RunLoopOnce (5);

        postedSeenInside = countOf (hwnd, WM_APP);
        insideOuter = false;
    });

    ASSERT_TRUE (runLoopUntil ([&] { return innerRan; }));
    EXPECT_TRUE (outerRan);
    EXPECT_FALSE (innerRanInsideOuter) << "JUCE's queue is not dispatched from inside its own dispatch";
    EXPECT_EQ (postedSeenInside, 1);

    DestroyWindow (hwnd);
}

TEST_F (GlueTest, WithoutAMessageManagerTheGlueStaysOutOfTheWay)
{
    ASSERT_EQ (juce::MessageManager::getInstanceWithoutCreating(), nullptr);

    TestClass cls;
    auto hwnd = cls.createTopLevel();
    PostMessageW (hwnd, WM_APP, 0, 0);
    ASSERT_TRUE (runLoopUntil ([hwnd] { return countOf (hwnd, WM_APP) == 1; }));
    EXPECT_EQ (juce::MessageManager::getInstanceWithoutCreating(), nullptr) << "the loop made no message manager";

    // Once JUCE has shut down again, the loop goes on without it (JUCE's own dispatch would wait
    // for ever once its run loop is gone).
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::callAsync ([] {});
        runLoopFor (30);
    }

    EXPECT_EQ (juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    PostMessageW (hwnd, WM_APP, 0, 0);
    ASSERT_TRUE (runLoopUntil ([hwnd] { return countOf (hwnd, WM_APP) == 2; }));

    DestroyWindow (hwnd);
}

TEST_F (GlueTest, AModuleRegistersItsPumpWhenLoadedAndRemovesItWhenUnloaded)
{
    // This test program carries the glue itself; the module brings a second one.
    auto before = Win32StandIn_EventSourceCount();
    EXPECT_EQ (before, 1);

    auto* module = dlopen (GLUE_MODULE_FIXTURE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    EXPECT_EQ (Win32StandIn_EventSourceCount(), before + 1);
    Win32StandIn_RunLoopOnce (0);

    dlclose (module);
    EXPECT_EQ (Win32StandIn_EventSourceCount(), before) << "unloading took the pump away";
    EXPECT_EQ (dlopen (GLUE_MODULE_FIXTURE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module really went";

    // The loop does not call into the unloaded module.
    EXPECT_TRUE (Win32StandIn_RunLoopOnce (0));
}

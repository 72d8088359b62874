// Posted messages, the quit request, GetMessageW/PeekMessageW, paints and event sources.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

using namespace TestSupport;

namespace
{
    // The message log is shared by the tests, so each starts by clearing it. The check at the end
    // means a test must destroy its top-level windows itself; children go with their parents.
    class MessagesTest : public ::testing::Test
    {
    protected:
        void SetUp() override    { log().clear(); }
        void TearDown() override { EXPECT_EQ (Win32StandIn_LiveWindowCount(), 0) << "a test left windows behind"; }
    };

    long long millisecondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    }

    // Delivers whatever is waiting, so that a test starts from an empty queue.
    void drainQueue()
    {
        // Messages are dispatched rather than thrown away because a WM_PAINT keeps coming back
        // until the window procedure validates the area. A WM_QUIT ends the draining and has been
        // removed by then.
        MSG msg {};

        while (PeekMessageW (&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT)
            DispatchMessageW (&msg);
    }
}

//==============================================================================
TEST_F (MessagesTest, MessagesPostedFromOtherThreadsArriveOnTheLoopThreadInOrder)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel();
    constexpr int perThread = 200;

    // The counter travels as i in wParam and -i in lParam, so the checks below can tell both the
    // order and that neither parameter was lost or altered.
    auto poster = [hwnd] (UINT message)
    {
        for (int i = 0; i < perThread; ++i)
            EXPECT_TRUE (PostMessageW (hwnd, message, (WPARAM) i, (LPARAM) -i));
    };

    // Each thread has its own message number because order is checked within a thread; how the two
    // streams interleave is left open. The loop turns while they are still posting.
    std::thread a (poster, WM_APP + 1), b (poster, WM_APP + 2);
    ASSERT_TRUE (runLoopUntil ([hwnd] { return countOf (hwnd, WM_APP + 1) == perThread && countOf (hwnd, WM_APP + 2) == perThread; }));
    a.join();
    b.join();

    for (auto message : { WM_APP + 1, WM_APP + 2 })
    {
        // The wait above has established that there are perThread entries for each message, which
        // keeps the indexing in range.
        auto received = messagesFor (hwnd, (UINT) message);

        for (int i = 0; i < perThread; ++i)
        {
            EXPECT_EQ (received[(size_t) i].wParam, (WPARAM) i) << "each thread's messages keep their order";
            EXPECT_EQ (received[(size_t) i].lParam, (LPARAM) -i);
            EXPECT_EQ (received[(size_t) i].thread, std::this_thread::get_id()) << "delivered on the loop's thread";
        }
    }

    DestroyWindow (hwnd);
}

TEST_F (MessagesTest, APostWakesAWaitingLoopAtOnce)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel();
    runLoopFor (100);   // let the window's first paint go by

    std::thread poster ([hwnd]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        PostMessageW (hwnd, WM_APP, 0, 0);
    });

    auto start = std::chrono::steady_clock::now();

    // A single turn may wait 10 seconds, so finishing in under 5 shows that the post, made after
    // about 50 ms, ended the wait. The loop repeats because something else may end a turn early,
    // and the 20 second limit bounds a failing run.
    while (countOf (hwnd, WM_APP) == 0 && millisecondsSince (start) < 20000)
        Win32StandIn_RunLoopOnce (10000);

    poster.join();
    EXPECT_EQ (countOf (hwnd, WM_APP), 1);
    EXPECT_LT (millisecondsSince (start), 5000) << "the post must end the wait, not the time-out";

    // With nothing to do, a turn ends after its time-out.
    start = std::chrono::steady_clock::now();
    // A turn that times out still returns true; false is how the loop reports a quit.
    EXPECT_TRUE (Win32StandIn_RunLoopOnce (30));
    EXPECT_LT (millisecondsSince (start), 5000);

    DestroyWindow (hwnd);
}

TEST_F (MessagesTest, PostingToAWindowThatIsGoneFailsAndQueuedMessagesAreDropped)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel();
    auto other = cls.createTopLevel();

    // Both posts are accepted while the windows live. The first is still queued when its window is
    // destroyed, and it must vanish without holding up the one behind it.
    EXPECT_TRUE (PostMessageW (hwnd, WM_APP, 1, 0));
    EXPECT_TRUE (PostMessageW (other, WM_APP, 2, 0));
    DestroyWindow (hwnd);

    // Cleared first so that the code read below can only have been set by the failing post.
    SetLastError (0);
    EXPECT_FALSE (PostMessageW (hwnd, WM_APP, 3, 0));
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE (PostMessageA ((HWND) 0x7ffffff0, WM_APP, 4, 0));

    ASSERT_TRUE (runLoopUntil ([other] { return countOf (other, WM_APP) == 1; }));
    // The other window's message was queued later, so its arrival already shows the loop got past
    // the dropped one; the extra time would catch a late delivery.
    runLoopFor (50);
    EXPECT_EQ (countOf (hwnd, WM_APP), 0) << "nothing reaches a destroyed window";

    DestroyWindow (other);
}

//==============================================================================
TEST_F (MessagesTest, PostQuitMessageEndsTheLoopAfterTheMessagesBeforeIt)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel();
    runLoopFor (50);

    PostMessageW (hwnd, WM_APP, 0, 0);
    PostQuitMessage (3);
    PostMessageW (hwnd, WM_APP + 1, 0, 0);

    // One turn without waiting delivers WM_APP and WM_APP + 1 and then reports the quit, although
    // the second was posted after PostQuitMessage. The quit request does not take a place in the
    // queue ahead of it.
    EXPECT_FALSE (Win32StandIn_RunLoopOnce (0));
    EXPECT_EQ (countOf (hwnd, WM_APP), 1);
    EXPECT_EQ (countOf (hwnd, WM_APP + 1), 1) << "what was queued when the turn began is delivered first";

    EXPECT_TRUE (Win32StandIn_RunLoopOnce (0)) << "the quit was taken off the queue";

    PostQuitMessage (9);
    MSG msg {};
    // GetMessageW returns zero for WM_QUIT but still fills in the message, with the exit code in
    // wParam.
    EXPECT_FALSE (GetMessageW (&msg, nullptr, 0, 0));
    EXPECT_EQ (msg.message, (UINT) WM_QUIT);
    EXPECT_EQ (msg.wParam, (WPARAM) 9);

    // A WM_QUIT posted like any other message also stops the loop, where it stands in the queue.
    PostMessageW (nullptr, WM_QUIT, 0, 0);
    PostMessageW (hwnd, WM_APP + 2, 0, 0);
    EXPECT_FALSE (Win32StandIn_RunLoopOnce (0));
    // Unlike after PostQuitMessage, the message behind a posted WM_QUIT stays queued and is
    // delivered by the next turn.
    EXPECT_EQ (countOf (hwnd, WM_APP + 2), 0);
    EXPECT_TRUE (Win32StandIn_RunLoopOnce (0));
    EXPECT_EQ (countOf (hwnd, WM_APP + 2), 1);

    DestroyWindow (hwnd);
}

TEST_F (MessagesTest, GetMessageAndPeekMessageFilterAndRemoveAsWindowsDoes)
{
    TestClass cls;
    auto top = cls.createTopLevel();
    auto child = cls.createChild (top, 0, 0, 20, 20);
    auto other = cls.createTopLevel();
    runLoopFor (50);   // first paints done
    drainQueue();

    // The queue now holds, in order, messages for other, child, the thread and top. The filters
    // below take them in the order child, thread, top, other, so each of the first three has to
    // skip the one at the head.
    PostMessageW (other, WM_APP + 1, 0, 0);
    PostMessageW (child, WM_APP + 2, 0, 0);
    PostMessageW (nullptr, WM_APP + 3, 0, 0);
    PostMessageW (top, WM_USER + 5, 0, 0);

    MSG msg {};
    // PM_NOREMOVE leaves the message in place, which is why the next call with the same filter
    // finds it again.
    ASSERT_TRUE (PeekMessageW (&msg, top, 0, 0, PM_NOREMOVE)) << "a window's filter takes its children's messages";
    EXPECT_EQ (msg.hwnd, child);
    ASSERT_TRUE (PeekMessageW (&msg, top, 0, 0, PM_REMOVE));
    EXPECT_EQ (msg.message, (UINT) (WM_APP + 2));

    ASSERT_TRUE (PeekMessageW (&msg, (HWND) -1, 0, 0, PM_REMOVE)) << "(HWND) -1: thread messages only";
    EXPECT_EQ (msg.hwnd, nullptr);
    EXPECT_EQ (msg.message, (UINT) (WM_APP + 3));
    EXPECT_EQ (DispatchMessageW (&msg), 0) << "a thread message has no procedure";

    // Both ends of the range are included; WM_USER + 5 is inside it, while the remaining WM_APP +
    // 1 is not.
    ASSERT_TRUE (GetMessageW (&msg, nullptr, WM_USER, WM_USER + 10));
    EXPECT_EQ (msg.hwnd, top);
    EXPECT_EQ (msg.message, (UINT) (WM_USER + 5));

    ASSERT_TRUE (GetMessageW (&msg, nullptr, 0, 0));
    EXPECT_EQ (msg.hwnd, other);
    // The log is written by the window procedure, so the count stays 0 until DispatchMessageW
    // calls it.
    EXPECT_EQ (countOf (other, WM_APP + 1), 0) << "GetMessage only hands messages out";
    DispatchMessageW (&msg);
    EXPECT_EQ (countOf (other, WM_APP + 1), 1);

    // This range covers all three WM_APP messages posted above, so any that had been left behind
    // would show up here.
    EXPECT_FALSE (PeekMessageW (&msg, nullptr, WM_APP, WM_APP + 10, PM_REMOVE));

    DestroyWindow (top);
    DestroyWindow (other);
}

//==============================================================================
TEST_F (MessagesTest, InvalidationsMergeIntoOnePaintAndEmptyAreasPaintNothing)
{
    // Out of the way of other clients' windows, whose comings and goings would expose it.
    TestClass cls;
    auto top = cls.createTopLevel (1100, 860, 150, 120);
    auto empty = cls.createChild (top, 0, 0, 0, 0);
    auto hidden = cls.createChild (top, 0, 0, 30, 30, false);
    runLoopFor (100);
    // Drops the paints from creating and showing the windows, so the counts below come from the
    // invalidations alone.
    log().clear();

    EXPECT_TRUE (InvalidateRect (top, nullptr, FALSE));
    RECT part { 10, 10, 20, 20 };
    EXPECT_TRUE (InvalidateRect (top, &part, TRUE));
    EXPECT_TRUE (InvalidateRect (top, nullptr, FALSE));
    // Lies wholly beyond the 30 x 30 hidden window, yet the call still succeeds.
    RECT outside { 500, 500, 600, 600 };
    EXPECT_TRUE (InvalidateRect (empty, nullptr, FALSE));
    EXPECT_TRUE (InvalidateRect (hidden, &outside, FALSE));
    EXPECT_TRUE (InvalidateRect (hidden, nullptr, FALSE));

    runLoopFor (100);
    EXPECT_EQ (countOf (top, WM_PAINT), 1);
    EXPECT_EQ (countOf (empty, WM_PAINT), 0) << "a 0 x 0 window has nothing to paint";
    EXPECT_EQ (countOf (hidden, WM_PAINT), 0) << "a hidden window is painted when it is shown";

    // Showing the window makes its content due for painting. At least one paint is asked for
    // rather than exactly one, as the X server may expose it more than once.
    ShowWindow (hidden, SW_SHOWNA);
    ASSERT_TRUE (runLoopUntil ([hidden] { return countOf (hidden, WM_PAINT) >= 1; }));

    SetLastError (0);
    EXPECT_FALSE (InvalidateRect ((HWND) 0x7ffffff0, nullptr, FALSE));
    EXPECT_EQ (GetLastError(), (DWORD) ERROR_INVALID_WINDOW_HANDLE);

    DestroyWindow (top);
}

namespace Painting
{
    // The window procedure has no context of its own, so the test steers it and reads its count
    // through these.
    int paints = 0;
    bool passToDefault = true;

    // The panel's handling of WM_PAINT: invalidate the client area (without erasing), then let
    // DefWindowProc paint, which validates what was just invalidated.
    LRESULT CALLBACK proc (HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == WM_PAINT)
        {
            ++paints;
            RECT client {};
            GetClientRect (h, &client);
            // Done before the default handling so that DefWindowProcA validates this area as well.
            // Returning early instead leaves it invalid, and the next turn paints again.
            InvalidateRect (h, &client, FALSE);

            if (! passToDefault)
                return 0;
        }

        return DefWindowProcA (h, m, w, l);
    }
}

TEST_F (MessagesTest, InvalidatingDuringWmPaintIsValidatedByDefWindowProc)
{
    TestClass cls (Painting::proc);
    auto hwnd = cls.createTopLevel (1100, 860, 150, 120);
    Painting::passToDefault = true;
    ASSERT_TRUE (runLoopUntil ([] { return Painting::paints >= 1; }));
    runLoopFor (50);
    // The first paint after creation is out of the way, so the count now starts from the single
    // invalidation below.
    Painting::paints = 0;

    // A paint loop would paint on every turn of the loop, dozens of times in this time; another
    // client's window may expose this one once more.
    InvalidateRect (hwnd, nullptr, FALSE);
    runLoopFor (100);
    EXPECT_GE (Painting::paints, 1);
    EXPECT_LE (Painting::paints, 2) << "no paint loop";

    // A procedure that invalidates and never validates gets painted again, turn after turn.
    Painting::passToDefault = false;
    InvalidateRect (hwnd, nullptr, FALSE);
    // Each turn should paint at least once: the procedure leaves its area invalid, so five turns
    // give five paints or more.
    for (int i = 0; i < 5; ++i)
        Win32StandIn_RunLoopOnce (0);

    EXPECT_GE (Painting::paints, 5);
    // Default handling is restored before the loop runs again, so the paint still pending is
    // validated and the repetition stops.
    Painting::passToDefault = true;
    runLoopFor (20);

    DestroyWindow (hwnd);
}

TEST_F (MessagesTest, UpdateWindowPaintsAtOnceAndOnlyWhenNeeded)
{
    TestClass cls;
    auto hwnd = cls.createTopLevel (1100, 860, 150, 120);
    runLoopFor (100);
    log().clear();

    // Nothing is invalid at this point, so the call succeeds without sending WM_PAINT.
    EXPECT_TRUE (UpdateWindow (hwnd));
    EXPECT_EQ (countOf (hwnd, WM_PAINT), 0);

    InvalidateRect (hwnd, nullptr, FALSE);
    // The paint is sent from within the call: the count is already 1 before the loop has turned
    // again.
    EXPECT_TRUE (UpdateWindow (hwnd));
    EXPECT_EQ (countOf (hwnd, WM_PAINT), 1);
    runLoopFor (50);
    EXPECT_EQ (countOf (hwnd, WM_PAINT), 1) << "validated by that paint";

    DestroyWindow (hwnd);
}

//==============================================================================
namespace Sources
{
    // The context handed to the source callbacks. The counters are atomic; bytesRead goes up once
    // per read that returned data, and the test's single byte makes that 1.
    struct Pipe
    {
        int fds[2] = { -1, -1 };
        std::atomic<int> pumps { 0 }, fdQueries { 0 }, bytesRead { 0 };
        std::thread::id pumpThread;
        bool readOnPump = true;
    };

    // Writes at most maxFds descriptors into the array and returns how many it wrote, so a full
    // array yields 0 and nothing is stored.
    int getFds (void* context, int* fds, int maxFds)
    {
        auto& p = *static_cast<Pipe*> (context);
        ++p.fdQueries;

        if (maxFds < 1)
            return 0;

        fds[0] = p.fds[0];
        return 1;
    }

    void pump (void* context)
    {
        auto& p = *static_cast<Pipe*> (context);
        ++p.pumps;
        p.pumpThread = std::this_thread::get_id();
        char buffer[16];

        // Reads until the pipe is empty, since unread data would keep the descriptor readable and
        // end every later wait at once. The pipe must be non-blocking, or the last read would hang
        // here.
        if (p.readOnPump)
            while (read (p.fds[0], buffer, sizeof (buffer)) > 0)
                p.bytesRead += 1;
    }

    // A registration is identified by this table together with the context pointer; adding and
    // removing both pass the pair.
    const Win32StandInEventSource source { getFds, pump };
}

TEST_F (MessagesTest, EventSourcesArePolledAndPumpedOnEveryTurn)
{
    Sources::Pipe pipeSource;
    ASSERT_EQ (pipe2 (pipeSource.fds, O_NONBLOCK | O_CLOEXEC), 0);
    Win32StandIn_AddEventSource (&Sources::source, &pipeSource);
    Win32StandIn_AddEventSource (&Sources::source, &pipeSource);   // once is enough

    for (int i = 0; i < 3; ++i)
        Win32StandIn_RunLoopOnce (0);

    EXPECT_EQ (pipeSource.pumps.load(), 3) << "pumped once per turn, however often it was added";
    // A lower bound, because a turn may ask for the descriptors more than once.
    EXPECT_GE (pipeSource.fdQueries.load(), 3) << "asked for its descriptors every turn";
    EXPECT_EQ (pipeSource.pumpThread, std::this_thread::get_id());

    // Its descriptor wakes a waiting loop.
    std::thread writer ([&pipeSource]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        // One byte is enough to make the read end readable and wake the turn that may otherwise
        // wait 10 seconds.
        [[maybe_unused]] auto written = write (pipeSource.fds[1], "x", 1);
    });

    auto start = std::chrono::steady_clock::now();

    while (pipeSource.bytesRead == 0 && millisecondsSince (start) < 20000)
        Win32StandIn_RunLoopOnce (10000);

    writer.join();
    EXPECT_EQ (pipeSource.bytesRead.load(), 1);
    EXPECT_LT (millisecondsSince (start), 5000);

    // One removal undoes both additions. It has to come before the pipe is closed and the context
    // leaves scope, since the loop holds a plain pointer to it.
    Win32StandIn_RemoveEventSource (&Sources::source, &pipeSource);
    auto pumpsBefore = pipeSource.pumps.load();
    Win32StandIn_RunLoopOnce (0);
    EXPECT_EQ (pipeSource.pumps.load(), pumpsBefore) << "removed sources are left alone";

    close (pipeSource.fds[0]);
    close (pipeSource.fds[1]);
}

namespace Sources
{
    Pipe* victim = nullptr;

    // A source whose pump removes another one, as unloading a module inside a pump would.
    void removingPump (void*)
    {
        Win32StandIn_RemoveEventSource (&source, victim);
    }

    // Without a descriptor callback the source has nothing to wait on and is just pumped on each
    // turn.
    const Win32StandInEventSource remover { nullptr, removingPump };
}

TEST_F (MessagesTest, ASourceRemovedDuringATurnIsNotCalledAgain)
{
    Sources::Pipe victim;
    ASSERT_EQ (pipe2 (victim.fds, O_NONBLOCK | O_CLOEXEC), 0);
    Sources::victim = &victim;

    // Added before the victim so that its pump runs first. The victim's count must then stay 0
    // even for the turn in which it is removed, which shows the loop does not go on calling
    // sources it had at the start of a turn.
    Win32StandIn_AddEventSource (&Sources::remover, nullptr);
    Win32StandIn_AddEventSource (&Sources::source, &victim);
    Win32StandIn_RunLoopOnce (0);
    // In this second turn the victim is already gone, so removing it again must do nothing.
    Win32StandIn_RunLoopOnce (0);

    EXPECT_EQ (victim.pumps.load(), 0);
    Win32StandIn_RemoveEventSource (&Sources::remover, nullptr);

    close (victim.fds[0]);
    close (victim.fds[1]);
}

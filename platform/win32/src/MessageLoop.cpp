/*
 * Turns X events, posted messages, pending paints and quit requests into calls of window
 * procedures, in two ways. runOnce does a whole turn itself, while getMessage and peekMessage hand
 * out one message for the caller to translate and dispatch. All three gather through
 * waitAndGather, which queues input but sends size, close and destroy messages at once. Queued
 * messages come before a quit, and a quit before paints, which are only a flag on the window until
 * dispatch clears it.
 */
#include "MessageLoop.h"
#include "EventSourceList.h"
#include "LastError.h"
#include "StandInWindows.h"
#include "WindowRegistry.h"
#include "X11Connection.h"
#include "X11Input.h"

#include <poll.h>

#include <algorithm>

namespace
{
    using RegistryLock = std::lock_guard<std::mutex>;
    using XLock = std::lock_guard<std::recursive_mutex>;

    // While GetMessageW waits, it wakes at least this often, so that events an event source's
    // Xlib queue already holds (which wake no poll) are pumped without much delay.
    constexpr int maxBlockingWaitWithSourcesMs = 20;

    // The key press that GetMessageW/PeekMessageW last handed out, so that TranslateMessage can
    // make its WM_CHAR.
    thread_local QueuedMessage lastKeyDown;

    // Packs two signed 16-bit coordinates into one LPARAM. Negative values keep their sign for a
    // reader that takes each half as signed: x = -5 is stored as 0xFFFB. The clamp keeps a far-off
    // point on its own side: 40000 becomes 32767, where a plain cast would wrap it to -25536.
    LPARAM clientPoint (int x, int y)
    {
        return MAKELPARAM ((WORD) (int16_t) std::clamp (x, -32768, 32767),
                           (WORD) (int16_t) std::clamp (y, -32768, 32767));
    }
}

MessageLoop& MessageLoop::get()
{
    static MessageLoop* instance = new MessageLoop();
    return *instance;
}

//==============================================================================
void MessageLoop::waitAndGather (int timeoutMs, bool pumpSources)
{
    auto& x11 = X11Connection::get();
    auto* d = x11.display();
    auto& queue = MessageQueue::get();
    std::vector<int> fds;

    if (d != nullptr)
    {
        fds.push_back (ConnectionNumber (d));
        XLock xl (x11.lock());

        if (XEventsQueued (d, QueuedAlready) > 0)
            timeoutMs = 0;
    }

    if (queue.wakeDescriptor() >= 0)
        fds.push_back (queue.wakeDescriptor());

    EventSourceList::get().collectDescriptors (fds);

    std::vector<pollfd> pfds;

    for (auto fd : fds)
        pfds.push_back ({ fd, POLLIN, 0 });

    // The poll only ends the wait, and its results are not looked at: each step below tries its
    // own source and copes with finding nothing. A timeout of -1 waits until a descriptor is
    // ready.
    poll (pfds.data(), (nfds_t) pfds.size(), timeoutMs);   // EINTR: just a shorter turn

    // Cleared before the caller looks at the queue again. A message posted after this line raises
    // the descriptor anew and ends the next poll; clearing after the look could swallow the
    // wake-up of a message nobody has seen.
    queue.clearWake();
    drainXEvents();

    if (pumpSources)
        EventSourceList::get().pumpAll();
}

void MessageLoop::drainXEvents()
{
    auto& x11 = X11Connection::get();
    auto* d = x11.displayIfOpen();

    if (d == nullptr)
        return;

    // Events are copied out first and handled once the X lock is released, because handling them
    // can run window procedures for any length of time while other threads want the connection.
    std::vector<XEvent> events;

    {
        XLock xl (x11.lock());

        // Everything the server has sent so far, including what Xlib read earlier on its own.
        for (int pending = XPending (d); pending > 0; --pending)
        {
            XEvent event;
            XNextEvent (d, &event);
            events.push_back (event);
        }
    }

    for (auto& event : events)
        handleXEvent (event);
}

void MessageLoop::queueInput (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int rootX, int rootY, uint32_t character)
{
    QueuedMessage m;
    m.msg = { hwnd, message, wParam, lParam, MessageQueue::currentTime(), { rootX, rootY } };
    m.character = character;
    // Remembered for the messages made here without an X event of their own: paints and the quit
    // message carry this position.
    lastCursor = { rootX, rootY };

    if (message == WM_MOUSEMOVE)
        MessageQueue::get().postMouseMove (m);
    else
        MessageQueue::get().post (m);
}

// The X window id doubles as the HWND. Wherever a case calls a window procedure, it does so after
// the registry lock is released: that mutex is not recursive, and a procedure that runs a nested
// message loop would take it again.
void MessageLoop::handleXEvent (XEvent& event)
{
    auto hwnd = (HWND) event.xany.window;
    auto& registry = WindowRegistry::get();
    auto& x11 = X11Connection::get();

    switch (event.type)
    {
        case Expose:
        {
            RegistryLock sl (registry.lock());

            if (auto* w = registry.find (hwnd))
                if (w->width > 0 && w->height > 0)
                    w->needsPaint = true;   // merged into one WM_PAINT per window

            break;
        }

        case ConfigureNotify:
        {
            // A window that listens to its children's changes also gets their events, with itself
            // in the event field and the child in the window field. Since hwnd is read from the
            // event field, such an event would give the parent its child's size.
            if (event.xconfigure.event != event.xconfigure.window)
                break;

            int width = 0, height = 0;

            {
                RegistryLock sl (registry.lock());
                auto* w = registry.find (hwnd);

                // Older than our own latest configure request: superseded by it.
                if (w == nullptr || event.xconfigure.serial < w->lastConfigureSerial)
                    break;

                // A window we keep empty is 1 x 1 on X; that is not a new size.
                if (w->width == 0 || w->height == 0)
                    if (event.xconfigure.width == 1 || event.xconfigure.height == 1)
                        break;

                // A mere move, or the report of a size already stored, sends no WM_SIZE.
                if (w->width == event.xconfigure.width && w->height == event.xconfigure.height)
                    break;

                width = w->width = event.xconfigure.width;
                height = w->height = event.xconfigure.height;
            }

            StandInWindows::send (hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM (width, height));
            break;
        }

        case ButtonPress:
        case ButtonRelease:
        {
            const bool press = event.type == ButtonPress;
            auto& b = event.xbutton;

            if (b.button == Button4 || b.button == Button5)
            {
                // One wheel step per press; WM_MOUSEWHEEL carries screen coordinates.
                if (press)
                {
                    // The signed step goes into the high word and the key flags into the low word.
                    // One step down is -120, or 0xFF88 as a WORD, so with key flags of 0x0008
                    // wParam is 0xFF880008.
                    auto delta = (int16_t) (b.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA);
                    auto keys = X11Input::mouseKeyState (b.state, 0, true);
                    queueInput (hwnd, WM_MOUSEWHEEL, (WPARAM) (((DWORD) (WORD) delta << 16) | (WORD) keys),
                                clientPoint (b.x_root, b.y_root), b.x_root, b.y_root);
                }

                break;
            }

            // X numbers the middle button 2 and the right button 3. Buttons beyond the wheel's
            // two, such as 8, have no message here and are dropped.
            UINT message = 0;

            if (b.button == Button1)       message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            else if (b.button == Button2)  message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            else if (b.button == Button3)  message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            else                           break;

            // X reports the button state as it was just before the event, so the changed button
            // and its direction are passed along too.
            queueInput (hwnd, message, X11Input::mouseKeyState (b.state, b.button, press),
                        clientPoint (b.x, b.y), b.x_root, b.y_root);
            break;
        }

        case MotionNotify:
        {
            auto& m = event.xmotion;
            queueInput (hwnd, WM_MOUSEMOVE, X11Input::mouseKeyState (m.state, 0, true),
                        clientPoint (m.x, m.y), m.x_root, m.y_root);
            break;
        }

        case KeyPress:
        case KeyRelease:
        {
            auto& k = event.xkey;
            const bool release = event.type == KeyRelease;
            auto vk = X11Input::virtualKey (k);
            uint32_t character = release ? 0 : X11Input::character (k);

            // A key press with a character but no virtual key is still queued, with wParam 0,
            // since its WM_CHAR is made from the WM_KEYDOWN. A release has no character, so
            // without a virtual key it is dropped.
            if (vk == 0 && character == 0)
                break;

            queueInput (hwnd, release ? WM_KEYUP : WM_KEYDOWN, vk, X11Input::keyFlags (k, release),
                        k.x_root, k.y_root, character);
            break;
        }

        case ClientMessage:
        {
            // The close button of a window manager: WM_CLOSE, which DefWindowProc answers by
            // destroying the window.
            if (event.xclient.message_type == x11.wmProtocols && event.xclient.format == 32
                 && (Atom) event.xclient.data.l[0] == x11.wmDeleteWindow && IsWindow (hwnd))
                StandInWindows::send (hwnd, WM_CLOSE, 0, 0);

            break;
        }

        case DestroyNotify:
        {
            // Still in the tables: destroyed with the window of another client that was its
            // parent. It gets its WM_DESTROY and WM_NCDESTROY all the same.
            if (event.xdestroywindow.event == event.xdestroywindow.window && IsWindow (hwnd))
                StandInWindows::destroyTree (hwnd, true);

            break;
        }

        default:
            break;
    }
}

//==============================================================================
bool MessageLoop::anyPaintPending()
{
    // Asks findPaint instead of looking at needsPaint alone, so a hidden window that is marked
    // does not count. If it did, runOnce would never wait while such a window existed.
    MessageFilter all;
    HWND unused = nullptr;
    return findPaint (all, unused);
}

bool MessageLoop::findPaint (const MessageFilter& filter, HWND& result)
{
    // A filter window of -1 asks for messages without a window, and a paint always has one.
    if (! filter.acceptsNumber (WM_PAINT) || filter.hwnd == (HWND) -1)
        return false;

    std::vector<HWND> candidates;

    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());

        for (auto hwnd : registry.allWindows())
        {
            auto* w = registry.find (hwnd);

            if (w->needsPaint && (filter.hwnd == nullptr || registry.isSameOrDescendant (hwnd, filter.hwnd)))
                candidates.push_back (hwnd);
        }
    }

    // A window that is not shown keeps its update region until it is.
    for (auto hwnd : candidates)
    {
        if (StandInWindows::isShown (hwnd))
        {
            result = hwnd;
            return true;
        }
    }

    return false;
}

void MessageLoop::deliverPaints()
{
    std::vector<HWND> candidates;

    {
        auto& registry = WindowRegistry::get();
        RegistryLock sl (registry.lock());

        for (auto hwnd : registry.allWindows())
            if (registry.find (hwnd)->needsPaint)
                candidates.push_back (hwnd);
    }

    // Each window at most once per turn, even when its procedure leaves it invalid.
    for (auto hwnd : candidates)
    {
        // Painting an earlier window may have destroyed this one or already painted it through a
        // nested loop, so it is looked up again by handle; a pointer kept from the first pass
        // could dangle.
        bool stillNeedsPaint = false;

        {
            auto& registry = WindowRegistry::get();
            RegistryLock sl (registry.lock());
            auto* w = registry.find (hwnd);
            stillNeedsPaint = w != nullptr && w->needsPaint;
        }

        if (stillNeedsPaint && StandInWindows::isShown (hwnd))
        {
            MSG paint { hwnd, WM_PAINT, 0, 0, MessageQueue::currentTime(), lastCursor };
            dispatch (paint);
        }
    }
}

void MessageLoop::remember (const QueuedMessage& m)
{
    // Called only for messages that leave the queue, so a press that was merely peeked at does not
    // replace the one TranslateMessage may still ask about.
    if (m.msg.message == WM_KEYDOWN)
        lastKeyDown = m;
}

//==============================================================================
BOOL MessageLoop::runOnce (int timeoutMs)
{
    auto& queue = MessageQueue::get();
    // Work that is already waiting turns the wait into a poll of 0 ms. With a timeout of 50 and
    // one queued message, the turn starts on that message at once.
    const bool busy = queue.size() > 0 || queue.quitPending() || anyPaintPending();

    // A negative timeout counts as 0, so a turn never blocks without limit. The sources are not
    // pumped here because the turn pumps them once at its end.
    waitAndGather (busy ? 0 : std::max (timeoutMs, 0), false);

    // The messages that are waiting now; what their handlers post waits for the next turn, so a
    // message that posts itself again cannot hold the loop.
    for (auto count = queue.size(); count > 0; --count)
    {
        QueuedMessage m;

        // A handler may have run a nested loop or removed messages, leaving fewer than were
        // counted.
        if (! queue.takeFront (m))
            break;

        // This is a WM_QUIT that was posted like any other message; PostQuitMessage sets a flag
        // instead, which is read after the batch.
        if (m.msg.message == WM_QUIT)
            return FALSE;

        dispatch (m.msg);

        // No TranslateMessage is involved in this path, so the character follows its key press
        // directly, ahead of anything the key handler posted.
        if (m.msg.message == WM_KEYDOWN && m.character != 0)
        {
            MSG typed { m.msg.hwnd, WM_CHAR, (WPARAM) m.character, m.msg.lParam, m.msg.time, m.msg.pt };
            dispatch (typed);
        }
    }

    int exitCode = 0;

    if (queue.takeQuit (true, exitCode))
        return FALSE;

    deliverPaints();
    EventSourceList::get().pumpAll();

    // Asked a second time because a paint or a pump may have requested the quit; the caller learns
    // of it now and not a turn later.
    return queue.takeQuit (true, exitCode) ? FALSE : TRUE;
}

BOOL MessageLoop::getMessage (MSG& msg, const MessageFilter& filter)
{
    auto& queue = MessageQueue::get();

    for (;;)
    {
        QueuedMessage m;

        // Nothing is gathered while the queue, a quit or a paint can still answer; only an idle
        // pass reaches the wait below.
        if (queue.take (filter, true, m))
        {
            remember (m);
            msg = m.msg;
            return msg.message == WM_QUIT ? FALSE : TRUE;
        }

        int exitCode = 0;

        if (queue.takeQuit (true, exitCode))
        {
            // A quit is handed out whatever the filter says, so a caller that waits for one
            // window's messages still ends.
            msg = { nullptr, WM_QUIT, (WPARAM) exitCode, 0, MessageQueue::currentTime(), lastCursor };
            return FALSE;
        }

        HWND hwnd = nullptr;

        // Handing out the paint leaves needsPaint set. The same WM_PAINT comes back on the next
        // call until dispatch clears the flag or the window is hidden.
        if (findPaint (filter, hwnd))
        {
            msg = { hwnd, WM_PAINT, 0, 0, MessageQueue::currentTime(), lastCursor };
            return TRUE;
        }

        const bool haveSources = ! EventSourceList::get().snapshot().empty();
        waitAndGather (haveSources ? maxBlockingWaitWithSourcesMs : -1, true);
    }
}

BOOL MessageLoop::peekMessage (MSG& msg, const MessageFilter& filter, bool remove)
{
    // Gathers without blocking before looking, so input the X server has already delivered can be
    // found by this very call.
    waitAndGather (0, true);

    auto& queue = MessageQueue::get();
    QueuedMessage m;

    if (queue.take (filter, remove, m))
    {
        if (remove)
            remember (m);

        msg = m.msg;
        return TRUE;
    }

    int exitCode = 0;

    // Without removal the quit stays pending, and the next peek or get reports it again.
    if (queue.takeQuit (remove, exitCode))
    {
        msg = { nullptr, WM_QUIT, (WPARAM) exitCode, 0, MessageQueue::currentTime(), lastCursor };
        return TRUE;
    }

    HWND hwnd = nullptr;

    if (findPaint (filter, hwnd))
    {
        msg = { hwnd, WM_PAINT, 0, 0, MessageQueue::currentTime(), lastCursor };
        return TRUE;
    }

    return FALSE;
}

LRESULT MessageLoop::dispatch (const MSG& msg)
{
    if (msg.hwnd == nullptr)
        return 0;   // a thread message: no window procedure to give it to

    if (msg.message == WM_PAINT)
    {
        // Handed out means validated, unless the procedure invalidates again while painting.
        auto& registry = WindowRegistry::get();
        // The lock ends with this block, before the send below, so the window procedure is free to
        // reach code that takes it.
        RegistryLock sl (registry.lock());

        if (auto* w = registry.find (msg.hwnd))
            w->needsPaint = false;
    }

    return StandInWindows::send (msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// Answers TRUE for every key press and release, whether or not a character results.
BOOL MessageLoop::translate (const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP)
        return FALSE;

    // Window, key, flags and time must all agree with the press last handed out on this thread. An
    // older press, or one the caller made up, yields no character.
    if (msg.message == WM_KEYDOWN && lastKeyDown.character != 0 && lastKeyDown.msg.hwnd == msg.hwnd
         && lastKeyDown.msg.wParam == msg.wParam && lastKeyDown.msg.lParam == msg.lParam
         && lastKeyDown.msg.time == msg.time)
    {
        QueuedMessage typed;
        typed.msg = { msg.hwnd, WM_CHAR, (WPARAM) lastKeyDown.character, msg.lParam, msg.time, msg.pt };
        // Forgotten once used, so translating the same press twice types one character.
        lastKeyDown = {};
        // Placed at the front so that the character arrives before input already queued behind the
        // press, such as the WM_KEYUP of the same key.
        MessageQueue::get().postFront (typed);
    }

    return TRUE;
}

//==============================================================================
extern "C" BOOL Win32StandIn_RunLoopOnce (int timeoutMs)
{
    return MessageLoop::get().runOnce (timeoutMs);
}

extern "C" BOOL GetMessageW (LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (msg == nullptr)
    {
        LastError::set (ERROR_INVALID_PARAMETER);
        return -1;   // GetMessage's error answer
    }

    return MessageLoop::get().getMessage (*msg, { hwnd, filterMin, filterMax });
}

extern "C" BOOL PeekMessageW (LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    if (msg == nullptr)
    {
        LastError::set (ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    return MessageLoop::get().peekMessage (*msg, { hwnd, filterMin, filterMax }, (removeMsg & PM_REMOVE) != 0);
}

extern "C" BOOL TranslateMessage (const MSG* msg)
{
    return msg != nullptr ? MessageLoop::get().translate (*msg) : FALSE;
}

extern "C" LRESULT DispatchMessageW (const MSG* msg)
{
    return msg != nullptr ? MessageLoop::get().dispatch (*msg) : 0;
}

extern "C" BOOL PostMessageW (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted: the message is queued as a thread message, which getMessage can
    // hand out but dispatch gives to no procedure.
    if (hwnd != nullptr && ! IsWindow (hwnd))
    {
        LastError::set (ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }

    QueuedMessage m;
    m.msg = { hwnd, message, wParam, lParam, MessageQueue::currentTime(), {} };
    MessageQueue::get().post (m);
    return TRUE;
}

extern "C" BOOL PostMessageA (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageW (hwnd, message, wParam, lParam);
}

extern "C" void PostQuitMessage (int exitCode)
{
    MessageQueue::get().postQuit (exitCode);
}

#pragma once

#include "MessageQueue.h"

#include <X11/Xlib.h>

// The message loop of the process's UI thread: waits on the X connection, the queue's wake-up
// descriptor and the event sources' descriptors, turns X events into window messages, and
// delivers queued messages, paints and event-source pumps. Win32StandIn_RunLoopOnce,
// GetMessageW, PeekMessageW, TranslateMessage and DispatchMessageW are its faces.
// Process-wide, reached through MessageLoop::get(); used from one thread.
class MessageLoop
{
public:
    static MessageLoop& get();

    MessageLoop (const MessageLoop&) = delete;
    MessageLoop& operator= (const MessageLoop&) = delete;

    BOOL runOnce (int timeoutMs);
    BOOL getMessage (MSG&, const MessageFilter&);
    BOOL peekMessage (MSG&, const MessageFilter&, bool remove);
    LRESULT dispatch (const MSG&);
    BOOL translate (const MSG&);

private:
    MessageLoop() = default;

    // Polls for at most timeoutMs (0 when X events are already queued in Xlib, which would not
    // wake a poll), then reads every X event that is pending and handles it; pumps the event
    // sources too when pumpSources is set.
    void waitAndGather (int timeoutMs, bool pumpSources);
    void drainXEvents();
    void handleXEvent (XEvent&);
    void queueInput (HWND, UINT message, WPARAM, LPARAM, int rootX, int rootY, uint32_t character = 0);

    bool anyPaintPending();
    bool findPaint (const MessageFilter&, HWND& result);
    void deliverPaints();
    void remember (const QueuedMessage&);

    POINT lastCursor {};
};

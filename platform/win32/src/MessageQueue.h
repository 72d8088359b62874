#pragma once

#include <win32/windows.h>

#include <deque>
#include <functional>
#include <mutex>

// One message waiting in the queue, with the character its key press produced (what
// TranslateMessage turns into WM_CHAR); 0 for everything else.
struct QueuedMessage
{
    MSG msg {};
    uint32_t character = 0;
};

// Which queued messages a GetMessageW/PeekMessageW call asks for.
struct MessageFilter
{
    HWND hwnd = nullptr;        // null: all; (HWND) -1: thread messages only; else the window and its children
    UINT first = 0, last = 0;   // both 0: every message

    bool acceptsNumber (UINT message) const noexcept
    {
        return (first == 0 && last == 0) || (message >= first && message <= last);
    }
};

// The message thread's queue: posted messages (from any thread) and input translated from X
// events, in the order they arrived, plus the quit request of PostQuitMessage. A post wakes the
// loop through an eventfd that the loop polls beside its X connection.
// Process-wide (the process has one message thread), reached through MessageQueue::get().
class MessageQueue
{
public:
    static MessageQueue& get();

    MessageQueue (const MessageQueue&) = delete;
    MessageQueue& operator= (const MessageQueue&) = delete;

    void post (const QueuedMessage&);
    void postFront (const QueuedMessage&);

    // Mouse moves are merged as Windows does: a newer move replaces one for the same window that
    // is still the last message in the queue.
    void postMouseMove (const QueuedMessage&);

    // The first message the filter accepts, removed when remove is set.
    bool take (const MessageFilter&, bool remove, QueuedMessage& result);
    bool takeFront (QueuedMessage& result);
    size_t size();

    // Drops every message for a window that goes away (DestroyWindow flushes them on Windows).
    void removeMessagesFor (const std::function<bool (HWND)>& isGone);

    void postQuit (int exitCode);
    bool quitPending();
    bool takeQuit (bool remove, int& exitCode);

    int wakeDescriptor() const noexcept     { return wakeFd; }
    void wake();
    void clearWake();

    static DWORD currentTime();

private:
    MessageQueue();
    bool matches (const MessageFilter&, const MSG&);

    std::mutex mutex;
    std::deque<QueuedMessage> queue;
    bool quitRequested = false;
    int quitCode = 0;
    int wakeFd = -1;
};

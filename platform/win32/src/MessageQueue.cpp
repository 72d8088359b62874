/*
 * Holds the window messages waiting for the loop, in order, with a quit request kept beside them
 * as a flag. Posting works from any thread: the message is stored under the mutex, then an event
 * descriptor is raised so that a loop asleep in poll wakes. The loop lowers the descriptor with
 * clearWake before it takes messages.
 */
#include "MessageQueue.h"
#include "WindowRegistry.h"

#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

MessageQueue& MessageQueue::get()
{
    // Never destroyed: other threads (DirectShow's graph threads) may still post while the
    // process ends.
    static MessageQueue* instance = new MessageQueue();
    return *instance;
}

MessageQueue::MessageQueue()
    : wakeFd (eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

DWORD MessageQueue::currentTime()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    // Whole milliseconds: 2 s and 500000000 ns give 2500. The cast wraps to 0 after about 49.7
    // days, so compare times by unsigned difference.
    return (DWORD) ((uint64_t) t.tv_sec * 1000u + (uint64_t) t.tv_nsec / 1000000u);
}

void MessageQueue::post (const QueuedMessage& message)
{
    {
        std::lock_guard<std::mutex> sl (mutex);
        queue.push_back (message);
    }

    wake();
}

void MessageQueue::postFront (const QueuedMessage& message)
{
    {
        std::lock_guard<std::mutex> sl (mutex);
        queue.push_front (message);
    }

    wake();
}

void MessageQueue::postMouseMove (const QueuedMessage& message)
{
    {
        std::lock_guard<std::mutex> sl (mutex);

        // Only the last entry is replaced, so a move never passes other input: move, click, move
        // stays three messages, while two moves in a row become one.
        if (! queue.empty() && queue.back().msg.message == WM_MOUSEMOVE && queue.back().msg.hwnd == message.msg.hwnd)
            queue.back() = message;
        else
            queue.push_back (message);
    }

    wake();
}

bool MessageQueue::matches (const MessageFilter& filter, const MSG& msg)
{
    if (! filter.acceptsNumber (msg.message))
        return false;

    if (filter.hwnd == nullptr)
        return true;

    if (filter.hwnd == (HWND) -1)
        return msg.hwnd == nullptr;

    if (msg.hwnd == filter.hwnd)
        return true;

    auto& registry = WindowRegistry::get();
    // take calls this with the queue's mutex held, so the order is queue first, registry second.
    // Code that holds the registry lock must not call into the queue, or two threads could
    // deadlock.
    std::lock_guard<std::mutex> sl (registry.lock());
    return registry.isSameOrDescendant (msg.hwnd, filter.hwnd);
}

bool MessageQueue::take (const MessageFilter& filter, bool remove, QueuedMessage& result)
{
    std::lock_guard<std::mutex> sl (mutex);

    for (auto iter = queue.begin(); iter != queue.end(); ++iter)
    {
        if (matches (filter, iter->msg))
        {
            result = *iter;

            if (remove)
                queue.erase (iter);

            return true;
        }
    }

    return false;
}

bool MessageQueue::takeFront (QueuedMessage& result)
{
    std::lock_guard<std::mutex> sl (mutex);

    if (queue.empty())
        return false;

    result = queue.front();
    queue.pop_front();
    return true;
}

size_t MessageQueue::size()
{
    std::lock_guard<std::mutex> sl (mutex);
    return queue.size();
}

// isGone runs under the queue's mutex and must not use the queue itself. Thread messages, which
// have no window, are kept.
void MessageQueue::removeMessagesFor (const std::function<bool (HWND)>& isGone)
{
    std::lock_guard<std::mutex> sl (mutex);

    for (auto iter = queue.begin(); iter != queue.end();)
    {
        if (iter->msg.hwnd != nullptr && isGone (iter->msg.hwnd))
            iter = queue.erase (iter);
        else
            ++iter;
    }
}

void MessageQueue::postQuit (int exitCode)
{
    {
        std::lock_guard<std::mutex> sl (mutex);
        // Two requests before the loop looks make one quit, with the later exit code.
        quitRequested = true;
        quitCode = exitCode;
    }

    wake();
}

bool MessageQueue::quitPending()
{
    std::lock_guard<std::mutex> sl (mutex);
    return quitRequested;
}

bool MessageQueue::takeQuit (bool remove, int& exitCode)
{
    std::lock_guard<std::mutex> sl (mutex);

    if (! quitRequested)
        return false;

    exitCode = quitCode;

    if (remove)
        quitRequested = false;

    return true;
}

void MessageQueue::wake()
{
    if (wakeFd >= 0)
    {
        // The counter adds up: three posts make it 3, and a single read returns 3 and resets it to
        // 0.
        uint64_t one = 1;
        [[maybe_unused]] auto written = write (wakeFd, &one, sizeof (one));
    }
}

void MessageQueue::clearWake()
{
    if (wakeFd >= 0)
    {
        uint64_t value = 0;
        // The descriptor is non-blocking, so with nothing posted the read fails at once instead of
        // stalling the loop.
        [[maybe_unused]] auto got = read (wakeFd, &value, sizeof (value));
    }
}

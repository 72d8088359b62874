/*
    On Windows, JUCE's messages are window messages of the host's UI thread, so the host's own
    message loop runs JUCE's timers, posted messages and window events without knowing about
    JUCE. On Linux JUCE runs its own event loop over file descriptors (its message socket and its X
    connection). This glue, linked into the module, hands that event loop to the Win32 stand-in's
    message loop: the loop polls JUCE's descriptors beside its own and, on every turn, lets JUCE
    dispatch whatever is ready.
*/

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <win32/windows.h>

#include <algorithm>

namespace juce
{
    // JUCE's Linux dispatch of one batch of ready descriptors; declared in no public header.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

// Registers JUCE's event loop as an event source of the stand-in loop for as long as the module
// is loaded: one static instance, made when the module is loaded and destroyed when it is
// unloaded, so the loop never calls into an unloaded module.
class LinuxMessagePump
{
public:
    LinuxMessagePump()
    {
        Win32StandIn_AddEventSource (&source, this);
    }

    ~LinuxMessagePump()
    {
        Win32StandIn_RemoveEventSource (&source, this);
    }

private:
    // A busy JUCE queue must not keep the host loop from its own work: at most this many batches
    // of ready descriptors per turn; the rest waits for the next turn.
    static constexpr int maxDispatchesPerTurn = 64;

    static bool onMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && mm->isThisTheMessageThread();
    }

    static int getFds (void* context, int* fds, int maxFds)
    {
        // Descriptors only while there is a JUCE message thread and the loop runs on it:
        // elsewhere nobody would drain them, and a readable descriptor would keep waking the
        // loop. Asked on every turn, since JUCE's X connection appears with its first window.
        if (! onMessageThread())
            return 0;

        auto registered = juce::LinuxEventLoopInternal::getRegisteredFds();
        auto count = std::min ((int) registered.size(), maxFds);
        std::copy_n (registered.begin(), count, fds);
        return count;
    }

    static void pump (void* context)
    {
        auto& self = *static_cast<LinuxMessagePump*> (context);

        // A JUCE callback may run a loop of its own that turns the stand-in loop again (a modal
        // loop); that inner turn must not dispatch JUCE's queue from inside its own dispatch.
        if (self.pumping || ! onMessageThread())
            return;

        self.pumping = true;
        const struct Reset { bool& flag; ~Reset() { flag = false; } } reset { self.pumping };

        // Each descriptor's callback, whether or not it is readable now: events Xlib has already
        // read into its queue no longer make the X connection readable. Both of JUCE's callbacks
        // (the message socket and the X connection) return at once when nothing is pending.
        for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        {
            if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
                return;

            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
        }

        // Then whatever became ready meanwhile. JUCE's dispatch would spin for ever once the
        // message manager (and with it its run loop) is gone, so check before every batch.
        for (int i = 0; i < maxDispatchesPerTurn; ++i)
        {
            if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
                 || ! juce::dispatchNextMessageOnSystemQueue (true))
                break;
        }
    }

    const Win32StandInEventSource source { getFds, pump };
    bool pumping = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinuxMessagePump)
};

LinuxMessagePump messagePump;

} // namespace

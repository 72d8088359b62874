#pragma once

#include <win32/windows.h>

#include <mutex>
#include <vector>

// The event sources that modules register with the message loop (JUCE's event loop, through the
// module's glue). The loop asks them for descriptors and pumps them on every turn; a source
// removed meanwhile (its module unloaded inside a pump) is not called again.
// Process-wide, reached through EventSourceList::get().
class EventSourceList
{
public:
    struct Entry
    {
        const Win32StandInEventSource* source;
        void* context;
        bool operator== (const Entry& other) const noexcept  { return source == other.source && context == other.context; }
    };

    static EventSourceList& get();

    EventSourceList (const EventSourceList&) = delete;
    EventSourceList& operator= (const EventSourceList&) = delete;

    void add (const Win32StandInEventSource*, void* context);
    void remove (const Win32StandInEventSource*, void* context);
    std::vector<Entry> snapshot();
    bool contains (const Entry&);

    // Every descriptor the current sources want polled, without duplicates.
    void collectDescriptors (std::vector<int>& fds);

    // Calls each source's pump, skipping any that was removed since the turn began.
    void pumpAll();

private:
    EventSourceList() = default;

    std::mutex mutex;
    std::vector<Entry> entries;
};

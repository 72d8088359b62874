/*
 * Keeps the process-wide list of source and context pairs that the exported functions add and
 * remove. The message loop calls collectDescriptors before it polls and pumpAll afterwards. Both
 * walk a copy of the list, so no callback runs with the mutex held and a callback may itself add
 * or remove sources.
 */
#include "EventSourceList.h"

#include <algorithm>

EventSourceList& EventSourceList::get()
{
    // Never destroyed: a module unregisters its source from its own static destructors, which at
    // process exit may run after ours.
    static EventSourceList* instance = new EventSourceList();
    return *instance;
}

void EventSourceList::add (const Win32StandInEventSource* source, void* context)
{
    if (source == nullptr)
        return;

    std::lock_guard<std::mutex> sl (mutex);
    Entry entry { source, context };

    // A pair is held once, so adding it twice needs only one remove; the same source with another
    // context is a separate entry.
    if (std::find (entries.begin(), entries.end(), entry) == entries.end())
        entries.push_back (entry);
}

void EventSourceList::remove (const Win32StandInEventSource* source, void* context)
{
    std::lock_guard<std::mutex> sl (mutex);
    entries.erase (std::remove (entries.begin(), entries.end(), Entry { source, context }), entries.end());
}

std::vector<EventSourceList::Entry> EventSourceList::snapshot()
{
    std::lock_guard<std::mutex> sl (mutex);
    return entries;
}

bool EventSourceList::contains (const Entry& entry)
{
    std::lock_guard<std::mutex> sl (mutex);
    return std::find (entries.begin(), entries.end(), entry) != entries.end();
}

void EventSourceList::collectDescriptors (std::vector<int>& fds)
{
    constexpr int maxFdsPerSource = 64;

    for (auto& entry : snapshot())
    {
        if (entry.source->getFds == nullptr || ! contains (entry))
            continue;

        int buffer[maxFdsPerSource] = {};
        // The reported count is forced into 0 to 64: -1 adds nothing, and 70 reads only the 64
        // slots that exist.
        auto count = std::clamp (entry.source->getFds (entry.context, buffer, maxFdsPerSource), 0, maxFdsPerSource);

        for (int i = 0; i < count; ++i)
            if (buffer[i] >= 0 && std::find (fds.begin(), fds.end(), buffer[i]) == fds.end())
                fds.push_back (buffer[i]);
    }
}

void EventSourceList::pumpAll()
{
    // A source added by one of these pumps is not in the copy, so it is first pumped on the next
    // call.
    for (auto& entry : snapshot())
        if (entry.source->pump != nullptr && contains (entry))
            entry.source->pump (entry.context);
}

extern "C" void Win32StandIn_AddEventSource (const Win32StandInEventSource* source, void* context)
{
    EventSourceList::get().add (source, context);
}

extern "C" void Win32StandIn_RemoveEventSource (const Win32StandInEventSource* source, void* context)
{
    EventSourceList::get().remove (source, context);
}

extern "C" int Win32StandIn_EventSourceCount (void)
{
    return (int) EventSourceList::get().snapshot().size();
}

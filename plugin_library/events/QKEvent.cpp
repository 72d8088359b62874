#include "QKEvent.h"
#include "QKException.h"

#include <juce_events/juce_events.h>

#include <algorithm>

QKEventListenerContainer::Registry& QKEventListenerContainer::getRegistry()
{
    static Registry registry;
    return registry;
}

void QKEventListenerContainer::addListener (std::type_index type, std::unique_ptr<QKBaseEventListener> listener)
{
    getRegistry().lists[type].push_back (std::move (listener));
}

void QKEventListenerContainer::removeListeners (const void* ownerKey)
{
    auto& registry = getRegistry();

    for (auto& [type, list] : registry.lists)
    {
        if (registry.dispatchDepth > 0)
        {
            // A dispatch may be walking this list by position: empty the entries, keep their places,
            // and keep the listener alive in case one of its calls is still running.
            for (auto& entry : list)
                if (entry != nullptr && entry->ownerKey == ownerKey)
                    registry.removedDuringDispatch.push_back (std::move (entry));
        }
        else
        {
            list.erase (std::remove_if (list.begin(), list.end(),
                                        [ownerKey] (const auto& entry)
                                        { return entry == nullptr || entry->ownerKey == ownerKey; }),
                        list.end());
        }
    }
}

void QKEventListenerContainer::dispatch (const QKEvent& event)
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
        throw QKException (5);

    auto& registry = getRegistry();
    const std::type_index type (typeid (event));

    struct DepthGuard
    {
        explicit DepthGuard (Registry& r) : registry (r) { ++registry.dispatchDepth; }

        ~DepthGuard()
        {
            if (--registry.dispatchDepth > 0)
                return;

            // The outermost dispatch is over: now the removed listeners can go, and their empty places.
            auto removed = std::move (registry.removedDuringDispatch);
            registry.removedDuringDispatch.clear();

            for (auto& [t, list] : registry.lists)
                list.erase (std::remove (list.begin(), list.end(), nullptr), list.end());

            removed.clear();
        }

        Registry& registry;
    };

    auto& list = registry.lists[type];   // a type never seen gets an empty list
    const DepthGuard guard (registry);
    const size_t count = list.size();

    // By position, up to the length at the start: listeners added meanwhile wait for the next
    // dispatch, removed ones have left an empty place. (A rehash of the map moves no list.)
    for (size_t i = 0; i < count; ++i)
        if (auto* listener = list[i].get())
            listener->onEvent (event);
}

void QKEventListenerContainer::sendEvent (const QKEvent& event)
{
    getRegistry();
    dispatch (event);
}

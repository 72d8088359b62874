#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

/** Base of every event sent through the event bus. */
class QKEvent
{
public:
    virtual ~QKEvent() = default;
};

/** Sent by the plug-in object after it re-read the host's interface colours. */
class AEColorsChangedEvent : public QKEvent
{
};

/** A registered listener: owned by the registry, identified by the object that owns it. */
class QKBaseEventListener
{
public:
    explicit QKBaseEventListener (const void* ownerKey) : ownerKey (ownerKey) {}
    virtual ~QKBaseEventListener() = default;
    virtual void onEvent (const QKEvent&) = 0;

    const void* const ownerKey;
};

/** A listener for events of type T that forwards them to a function object. */
template <typename T>
class QKEventListener : public QKBaseEventListener
{
public:
    QKEventListener (const void* ownerKey, std::function<void (const T&)> fn)
        : QKBaseEventListener (ownerKey), function (std::move (fn)) {}

    void onEvent (const QKEvent& e) override
    {
        function (dynamic_cast<const T&> (e));   // a mismatch is std::bad_cast
    }

    std::function<void (const T&)> function;
};

/** The process-wide registry from event type to its listeners, in registration order.

    Events are dispatched synchronously on JUCE's message thread only. A handler may add or remove
    listeners while a dispatch runs: the dispatch calls only the listeners that were registered when
    it began and are still registered, and a listener removed meanwhile is destroyed only when the
    outermost dispatch has returned.
*/
class QKEventListenerContainer
{
public:
    struct Registry
    {
        std::unordered_map<std::type_index, std::vector<std::unique_ptr<QKBaseEventListener>>> lists;
        int dispatchDepth = 0;
        std::vector<std::unique_ptr<QKBaseEventListener>> removedDuringDispatch;
    };

    static Registry& getRegistry();
    static void addListener (std::type_index type, std::unique_ptr<QKBaseEventListener> listener);
    static void removeListeners (const void* ownerKey);
    /** Delivers the event to the listeners of its exact dynamic type; off the message thread it
        throws QKException code 5 and calls nobody. */
    static void dispatch (const QKEvent& event);
    static void sendEvent (const QKEvent& event);
};

/** Derive from this to receive events of type T in onEvent; registration lasts as long as the object. */
template <typename T>
class QKStaticEventListener : public QKEventListenerContainer
{
public:
    QKStaticEventListener()
    {
        const void* key = static_cast<const QKEventListenerContainer*> (this);
        addListener (std::type_index (typeid (T)),
                     std::make_unique<QKEventListener<T>> (key, [this] (const T& e) { onEvent (e); }));
    }

    virtual ~QKStaticEventListener()
    {
        removeListeners (static_cast<const QKEventListenerContainer*> (this));
    }

    virtual void onEvent (const T& event) = 0;
};

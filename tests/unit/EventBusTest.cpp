/*
 * Checks that listeners register when constructed and drop out when destroyed, and that sendEvent
 * calls those of the event's exact type in registration order. Recorder logs its calls through
 * callLog, which the fixture points at the running test's log. Its optional action lets a handler
 * add or destroy listeners, or throw, in the middle of a dispatch.
 */
#include "QKEvent.h"
#include "QKException.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <thread>

namespace
{
    struct OtherEvent : QKEvent {};
    struct DerivedColorsEvent : AEColorsChangedEvent {};

    std::vector<std::string>* callLog = nullptr;

    struct Recorder : QKStaticEventListener<AEColorsChangedEvent>
    {
        explicit Recorder (std::string n) : name (std::move (n)) {}
        // Logs before running the action, because the action may delete this object or throw; no
        // member is touched after it returns.
        void onEvent (const AEColorsChangedEvent&) override
        {
            callLog->push_back (name);
            if (action) action();
        }

        std::string name;
        std::function<void()> action;
    };

    struct EventBusTest : ::testing::Test
    {
        // The message manager takes the thread that creates it as the message thread, so the
        // test's own thread may send events.
        void SetUp() override    { juce::MessageManager::getInstance(); callLog = &log; }
        void TearDown() override { callLog = nullptr; juce::MessageManager::deleteInstance(); }

        size_t listenersFor (const std::type_info& t)
        {
            auto& lists = QKEventListenerContainer::getRegistry().lists;
            // Unlike operator[], find adds no list, so counting cannot create the entry that a
            // test then looks for.
            auto it = lists.find (std::type_index (t));
            return it == lists.end() ? 0 : it->second.size();
        }

        std::vector<std::string> log;
    };
}

TEST_F (EventBusTest, DeliversInRegistrationOrderToTheExactTypeOnly)
{
    Recorder a ("a"), b ("b"), c ("c");
    QKEventListenerContainer::sendEvent (AEColorsChangedEvent());
    EXPECT_EQ (log, (std::vector<std::string> { "a", "b", "c" }));

    log.clear();
    QKEventListenerContainer::sendEvent (DerivedColorsEvent());   // listeners of a base type are not called
    QKEventListenerContainer::sendEvent (OtherEvent());
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (listenersFor (typeid (OtherEvent)), 0u);            // an unseen type gets an empty list
    EXPECT_TRUE (QKEventListenerContainer::getRegistry().lists.count (std::type_index (typeid (OtherEvent))));
}

TEST_F (EventBusTest, DestroyingAListenerRemovesOnlyItsOwnAndKeepsTheOrder)
{
    Recorder a ("a");
    auto b = std::make_unique<Recorder> ("b");
    Recorder c ("c");
    b.reset();

    QKEventListenerContainer::sendEvent (AEColorsChangedEvent());
    EXPECT_EQ (log, (std::vector<std::string> { "a", "c" }));
    EXPECT_EQ (listenersFor (typeid (AEColorsChangedEvent)), 2u);
}

TEST_F (EventBusTest, AListenerRemovedDuringADispatchIsNotCalledAndOutlivesItsOwnCall)
{
    Recorder a ("a");
    auto b = std::make_unique<Recorder> ("b");
    auto c = std::make_unique<Recorder> ("c");

    // "b" deletes itself and "c" while its own call runs.
    b->action = [&] { c.reset(); b.reset(); };

    // "c" is still waiting its turn when "b" destroys it, so the running dispatch has to skip its
    // place.
    QKEventListenerContainer::sendEvent (AEColorsChangedEvent());
    EXPECT_EQ (log, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ (listenersFor (typeid (AEColorsChangedEvent)), 1u);   // the empty places are gone afterwards

    log.clear();
    QKEventListenerContainer::sendEvent (AEColorsChangedEvent());
    EXPECT_EQ (log, (std::vector<std::string> { "a" }));
}

TEST_F (EventBusTest, AListenerAddedDuringADispatchWaitsForTheNextOne)
{
    Recorder a ("a");
    std::unique_ptr<Recorder> late;
    // The null check keeps the second dispatch from replacing the listener that it is about to
    // call.
    a.action = [&] { if (late == nullptr) late = std::make_unique<Recorder> ("late"); };

    QKEventListenerContainer::sendEvent (AEColorsChangedEvent());
    EXPECT_EQ (log, (std::vector<std::string> { "a" }));

    log.clear();
    QKEventListenerContainer::sendEvent (AEColorsChangedEvent());
    EXPECT_EQ (log, (std::vector<std::string> { "a", "late" }));
}

TEST_F (EventBusTest, SendingFromAnotherThreadFailsWithCode5AndCallsNobody)
{
    Recorder a ("a");
    int code = 0;

    // The exception is caught inside the thread because one escaping from there would end the
    // process. The join comes before code is read, so the two threads do not race on it.
    std::thread ([&]
    {
        try { QKEventListenerContainer::sendEvent (AEColorsChangedEvent()); }
        catch (const QKException& e) { code = e.code; }
    }).join();

    EXPECT_EQ (code, 5);
    EXPECT_TRUE (log.empty());
}

TEST_F (EventBusTest, AFailingHandlerEndsTheDispatchAndReachesTheSender)
{
    Recorder a ("a"), b ("b");
    a.action = [] { throw QKException (4, "boom"); };

    EXPECT_THROW (QKEventListenerContainer::sendEvent (AEColorsChangedEvent()), QKException);
    EXPECT_EQ (log, (std::vector<std::string> { "a" }));
    // The depth has to return to 0 on the throwing path too, or the bus would still count a
    // dispatch as running.
    EXPECT_EQ (QKEventListenerContainer::getRegistry().dispatchDepth, 0);
}

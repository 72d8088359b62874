#pragma once

// Running JUCE's message loop from a test that owns the message thread.
#include <juce_events/juce_events.h>
#include <functional>

namespace testloop
{
    /** Runs the message loop until the condition holds or the time is up; true when it held. */
    inline bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return condition();

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return true;
    }

    /** Delivers every message posted so far: a message posted now arrives after all of them. */
    inline void drainMessages()
    {
        bool delivered = false;
        juce::MessageManager::callAsync ([&delivered] { delivered = true; });
        dispatchUntil ([&delivered] { return delivered; }, 5000);
    }
}

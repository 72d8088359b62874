#pragma once

#include "QKHttpResponse.h"

#include <juce_events/juce_events.h>
#include <functional>

/** Carries a finished request's response from the worker thread to the message thread and
    hands it to the requester's reply callback there. Posted by the HTTP job; JUCE owns and
    deletes it. */
class QKHttpAsyncResponseMessage : public juce::MessageManager::MessageBase
{
public:
    using Callback = std::function<void (const QKHttpResponse&)>;

    QKHttpAsyncResponseMessage (QKHttpResponse&& response, Callback callback);
    ~QKHttpAsyncResponseMessage() override;

    void messageCallback() override;

    QKHttpResponse response;
    Callback callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QKHttpAsyncResponseMessage)
};

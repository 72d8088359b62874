#pragma once

#include "QKEvent.h"

#include <juce_core/juce_core.h>

/** Sent on the message thread when the update service answered a check with an update record;
    the main panel turns it into the update dialog or the no-update message. Built on the stack
    and valid only while it is being dispatched. */
class WSUpdateCheckReceivedEvent : public QKEvent
{
public:
    ~WSUpdateCheckReceivedEvent() override = default;

    bool updateRequired = false;
    juce::String newVersion;
    juce::String releaseNotes;
    juce::String url;            // the download page, as the service sent it
    bool userInitiated = false;  // asked for from the menu, not the start-up check
};

#pragma once

#include "QKHttpRequest.h"

/** What goes on the wire for a request, and how the reply's header lines are read: one rule for
    every platform's connection, so that each sends the same request JUCE's web input stream sent
    and reports the same header fields. Internal to the connections. */
namespace QKHttpWireFormat
{
    struct Outgoing
    {
        juce::String address;            // with the parameters in its query for a GET
        bool post = false;
        juce::MemoryBlock body;          // a POST's form-encoded parameters and post data
        juce::StringArray headerFields;  // "Name: value", the POST's two fields
    };

    /** A POST carries the address's parameters form-encoded in its body (and any post data of the
        address after them), with "Content-Type: application/x-www-form-urlencoded" and
        "Content-length: "; a GET carries them in the query string. */
    Outgoing describe (const QKHttpRequest& request);

    /** The header lines of a reply ("Name: value", the status line left out) as fields whose
        keys compare without case; a name that comes more than once has its values joined by a
        comma. */
    juce::StringPairArray parseHeaderLines (const juce::StringArray& lines);
}

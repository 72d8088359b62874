#include "QKHttpWireFormat.h"

namespace QKHttpWireFormat
{
    namespace
    {
        /** The parameters form-encoded as JUCE encodes them for a POST body: its query string
            without the "?" (and without the anchor, which a body does not carry). */
        juce::String formEncodedParameters (const juce::URL& url)
        {
            return url.withAnchor ({}).getQueryString().substring (1);
        }
    }

    Outgoing describe (const QKHttpRequest& request)
    {
        Outgoing outgoing;
        const auto& extraBody = request.address.getPostDataAsMemoryBlock();

        // Post data alone forces a POST: with usePost false, the parameters stay in the address
        // and the body holds only that data.
        outgoing.post = request.usePost || ! extraBody.isEmpty();
        outgoing.address = request.address.toString (! request.usePost);

        if (outgoing.post)
        {
            {
                // The inner scope ends the stream before getSize is read below, since its
                // destructor trims the block to the bytes written.
                juce::MemoryOutputStream body (outgoing.body, false);

                if (request.usePost)
                    body << formEncodedParameters (request.address);

                body << extraBody;
            }

            outgoing.headerFields.add ("Content-Type: application/x-www-form-urlencoded");
            outgoing.headerFields.add ("Content-length: " + juce::String ((juce::int64) outgoing.body.getSize()));
        }

        return outgoing;
    }

    juce::StringPairArray parseHeaderLines (const juce::StringArray& lines)
    {
        juce::StringPairArray fields;

        for (const auto& line : lines)
        {
            const auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
            const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
            // An absent name reads as empty, so "a" then "b" gives "a,b", while an empty earlier
            // value is simply replaced.
            const auto previous = fields[key];

            fields.set (key, previous.isNotEmpty() ? previous + "," + value : value);
        }

        return fields;
    }
}

#include "QKHttpWireFormat.h"

namespace QKHttpWireFormat
{
    namespace
    {
        /** The parameters form-encoded as JUCE encodes them for a POST body. */
        juce::String formEncodedParameters (const juce::URL& url)
        {
            juce::String text;
            const auto& names = url.getParameterNames();
            const auto& values = url.getParameterValues();

            for (int i = 0; i < names.size(); ++i)
            {
                if (i > 0)
                    text << '&';

                text << juce::URL::addEscapeChars (names[i], true);

                if (values[i].isNotEmpty())
                    text << '=' << juce::URL::addEscapeChars (values[i], true);
            }

            return text;
        }
    }

    Outgoing describe (const QKHttpRequest& request)
    {
        Outgoing outgoing;
        const auto& extraBody = request.address.getPostDataAsMemoryBlock();

        outgoing.post = request.usePost || ! extraBody.isEmpty();
        outgoing.address = request.address.toString (! request.usePost);

        if (outgoing.post)
        {
            {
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
            const auto previous = fields[key];

            fields.set (key, previous.isNotEmpty() ? previous + "," + value : value);
        }

        return fields;
    }
}

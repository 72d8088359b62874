/*
 * Decodes a received body to text, leaving encoding detection to JUCE.
 */
#include "QKHttpResponse.h"

juce::String QKHttpResponse::getBodyAsString() const
{
    if (body.isEmpty())
        return {};

    return juce::String::createStringFromData (body.getData(), (int) body.getSize());
}

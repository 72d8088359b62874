/*
 * Keeps one settings string in the host's application-wide persistent data, and runs the host's
 * colour dialog on packed 32-bit ARGB colours. Reading and writing share one section and key and
 * fetch the blob anew on each call. pickColor converts to the host's float pixel on the way in and
 * back to bytes on the way out.
 */
#include "AESettingsText.h"
#include "AEHostContext.h"
#include "AESuiteHandler.h"
#include "QKException.h"

#include <cmath>
#include <vector>

namespace
{
    const char* const settingsSection = "BrindlecoveGlanceway";
    const char* const settingsKey     = "settings";
    constexpr A_u_long readBufferSize = 10000;
}

juce::String readSettingsText()
{
    // Without this test the suite accessor would throw the missing-suite error instead of giving
    // empty text.
    if (! hasSuiteHandler())
        return {};

    auto* suite = AESuiteHandler::getPersistentDataSuite();

    AEGP_PersistentBlobH blob = nullptr;
    throwIfHostError (suite->AEGP_GetApplicationBlob (&blob));

    std::vector<char> buffer (readBufferSize, 0);
    A_u_long fullSize = 0;
    throwIfHostError (suite->AEGP_GetString (blob, settingsSection, settingsKey, "",
                                             readBufferSize, buffer.data(), &fullSize));

    // Never trust the host to have terminated the text inside the buffer.
    size_t length = 0;
    // The bound comes first, so a buffer with no zero byte ends the loop at 10000 without reading
    // past it.
    while (length < buffer.size() && buffer[length] != 0)
        ++length;

    return juce::String::fromUTF8 (buffer.data(), (int) length);
}

void writeSettingsText (const juce::String& text)
{
    if (! hasSuiteHandler())
        return;

    auto* suite = AESuiteHandler::getPersistentDataSuite();

    AEGP_PersistentBlobH blob = nullptr;
    throwIfHostError (suite->AEGP_GetApplicationBlob (&blob));
    throwIfHostError (suite->AEGP_SetString (blob, settingsSection, settingsKey, text.toRawUTF8()));
}

PF_PixelFloat toFloatRGBA (juce::uint32 argb)
{
    PF_PixelFloat p;
    p.alpha = (float) ((argb >> 24) & 0xff) / 255.0f;
    p.red   = (float) ((argb >> 16) & 0xff) / 255.0f;
    p.green = (float) ((argb >> 8) & 0xff) / 255.0f;
    p.blue  = (float) (argb & 0xff) / 255.0f;
    return p;
}

// The fraction is cut off, so 0.5 gives 127.5 and then 127. Values above 1 wrap rather than
// saturate: 2.0 gives 510, whose low 8 bits are 254. The range test looks at the scaled value, so
// a product that overflows to infinity also gives 0.
juce::uint8 floatChannelToByte (float value) noexcept
{
    const float scaled = value * 255.0f;

    // A host answer outside any sensible range (NaN, infinities) must not be undefined behaviour.
    if (! std::isfinite (scaled) || std::abs (scaled) >= 2147483647.0f)
        return 0;

    return (juce::uint8) (((juce::int64) scaled) & 0xff);
}

juce::uint32 fromFloatRGBA (const PF_PixelFloat& c)
{
    return ((juce::uint32) floatChannelToByte (c.alpha) << 24)
         | ((juce::uint32) floatChannelToByte (c.red) << 16)
         | ((juce::uint32) floatChannelToByte (c.green) << 8)
         |  (juce::uint32) floatChannelToByte (c.blue);
}

bool pickColor (juce::uint32 initialColour, juce::uint32& result)
{
    // There is no handler check here, unlike in the settings functions: without a handler this
    // throws the missing-suite error rather than returning false.
    auto* suite = AESuiteHandler::getAppSuite();

    const PF_PixelFloat sample = toFloatRGBA (initialColour);
    PF_PixelFloat picked {};

    if (suite->PF_AppColorPickerDialog ("Pick background color", &sample, true, &picked) != 0)
        return false;

    result = fromFloatRGBA (picked);
    return true;
}

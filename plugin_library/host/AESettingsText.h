#pragma once

#include "AEGPInterface.h"
#include <juce_core/juce_core.h>

/** The settings text kept in the host's application persistent data (section
    "BrindlecoveGlanceway", key "settings"), and the host's colour picker. Message thread only. */

/** The stored text; empty when nothing is stored or the library has no suite handler yet. */
juce::String readSettingsText();

/** Stores the text; does nothing while the library has no suite handler. */
void writeSettingsText (const juce::String& text);

/** Opens the host's colour dialog at `initialColour`; true with `result` set when the user
    confirmed, false with `result` untouched otherwise (a cancel or a host failure). */
bool pickColor (juce::uint32 initialColour, juce::uint32& result);

PF_PixelFloat toFloatRGBA (juce::uint32 argb);
juce::uint32 fromFloatRGBA (const PF_PixelFloat& colour);

/** One float channel (0..1) to 8 bits: times 255 in single precision, truncated, low 8 bits. */
juce::uint8 floatChannelToByte (float value) noexcept;

#pragma once

// Internal to the library and its tests: what the message boxes of AEModalDialog.h do instead of
// showing, so that a test of a path that shows one neither blocks nor needs a user.
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** A test seam, not a setting: receives (icon, caption, message) of every message box instead of
    showing it. An empty hook restores the native boxes. */
using AEMessageBoxHook = std::function<void (juce::MessageBoxIconType, const juce::String&, const juce::String&)>;
void setMessageBoxHook (AEMessageBoxHook hook);

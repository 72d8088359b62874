#pragma once

#include <juce_core/juce_core.h>

/** The user's preview settings: process-wide values that the panel, its flyout menu, the content
    component and both players read and change directly, on the message thread only.

    They persist between runs of the host as the settings document, which the plug-in object reads
    once when it is made (loadSettings) and writes once when it is deleted (saveSettings).
*/
namespace PreviewSettings
{
    enum BackgroundType { transparencyGrid = 1, customColor = 2, compositionBackground = 3 };
    enum ScalingMode { fitUpTo100 = 0, fit = 1, actualSize = 2 };

    extern juce::int32  backgroundType;      // default 1
    extern juce::int32  scalingMode;         // default 0
    extern bool         soundMuted;          // default false
    extern float        soundVolume;         // 0..1, default 1
    extern bool         autoPlay;            // default true
    extern bool         loopPlayback;        // default true
    extern bool         showInfo;            // default true
    extern bool         startupUpdateCheck;  // default true
    extern juce::uint32 backgroundColor;     // packed ARGB, default 0xFF000000

}

/** The settings document for the current values. */
juce::String saveSettings();

/** Reads a settings document into the current values; true when it had a "Settings" element. */
bool loadSettings (const juce::String& text);

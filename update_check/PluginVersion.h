#pragma once

#include <juce_core/juce_core.h>

/** Release stages of a plug-in version; every stage but a release carries a build number. */
enum PluginVersionStage : juce::int32
{
    stageDevelopment = 0,  // written ".0." and the build
    stageAlpha       = 1,  // written "a" and the build
    stageBeta        = 2,  // written "b" and the build
    stageRelease     = 3   // written without suffix or build
};

/** A plug-in version record, as shown to the user and sent to the update service. */
struct PluginVersion
{
    juce::int32 major;
    juce::int32 minor;
    juce::int32 patch;
    juce::int32 stage;
    juce::int32 build;

    /** "1.1.0", "1.1.0a4", "1.1.0b12", "1.1.0.0.7" and so on. */
    juce::String toString() const;
};

/** This product's version: 1.1.0, a release. */
const PluginVersion& getPluginVersion();

/** The text of this product's version: 1.1.0. */
juce::String getPluginVersionString();

/** The platform name that the update service expects: "win". */
juce::String getPlatformName();

/** The host's version as it gave it to the entry point: major, ".", minor. */
juce::String getHostVersionString();

/*
 * Supplies the version and platform texts by which the plug-in and its host are named, built from
 * one constant version and the host's version numbers.
 */
#include "PluginVersion.h"
#include "AEHostContext.h"

juce::String PluginVersion::toString() const
{
    juce::String text;
    text << juce::String (major) << "." << juce::String (minor) << "." << juce::String (patch);

    // The stage decides how the build number is attached: version 1.1.0 with build 3 gives
    // "1.1.0a3" as alpha and "1.1.0.0.3" in development, while a release leaves here without it.
    switch (stage)
    {
        case stageDevelopment: text << ".0."; break;
        case stageAlpha:       text << "a";   break;
        case stageBeta:        text << "b";   break;
        case stageRelease:     return text;
        default:               break;
    }

    return text << juce::String (build);
}

const PluginVersion& getPluginVersion()
{
    static const PluginVersion version { 1, 1, 0, stageRelease, 0 };
    return version;
}

juce::String getPluginVersionString()
{
    return getPluginVersion().toString();
}

juce::String getPlatformName()
{
    // The service knows the product as a Windows plug-in; it keys its answers on this name.
    return "win";
}

juce::String getHostVersionString()
{
    return juce::String ((int) hostMajorVersion) + "." + juce::String ((int) hostMinorVersion);
}

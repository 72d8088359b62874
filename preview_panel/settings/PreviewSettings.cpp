#include "PreviewSettings.h"

#include <juce_data_structures/juce_data_structures.h>
#include <charconv>
#include <cmath>

namespace PreviewSettings
{
    juce::int32  backgroundType     = transparencyGrid;
    juce::int32  scalingMode        = fitUpTo100;
    bool         soundMuted         = false;
    float        soundVolume        = 1.0f;
    bool         autoPlay           = true;
    bool         loopPlayback       = true;
    bool         showInfo           = true;
    bool         startupUpdateCheck = true;
    juce::uint32 backgroundColor    = 0xFF000000;
}

namespace
{
    // At most 6 significant digits, no trailing zeros: "1", "0.5", "0.37". (A double property would
    // be written by JUCE as "1.0".) The stored text must not follow the C library's locale: under a
    // decimal-comma locale printf writes "0,5", which reads back as 0.
    juce::String volumeText (float volume)
    {
        char text[32];
        const auto written = std::to_chars (text, text + sizeof (text), (double) volume, std::chars_format::general, 6);
        return juce::String (text, (size_t) (written.ptr - text));
    }
}

juce::String saveSettings()
{
    using namespace PreviewSettings;

    juce::ValueTree root ("Glanceway");
    juce::ValueTree settings ("Settings");
    root.addChild (settings, 0, nullptr);

    settings.setProperty ("backgroundType", (int) backgroundType, nullptr);
    settings.setProperty ("scalingMode", (int) scalingMode, nullptr);
    settings.setProperty ("soundMuted", soundMuted, nullptr);
    settings.setProperty ("soundVolume", volumeText (soundVolume), nullptr);
    settings.setProperty ("autoPlay", autoPlay, nullptr);
    settings.setProperty ("loopPlayback", loopPlayback, nullptr);
    settings.setProperty ("showInfo", showInfo, nullptr);
    settings.setProperty ("startupUpdateCheck", startupUpdateCheck, nullptr);
    settings.setProperty ("backgroundColor", (juce::int64) backgroundColor, nullptr);

    juce::XmlElement::TextFormat format;   // UTF-8 header, no DTD, lines wrapped at 60, CR LF
    return root.toXmlString (format);
}

bool loadSettings (const juce::String& text)
{
    using namespace PreviewSettings;

    if (text.isEmpty())
        return false;

    auto document = juce::XmlDocument::parse (text);

    if (document == nullptr)
        return false;

    auto* settings = document->getChildByName ("Settings");

    if (settings == nullptr)
        return false;

    if (settings->hasAttribute ("backgroundType"))     backgroundType     = settings->getIntAttribute ("backgroundType");
    if (settings->hasAttribute ("scalingMode"))        scalingMode        = settings->getIntAttribute ("scalingMode");
    if (settings->hasAttribute ("soundMuted"))         soundMuted         = settings->getBoolAttribute ("soundMuted");
    if (settings->hasAttribute ("autoPlay"))           autoPlay           = settings->getBoolAttribute ("autoPlay");
    if (settings->hasAttribute ("loopPlayback"))       loopPlayback       = settings->getBoolAttribute ("loopPlayback");
    if (settings->hasAttribute ("startupUpdateCheck")) startupUpdateCheck = settings->getBoolAttribute ("startupUpdateCheck");
    if (settings->hasAttribute ("showInfo"))           showInfo           = settings->getBoolAttribute ("showInfo");

    if (settings->hasAttribute ("soundVolume"))
    {
        // JUCE reads numbers in the C locale whatever the process's locale is. The clamp is taken
        // on the double, so that "inf" or "1e999" (beyond any float) is full volume; "nan" has no
        // place in the range and is no volume.
        const double volume = settings->getDoubleAttribute ("soundVolume");
        soundVolume = std::isnan (volume) ? 0.0f : (float) juce::jlimit (0.0, 1.0, volume);
    }

    if (settings->hasAttribute ("backgroundColor"))
        backgroundColor = (juce::uint32) (settings->getStringAttribute ("backgroundColor").getLargeIntValue() & 0xffffffff);

    soundVolume = juce::jlimit (0.0f, 1.0f, soundVolume);
    return true;
}

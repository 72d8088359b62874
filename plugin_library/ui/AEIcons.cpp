/*
 * Looks up embedded PNGs by type, scheme and state; the other getters all end in getIconOfScheme,
 * with getIcon asking AEColors for the current scheme on each call.
 */
#include "AEIcons.h"
#include "AEColors.h"
#include "icons/AEIconData.h"

static_assert (AEIcons::numIconTypes == AEIconData::numTypes, "one PNG group per icon type");

void AEIcons::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void AEIcons::resized()
{
}

juce::Image AEIcons::getIconOfScheme (int iconType, int state, bool darkScheme)
{
    // The unsigned cast turns a negative type into a huge number, so -1 and 11 both fail this one
    // test.
    if ((unsigned int) iconType >= (unsigned int) numIconTypes)
        return {};

    const auto& entry = AEIconData::images[iconType][darkScheme ? 0 : 1][state == 1 ? 1 : 0];
    return juce::ImageCache::getFromMemory (entry.data, (int) entry.size);
}

juce::Image AEIcons::getIcon (int iconType, int state)
{
    return getIconOfScheme (iconType, state, AEColors::isDarkScheme());
}

juce::Image AEIcons::getNormalIcon (int iconType)
{
    return getIcon (iconType, 0);
}

juce::Image AEIcons::getHoverIcon (int iconType)
{
    return getIcon (iconType, 1);
}

#pragma once

#include "HostSchemes.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Every widget the host-styled look and feel draws, in one component, for a look by eye: buttons in
    their states, toggles, combo box, text editors, progress bars, scrollbars, tree view, table
    header, menu bar, tabs in all four orientations, property and concertina panels, tooltip, key
    buttons, resizer bar and a document window's title-bar buttons. Uses the default look and feel. */
class WidgetGallery : public juce::Component
{
public:
    WidgetGallery();
    ~WidgetGallery() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetGallery)
};

/** Renders the gallery with a look and feel made from the given host scheme. */
juce::Image renderWidgetGallery (const HostScheme&);

/** Writes widgets-<scheme>.png for the dark and the light scheme into the folder; returns the files. */
juce::Array<juce::File> writeWidgetGalleries (const juce::File& folder);

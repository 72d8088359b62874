#pragma once

#include "AEColors.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A host interface scheme as the look and feel sees it: the few words of the host colour table
    that the widget drawing reads. The dark one is the table's own defaults. */
struct HostScheme
{
    const char* name;
    juce::uint32 background;   // word 0
    juce::uint32 text;         // word 3
    juce::uint32 word7;
    juce::uint32 word11;
    juce::uint32 word16;
    juce::uint32 word55;
};

extern const HostScheme darkScheme;
extern const HostScheme lightScheme;

/** Puts the scheme into the process-wide host colour table (the rest keeps the defaults), as a
    refresh from a host in that scheme would. */
void applyHostScheme (const HostScheme&);

/** Restores the table's defaults. */
void resetHostColours();

/** Paints the component and its children into a cleared ARGB image of its size. */
juce::Image renderComponent (juce::Component&);

/** A cleared ARGB image and a drawing context on it, for calling one drawing routine directly. */
struct Canvas
{
    Canvas (int width, int height) : image (juce::Image::ARGB, width, height, true), g (image) {}

    juce::Image image;
    juce::Graphics g;
};

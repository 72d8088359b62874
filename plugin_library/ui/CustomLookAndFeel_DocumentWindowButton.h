#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A title-bar button of a DocumentWindow drawn with AELookAndFeel: a flat disc in the window's
    background colour with a ring and a symbol (cross, bar, plus or two squares) in a colour that
    stands out from that background while leaning towards the button's own colour.

    Made by AELookAndFeel::createDocumentWindowButton and owned by the window's title bar.
*/
class CustomLookAndFeel_DocumentWindowButton : public juce::Button
{
public:
    /** `normalShape` is shown while the toggle state is off, `toggledShape` while it is on. */
    CustomLookAndFeel_DocumentWindowButton (const juce::String& name, juce::Colour colour,
                                            const juce::Path& normalShape, const juce::Path& toggledShape);
    ~CustomLookAndFeel_DocumentWindowButton() override;

    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Colour colour;
    juce::Path normalShape, toggledShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel_DocumentWindowButton)
};

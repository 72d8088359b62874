#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pictures of the transport buttons and of the video time slider's thumb.

    One set for a dark host interface and one for a light one, each image in a normal and a hover
    variant. The set is chosen from the host colours on every call, so asking again after
    AEColorsChangedEvent gives the pictures of the new scheme. The PNG data is embedded in the
    module and decoded once through JUCE's image cache; callers share the cached images.

    Only the static lookup is used; no instance is ever made.
*/
class AEIcons : public juce::Component
{
public:
    enum IconType
    {
        firstFrame = 0,
        previousFrame,
        play,
        nextFrame,
        lastFrame,
        mute,
        unmute,
        stop,
        zoomIn,
        zoomOut,
        videoSliderThumb,
        numIconTypes
    };

    AEIcons() = default;
    ~AEIcons() override = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The image of a type (0..10; anything else gives a null image) in the current scheme;
        state 1 is the hover image, any other state the normal one.
    */
    static juce::Image getIcon (int iconType, int state);
    static juce::Image getNormalIcon (int iconType);
    static juce::Image getHoverIcon (int iconType);

    /** The same, from the set of a given scheme whatever the host colours are. */
    static juce::Image getIconOfScheme (int iconType, int state, bool darkScheme);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AEIcons)
};

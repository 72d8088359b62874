#pragma once

#include "AELookAndFeel.h"

/*  The looks of the product's three sliders. Each control component that shows such a slider makes
    its own instance, sets it on the slider and deletes it after the slider. They keep no state: the
    host colours they draw with are read from AEColors at every paint, so the sliders follow a change
    of the host's interface colours without a new look and feel.
*/

/** The waveform view's zoom slider: a flat track in the host's dark tone and the pointer thumb. */
class ZoomSliderLookAndFeel : public juce::AELookAndFeel
{
public:
    ZoomSliderLookAndFeel() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                     float sliderPos, float minSliderPos, float maxSliderPos,
                                     const juce::Slider::SliderStyle, juce::Slider&) override;

    /** A closed triangle filled in `fill` and outlined 0.3 pixel wide in `outline`. */
    static void drawPointer (juce::Graphics&, float x1, float y1, float x2, float y2, float x3, float y3,
                             juce::Colour fill, juce::Colour outline);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomSliderLookAndFeel)
};

/** The players' volume sliders: a wedge rising to the right and a thumb that fades with the
    slider's state.
*/
class VolumeSliderLookAndFeel : public juce::AELookAndFeel
{
public:
    VolumeSliderLookAndFeel() = default;

    void drawSliderThumb (juce::Graphics&, float x, float y, float width, float height,
                          bool isMouseOverOrDragging, juce::Colour colour) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeSliderLookAndFeel)
};

/** The video player's time slider, on JUCE's first-generation look: a thin track and the icon
    set's thumb image, whose transparent centre column marks the position.
*/
class VideoSliderLookAndFeel : public juce::LookAndFeel_V1
{
public:
    VideoSliderLookAndFeel() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           const juce::Slider::SliderStyle, juce::Slider&) override;

    /** A closed triangle filled in `fill` and outlined 0.3 pixel wide in `outline`. */
    static void drawPointer (juce::Graphics&, float x1, float y1, float x2, float y2, float x3, float y3,
                             juce::Colour fill, juce::Colour outline);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoSliderLookAndFeel)
};

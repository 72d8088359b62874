#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/** The library's picture button: one of three images (normal, over, down), each with its own
    opacity and overlay colour, drawn at the image's own pixel size and centred; while hovered or
    pressed the look and feel draws a button background behind it.

    Made and owned by the control bar that shows it, which sets the images from AEIcons after
    construction and again on every host colour change. The images are shared with the icon
    cache; the button only holds references.
*/
class AEImageButton : public Button
{
public:
    explicit AEImageButton (const String& name);
    ~AEImageButton() override;

    /** Stores the three images with their opacities and overlays, and the hit-test alpha
        threshold (0..1; 0 makes every point a hit). Never resizes the button.
    */
    void setImages (const Image& normalImage, float normalOpacity, Colour normalOverlay,
                    const Image& overImage, float overOpacity, Colour overOverlay,
                    const Image& downImage, float downOpacity, Colour downOverlay,
                    float hitTestAlphaThreshold);

    /** The normal image (possibly null). */
    Image getNormalImage() const;
    /** The over image, else the normal one. */
    Image getOverImage() const;
    /** The down image, else what getOverImage gives. */
    Image getDownImage() const;
    /** The image for the button's current state and toggle state. */
    Image getCurrentImage() const;

    /** Where the last paint fitted the image, in button coordinates; read by the hit test. */
    Rectangle<int> getImageBounds() const noexcept { return imageBounds; }

    bool hitTest (int x, int y) override;

    /** Draws an image unscaled, centred on (x, y, w, h), at the opacity (0.3 of it when the
        button is disabled), then fills its alpha mask with the overlay colour.
    */
    static void drawImage (Graphics& g, const Image& image, int x, int y, int w, int h,
                           Colour overlay, float opacity, AEImageButton& button);

protected:
    void paintButton (Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool scaleImageToFit = true, preserveProportions = true;
    uint8 alphaThreshold = 0;
    Rectangle<int> imageBounds;
    Image normalImage, overImage, downImage;
    float normalOpacity = 1.0f, overOpacity = 1.0f, downOpacity = 1.0f;
    Colour normalOverlay, overOverlay, downOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AEImageButton)
};

} // namespace juce

/*
 * Picks one of three images from the button's state, fits a rectangle for it into the button and
 * draws it there with that state's opacity and overlay. Painting and hit testing both go through
 * getCurrentImage, so they agree on the picture. They also share imageBounds, which paintButton
 * writes and hitTest reads, so a hit test with a non-zero threshold depends on an earlier paint.
 */
#include "AEImageButton.h"

namespace juce
{

AEImageButton::AEImageButton (const String& name) : Button (name)
{
}

AEImageButton::~AEImageButton()
{
    downImage = {};
    overImage = {};
    normalImage = {};
}

void AEImageButton::setImages (const Image& newNormalImage, float newNormalOpacity, Colour newNormalOverlay,
                               const Image& newOverImage, float newOverOpacity, Colour newOverOverlay,
                               const Image& newDownImage, float newDownOpacity, Colour newDownOverlay,
                               float hitTestAlphaThreshold)
{
    normalImage = newNormalImage;
    overImage = newOverImage;
    downImage = newDownImage;

    scaleImageToFit = true;
    preserveProportions = true;

    normalOpacity = newNormalOpacity;
    overOpacity = newOverOpacity;
    downOpacity = newDownOpacity;
    normalOverlay = newNormalOverlay;
    overOverlay = newOverOverlay;
    downOverlay = newDownOverlay;

    // The threshold is kept on the 0..255 alpha scale, so 0.2 becomes 51; amounts outside 0..1
    // clamp to the ends.
    alphaThreshold = (uint8) jlimit (0, 255, roundToInt (255.0f * hitTestAlphaThreshold));

    repaint();
}

Image AEImageButton::getNormalImage() const
{
    return normalImage;
}

Image AEImageButton::getOverImage() const
{
    return overImage.isValid() ? overImage : normalImage;
}

Image AEImageButton::getDownImage() const
{
    return downImage.isValid() ? downImage : getOverImage();
}

Image AEImageButton::getCurrentImage() const
{
    // The toggle state counts as down, so a toggled button keeps its down image even while
    // hovered.
    if (getState() == buttonDown || getToggleState())
        return getDownImage();

    if (getState() == buttonOver)
        return getOverImage();

    return getNormalImage();
}

void AEImageButton::paintButton (Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (! isEnabled())
    {
        // Clearing both flags keeps a disabled button from getting a background, but a toggled one
        // still takes the down image, opacity and overlay.
        isMouseOver = false;
        isButtonDown = false;
    }

    const auto image = getCurrentImage();

    if (! image.isValid())
        return;

    // Fit the image's rectangle into the button, keeping its proportions; the image itself is
    // drawn unscaled on that rectangle (drawImage), so this only decides where it is centred.
    const int bw = getWidth(), bh = getHeight();
    // The ratios are height over width. A 20 x 10 image in a 40 x 40 button has 0.5 against 1, so
    // the width limits it: w = 40, h = 20, placed at (0, 10).
    const float imageRatio = (float) image.getHeight() / (float) image.getWidth();
    const float buttonRatio = (float) bh / (float) bw;
    int w, h;

    if (imageRatio > buttonRatio)
    {
        w = roundToInt ((float) bh / imageRatio);
        h = bh;
    }
    else
    {
        w = bw;
        h = roundToInt ((float) bw * imageRatio);
    }

    const int x = (bw - w) / 2;
    const int y = (bh - h) / 2;
    imageBounds = { x, y, w, h };

    if (isMouseOver || isButtonDown)
        getLookAndFeel().drawButtonBackground (g, *this, Colours::black, isMouseOver, isButtonDown);

    float opacity;
    Colour overlay;

    if (isButtonDown || getToggleState())
    {
        opacity = downOpacity;
        overlay = downOverlay;
    }
    else if (isMouseOver)
    {
        opacity = overOpacity;
        overlay = overOverlay;
    }
    else
    {
        opacity = normalOpacity;
        overlay = normalOverlay;
    }

    drawImage (g, image, x, y, w, h, overlay, opacity, *this);
}

void AEImageButton::drawImage (Graphics& g, const Image& image, int x, int y, int w, int h,
                               Colour overlay, float opacity, AEImageButton& button)
{
    if (! button.isEnabled())
        opacity *= 0.3f;

    const auto transform = RectanglePlacement (RectanglePlacement::centred | RectanglePlacement::doNotResize)
                               .getTransformToFit (image.getBounds().toFloat(),
                                                   Rectangle<int> (x, y, w, h).toFloat());

    // An opaque overlay would cover the picture completely, so the picture pass is skipped for it.
    if (overlay.getAlpha() < 255)
    {
        g.setOpacity (opacity);
        g.drawImageTransformed (image, transform, false);
    }

    if (! overlay.isTransparent())
    {
        // setColour replaces the opacity set above, so the overlay is drawn at its own alpha,
        // undimmed on a disabled button.
        g.setColour (overlay);
        g.drawImageTransformed (image, transform, true);
    }
}

bool AEImageButton::hitTest (int x, int y)
{
    if (alphaThreshold == 0)
        return true;

    const auto image = getCurrentImage();

    if (! image.isValid())
        return true;

    // The rectangle is empty until the first paint with a valid image; this test also keeps the
    // divisions below from dividing by zero.
    if (imageBounds.getWidth() <= 0 || imageBounds.getHeight() <= 0)
        return false;

    // Scales the point from the fitted rectangle to image pixels: with a 20-pixel image in a
    // 40-wide rectangle at x = 10, point 30 gives column 10. The alpha must exceed the threshold;
    // equal is a miss.
    const int px = ((x - imageBounds.getX()) * image.getWidth()) / imageBounds.getWidth();
    const int py = ((y - imageBounds.getY()) * image.getHeight()) / imageBounds.getHeight();
    return image.getPixelAt (px, py).getAlpha() > alphaThreshold;
}

} // namespace juce

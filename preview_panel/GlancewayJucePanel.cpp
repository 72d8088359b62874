/*
 * Shows one item at a time by stacking a background, an image view, the two players and the info
 * labels in the same area and switching their visibility. showImage and showMedia both start from
 * clear(), then store the item's name and size, from which updateInfoText builds the text. The
 * update methods copy the current PreviewSettings into the children, so a changed setting shows
 * only after the matching one has been called.
 */
#include "GlancewayJucePanel.h"
#include "AEColors.h"
#include "PreviewBackgroundComponent.h"
#include "PreviewSettings.h"
#include "QKStringTable.h"

// The players come from media/: the video player plays footage with moving video through the
// native video back-end, the audio player plays sound-only footage through the shared device.
#include "AudioPlayerComponent.h"
#include "VideoPlayerComponent.h"

#include <cmath>

namespace juce
{

namespace
{
    // The label's text colour is left out here because it depends on the host's colours;
    // updateTextColours sets it.
    void setUpInfoLabel (Label& label)
    {
        label.setFont (Font (12.0f, Font::plain));
        label.setJustificationType (Justification::topLeft);
        label.setEditable (false, false, false);
        label.setColour (Label::outlineColourId, Colour (0x00000000u));
        label.setColour (TextEditor::textColourId, Colour (0xff000000u));
        label.setColour (TextEditor::backgroundColourId, Colour (0x00000000u));
    }
}

// The order in which the children are added is their stacking order: the background lies at the
// bottom, the players above the image, and the name label on top of its shadow.
GlancewayJucePanel::GlancewayJucePanel()
{
    background = std::make_unique<PreviewBackgroundComponent>();
    background->setName ("bg comp");
    addAndMakeVisible (*background);

    imageView = std::make_unique<ImageComponent> ("image comp");
    addAndMakeVisible (*imageView);

    imagePlaceholder = std::make_unique<Component> ("imagePlaceholder");
    addAndMakeVisible (*imagePlaceholder);

    videoPlayer = std::make_unique<VideoPlayerComponent>();
    videoPlayer->setName ("video player");
    addAndMakeVisible (*videoPlayer);

    audioPlayer = std::make_unique<AudioPlayerComponent>();
    audioPlayer->setName ("audio player");
    addAndMakeVisible (*audioPlayer);

    nameShadowLabel = std::make_unique<Label> ("item name shadow");
    addAndMakeVisible (*nameShadowLabel);

    nameLabel = std::make_unique<Label> ("item name");
    addAndMakeVisible (*nameLabel);

    setUpInfoLabel (*nameShadowLabel);
    setUpInfoLabel (*nameLabel);

    itemName = {};
    showNameLine = true;
    showDimensions = true;

    updateTextColours();
    // This runs resized() at once, which uses all the children, so it must stay below their
    // creation.
    setSize (600, 400);

    // Clicks on the info text belong to whatever lies below it (the players' controls among them).
    nameShadowLabel->setInterceptsMouseClicks (false, false);
    nameLabel->setInterceptsMouseClicks (false, false);

    updateScalingMode();
    updateBackground();
    updateInfoText();

    videoPlayer->setVisible (false);
    audioPlayer->setVisible (false);
}

// clear() still works on the children and unloads both players, so it has to run before the first
// reset.
GlancewayJucePanel::~GlancewayJucePanel()
{
    clear();

    background.reset();
    imageView.reset();
    imagePlaceholder.reset();
    videoPlayer.reset();
    audioPlayer.reset();
    nameShadowLabel.reset();
    nameLabel.reset();
}

void GlancewayJucePanel::paint (Graphics& g)
{
    g.fillAll (Colour (AEColors::panelBackground()));
}

void GlancewayJucePanel::resized()
{
    const int w = getWidth(), h = getHeight();

    background->setBounds (0, 0, w, h);
    imageView->setBounds (0, 0, w, h);
    imagePlaceholder->setBounds (0, 0, w, h);
    audioPlayer->setBounds (0, 0, w, h);
    videoPlayer->setBounds (0, 0, w, h);

    // The shadow sits one pixel to the right of and below the name, which keeps the text readable
    // on an image of similar colour.
    nameShadowLabel->setBounds (9, 9, 500, 40);
    nameLabel->setBounds (8, 8, 500, 40);

    imageView->setBounds (imagePlaceholder->getBounds());
    // Must come last: it replaces the full-size bounds given to the background above and needs the
    // final bounds of the image view.
    fitBackgroundToImage();
}

void GlancewayJucePanel::fitBackgroundToImage()
{
    // The background covers exactly the pixels the image view draws the image on, rounded outward,
    // so a grid or colour never shows beside the image and never leaves a seam under it.
    const auto image = imageView->getImage();
    // A 1000 by 333 image fitted into 600 by 400 is drawn 199.8 pixels high from y = 100.1, so the
    // background covers 100 to 300. Without an image the rectangle is empty, the transform changes
    // nothing and the background shrinks to no size.
    const Rectangle<float> imageBounds (0.0f, 0.0f, (float) image.getWidth(), (float) image.getHeight());
    const auto transform = imageView->getImagePlacement().getTransformToFit (imageBounds, imageView->getBounds().toFloat());

    float x0 = imageBounds.getX(), y0 = imageBounds.getY();
    float x1 = imageBounds.getRight(), y1 = imageBounds.getBottom();
    transform.transformPoint (x0, y0);
    transform.transformPoint (x1, y1);

    const float left = std::floor (x0), top = std::floor (y0);
    background->setBounds ((int) left, (int) top,
                           (int) std::ceil (x1 - left), (int) std::ceil (y1 - top));
}

void GlancewayJucePanel::onEvent (const AEColorsChangedEvent&)
{
    updateTextColours();
}

void GlancewayJucePanel::updateTextColours()
{
    // Bits 8 to 15 are the green channel, taken as the measure of brightness. Light text means a
    // dark interface: a green value of 200 gives a white name on a black shadow.
    const bool dark = ((AEColors::textColor() >> 8) & 0xffu) >= 128;

    nameLabel->setColour (Label::textColourId, Colour (dark ? 0xffffffffu : 0xff000000u));
    nameShadowLabel->setColour (Label::textColourId, Colour (dark ? 0xff000000u : 0xffffffffu));
    // Repaints the whole panel, so paint() also picks up the new background colour after a colour
    // event.
    repaint();
}

void GlancewayJucePanel::updateBackground()
{
    const int32 type = PreviewSettings::backgroundType;

    // Types other than the two below pass on a colour of zero together with their type.
    uint32 colour = 0x00000000u;

    if (type == PreviewSettings::customColor)
        colour = PreviewSettings::backgroundColor;
    else if (type == PreviewSettings::compositionBackground)
        colour = compositionColour;

    // These are plain fields that trigger nothing by themselves, hence the explicit repaint.
    background->colour = colour;
    background->type = type;
    background->repaint();
}

// In a 600 by 400 panel a 200 by 100 image keeps its size in the first two modes, while the
// default enlarges it to 600 by 300. An image larger than the panel is reduced in the first mode
// and keeps its size in the second. An unknown value counts as the default.
int GlancewayJucePanel::placementFlagsForScalingMode (int scalingMode) noexcept
{
    switch (scalingMode)
    {
        case PreviewSettings::fitUpTo100:  return RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize;
        case PreviewSettings::actualSize:  return RectanglePlacement::centred | RectanglePlacement::doNotResize;
        default:                           return RectanglePlacement::centred;
    }
}

void GlancewayJucePanel::updateScalingMode()
{
    const RectanglePlacement placement (placementFlagsForScalingMode (PreviewSettings::scalingMode));

    imageView->setImagePlacement (placement);
    videoPlayer->videoPlacement = placement;
    // Called directly because the player's size has not changed, so JUCE would not call it, and
    // the new placement would not be applied yet.
    videoPlayer->resized();
    fitBackgroundToImage();
}

void GlancewayJucePanel::updateInfoText()
{
    String text;
    bool showingHint = false;

    if (itemName.isEmpty())
    {
        text = QKStringTable::get (QKStringTable::panelHintText);
        showingHint = true;
    }
    else
    {
        if (showNameLine)
            text << itemName << "\n";

        // showImage sets both sizes and gives, for example, the name with "1920x1080" below it;
        // showMedia leaves them at zero, so its items show the name alone.
        if (imageWidth > 0 && imageHeight > 0 && showDimensions)
            text << String (imageWidth) << "x" << String (imageHeight);
    }

    nameLabel->setText (text, dontSendNotification);
    nameShadowLabel->setText (text, dontSendNotification);

    // The hint appears even when the info text is switched off, so an empty panel is never left
    // without an explanation.
    const bool visible = PreviewSettings::showInfo || showingHint;
    nameLabel->setVisible (visible);
    nameShadowLabel->setVisible (visible);
}

void GlancewayJucePanel::updatePlaybackSettings()
{
    videoPlayer->applyLoopSetting();

    // Only a loaded file is given the loop setting here.
    if (audioPlayer->hasFileLoaded())
        audioPlayer->setLooping (PreviewSettings::loopPlayback);

    updateInfoText();
}

// Takes the panel back to its empty state. Both show methods and the destructor rely on it to stop
// showing the previous item and unload it from the players.
void GlancewayJucePanel::clear()
{
    imageWidth = 0;
    imageHeight = 0;
    itemName = {};

    background->setVisible (false);

    if (imageView->getImage().isValid())
    {
        imageView->setImage (Image());
        imageView->repaint();
    }

    imageView->setVisible (false);

    audioPlayer->setVisible (false);
    audioPlayer->unloadFile();

    videoPlayer->setVisible (false);
    videoPlayer->unload();

    // Comes after the name has been emptied, which is what makes it show the hint.
    updateInfoText();
}

// The order matters: the sizes and the name feed updateInfoText, the colour feeds
// updateBackground, and the image must be in the view before resized() fits the background to it.
// An invalid image leaves the sizes at zero, so no dimensions are shown.
void GlancewayJucePanel::showImage (const String& name, const Image& image, uint32 colour)
{
    clear();

    itemName = name;
    imageWidth = image.isValid() ? image.getWidth() : 0;
    imageHeight = image.isValid() ? image.getHeight() : 0;
    compositionColour = colour;

    updateInfoText();
    imageView->setImage (image);
    updateBackground();
    resized();

    videoPlayer->setVisible (false);
    background->setVisible (true);
    imageView->setVisible (true);
}

void GlancewayJucePanel::showMedia (const String& name, const String& path, bool audioOnly,
                                    A_Time duration, double frameRate)
{
    clear();

    // The path comes from the host's project. Only an absolute path names a file; anything else
    // (an empty path among them) counts as missing rather than being resolved against whatever
    // the current directory happens to be.
    if (! File::isAbsolutePath (path))
        return;

    const File file (path);

    // Returning here, as for a path that is not absolute, leaves the cleared panel with its hint
    // instead of the name of an item that cannot be played.
    if (! file.exists())
        return;

    itemName = name;
    imageWidth = 0;
    imageHeight = 0;
    updateInfoText();

    if (audioOnly)
    {
        // The host gives time as a fraction: value 300300 with scale 30000 is 10.01 seconds. A
        // scale of zero would divide by zero and counts as a length of 0.
        const double seconds = duration.scale != 0 ? (double) duration.value / (double) duration.scale : 0.0;
        audioPlayer->loadFile (file, seconds);
    }
    else
    {
        videoPlayer->loadFile (file, duration, frameRate);
    }

    background->setVisible (false);
    imageView->setVisible (false);
    resized();

    // The two opposite conditions make exactly one player visible.
    videoPlayer->setVisible (! audioOnly);
    audioPlayer->setVisible (audioOnly);
}

} // namespace juce

#pragma once

#include "AEGPInterface.h"
#include "QKEvent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace juce
{

class PreviewBackgroundComponent;
class VideoPlayerComponent;
class AudioPlayerComponent;

/** The component the Glanceway panel shows in the host's panel window: the preview background,
    the image view for rendered frames, the video and audio players, and the info text (the item's
    name over a one-pixel shadow, or the hint when nothing is shown).

    It is always in one of three states: empty (hint text only), image (a rendered frame over the
    chosen background) or media (one of the players with the item's file loaded); every change of
    item passes through clear(). It applies the preview settings that concern it. Owned by the main
    panel and living as long as it; message thread only.
*/
class GlancewayJucePanel : public Component,
                           public QKStaticEventListener<AEColorsChangedEvent>
{
public:
    GlancewayJucePanel();
    ~GlancewayJucePanel() override;

    void paint (Graphics& g) override;
    void resized() override;
    /** The host's colours changed: the labels follow the new scheme. */
    void onEvent (const AEColorsChangedEvent&) override;

    /** Label colours for the host's scheme: a white name on a black shadow when it is dark. */
    void updateTextColours();
    /** Applies backgroundType and backgroundColor (or the composition's colour). */
    void updateBackground();
    /** Applies scalingMode to the image view and the video player. */
    void updateScalingMode();
    /** Rebuilds the info text and decides whether it is visible. */
    void updateInfoText();
    /** Re-applies looping to the loaded media and rebuilds the info text. */
    void updatePlaybackSettings();

    /** Back to the empty state; both players are unloaded. */
    void clear();
    /** Shows a rendered frame; `colour` is the composition's background (opaque black for footage). */
    void showImage (const String& name, const Image& image, uint32 colour);
    /** Hands a footage file to the audio or the video player; a missing file leaves the panel empty. */
    void showMedia (const String& name, const String& path, bool audioOnly, A_Time duration, double frameRate);

    /** The image view's placement flags for a scaling mode: 0 fit up to 100%, 2 actual size,
        anything else fit. */
    static int placementFlagsForScalingMode (int scalingMode) noexcept;

    // What the panel shows, for its owner and for inspection.
    const String& getItemName() const noexcept                 { return itemName; }
    int getImageWidth() const noexcept                         { return imageWidth; }
    int getImageHeight() const noexcept                        { return imageHeight; }
    uint32 getCompositionColour() const noexcept               { return compositionColour; }
    PreviewBackgroundComponent& getBackground() const noexcept { return *background; }
    ImageComponent& getImageView() const noexcept              { return *imageView; }
    VideoPlayerComponent& getVideoPlayer() const noexcept      { return *videoPlayer; }
    AudioPlayerComponent& getAudioPlayer() const noexcept      { return *audioPlayer; }
    Label& getNameLabel() const noexcept                       { return *nameLabel; }
    Label& getNameShadowLabel() const noexcept                 { return *nameShadowLabel; }

private:
    void fitBackgroundToImage();

    String itemName;
    int32 imageWidth = 0;
    int32 imageHeight = 0;
    bool showNameLine = true;
    bool showDimensions = true;
    uint32 compositionColour = 0;
    std::unique_ptr<PreviewBackgroundComponent> background;
    std::unique_ptr<ImageComponent> imageView;
    std::unique_ptr<Component> imagePlaceholder;
    std::unique_ptr<VideoPlayerComponent> videoPlayer;
    std::unique_ptr<AudioPlayerComponent> audioPlayer;
    std::unique_ptr<Label> nameShadowLabel;
    std::unique_ptr<Label> nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlancewayJucePanel)
};

} // namespace juce

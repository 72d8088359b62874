// The content component and the preview background, checked on their pixels: the transparency
// grid, the fitted image rectangles of the three scaling modes, the background under the image,
// the info text and its colours, and media hand-over edge cases.
#include "PanelTestSupport.h"

#include "AEColors.h"
#include "QKStringTable.h"

using namespace paneltest;

namespace
{
    constexpr juce::uint32 white = 0xFFFFFFFFu, grey = 0xFFCCCCCCu;

    juce::uint32 pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

    juce::Image background (int w, int h, int type, juce::uint32 colour = 0)
    {
        juce::PreviewBackgroundComponent c;
        c.setBounds (0, 0, w, h);
        c.type = type;
        c.colour = colour;

        juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    juce::Image solid (int w, int h, juce::uint32 argb)
    {
        juce::Image image (juce::Image::ARGB, w, h, false);
        image.clear (image.getBounds(), juce::Colour (argb));
        return image;
    }

    struct Content : InProcessPlugin
    {
        void SetUp() override
        {
            InProcessPlugin::SetUp();
            ASSERT_TRUE (load());
            ASSERT_NE (openPanel(), nullptr);
            content().setSize (600, 400);
        }

        void setScalingMode (int mode)
        {
            PreviewSettings::scalingMode = mode;
            content().updateScalingMode();
        }

        void setBackground (int type, juce::uint32 colour = 0xFF000000u)
        {
            PreviewSettings::backgroundType = type;
            PreviewSettings::backgroundColor = colour;
            content().updateBackground();
        }

        /** The content's pixels with the info text hidden. */
        juce::Image picture()
        {
            PreviewSettings::showInfo = false;
            content().updateInfoText();
            return snapshot (content());
        }

        juce::Colour panelColour() const { return juce::Colour (AEColors::panelBackground()); }
    };
}

TEST (PreviewBackground, TheGridStartsAtTheCornerAndCutsItsLastCells)
{
    // 20x12: three columns and two rows; filled (0,0,8,8), (16,0,4,8) and (8,8,8,4) on white.
    const auto image = background (20, 12, 1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool filled = (x < 8 && y < 8) || (x >= 16 && y < 8) || (x >= 8 && x < 16 && y >= 8);
            ASSERT_EQ (pixel (image, x, y), filled ? grey : white) << x << "," << y;
        }

    // 16x16: exactly two by two cells, top-left and bottom-right filled.
    const auto square = background (16, 16, 1);
    EXPECT_EQ (pixel (square, 0, 0), grey);
    EXPECT_EQ (pixel (square, 7, 7), grey);
    EXPECT_EQ (pixel (square, 8, 0), white);
    EXPECT_EQ (pixel (square, 0, 8), white);
    EXPECT_EQ (pixel (square, 8, 8), grey);
    EXPECT_EQ (pixel (square, 15, 15), grey);
}

TEST (PreviewBackground, ColourTypesFillAndOtherTypesDrawNothing)
{
    const auto opaque = background (10, 6, 2, 0xFF3366CCu);
    EXPECT_EQ (pixel (opaque, 0, 0), 0xFF3366CCu);
    EXPECT_EQ (pixel (opaque, 9, 5), 0xFF3366CCu);
    EXPECT_EQ (pixel (background (10, 6, 3, 0xFF102030u), 4, 4), 0xFF102030u);

    // A translucent colour lets what lies behind show through.
    EXPECT_EQ (background (10, 6, 2, 0x80FF0000u).getPixelAt (5, 3).getAlpha(), 0x80);

    for (int type : { 0, 4, -1 })
    {
        const auto nothing = background (10, 6, type, 0xFFFFFFFFu);
        EXPECT_EQ (boundsOfPixelsNot (nothing, juce::Colours::transparentBlack), juce::Rectangle<int>()) << type;
    }

    // An empty component draws nothing visible (and does not fail).
    EXPECT_EQ (boundsOfPixelsNot (background (0, 6, 1), juce::Colours::transparentBlack), juce::Rectangle<int>());
}

TEST_F (Content, ImagesArePlacedByTheScalingModeAndTheBackgroundCoversExactlyThem)
{
    setBackground (2, 0xFF00FF00u);

    struct Case { int mode, w, h; juce::Rectangle<int> drawn; };
    const Case cases[] = {
        { 0, 100, 50,  { 250, 175, 100, 50 } },    // fit up to 100%: own size, centred
        { 1, 100, 50,  { 0, 50, 600, 300 } },      // fit: enlarged
        { 2, 100, 50,  { 250, 175, 100, 50 } },    // actual size
        { 0, 1200, 400, { 0, 100, 600, 200 } },    // fit up to 100% shrinks a big image
        { 2, 800, 500, { -100, -50, 800, 500 } },  // actual size: centred and cut
        { 5, 100, 50,  { 0, 50, 600, 300 } },      // an unknown mode behaves as fit
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string (c.mode) + " image " + std::to_string (c.w) + "x" + std::to_string (c.h));
        setScalingMode (c.mode);
        content().showImage ("Item", solid (c.w, c.h, 0xFFFF0000u), 0xFF000000u);

        EXPECT_EQ (content().getBackground().getBounds(), c.drawn);

        const auto image = picture();
        const auto visible = c.drawn.getIntersection (content().getLocalBounds());
        EXPECT_EQ (boundsOfPixelsNot (image, panelColour()), visible);
        EXPECT_EQ (pixel (image, visible.getCentreX(), visible.getCentreY()), 0xFFFF0000u);
        // Inside the edges (the resampled edge pixels of an enlarged image are a shade off).
        EXPECT_EQ (pixel (image, visible.getX() + 1, visible.getY() + 1), 0xFFFF0000u);
        EXPECT_EQ (pixel (image, visible.getRight() - 2, visible.getBottom() - 2), 0xFFFF0000u);
    }
}

TEST_F (Content, AFractionalPlacementIsCoveredRoundedOutward)
{
    setBackground (2, 0xFF00FF00u);
    setScalingMode (1);
    content().showImage ("Item", solid (333, 100, 0xFFFF0000u), 0xFF000000u);

    // 333x100 fitted into 600x400: 600 x 180.18 at y 109.91.
    const auto bounds = content().getBackground().getBounds();
    EXPECT_EQ (bounds, juce::Rectangle<int> (0, 109, 600, 182));

    const auto image = picture();
    EXPECT_EQ (boundsOfPixelsNot (image, panelColour()), bounds);
    EXPECT_EQ (pixel (image, 300, 200), 0xFFFF0000u);
}

TEST_F (Content, AScalingModeChangeRefitsTheBackgroundAtOnce)
{
    setBackground (1);
    setScalingMode (0);
    content().showImage ("Item", solid (100, 50, 0x00000000u), 0xFF000000u);
    EXPECT_EQ (content().getBackground().getBounds(), juce::Rectangle<int> (250, 175, 100, 50));

    panel()->doFlyoutCommand (34);   // Fit
    EXPECT_EQ (content().getBackground().getBounds(), juce::Rectangle<int> (0, 50, 600, 300));
    panel()->doFlyoutCommand (33);   // Fit Up To 100%
    EXPECT_EQ (content().getBackground().getBounds(), juce::Rectangle<int> (250, 175, 100, 50));
}

TEST_F (Content, TheGridLiesOnlyUnderTheImageAndStartsAtItsCorner)
{
    setBackground (1);
    setScalingMode (0);
    content().showImage ("Item", solid (64, 32, 0x00000000u), 0xFF000000u);   // fully transparent

    const auto image = picture();
    const juce::Rectangle<int> drawn (268, 184, 64, 32);
    EXPECT_EQ (boundsOfPixelsNot (image, panelColour()), drawn);
    EXPECT_EQ (pixel (image, drawn.getX(), drawn.getY()), grey);
    EXPECT_EQ (pixel (image, drawn.getX() + 7, drawn.getY() + 7), grey);
    EXPECT_EQ (pixel (image, drawn.getX() + 8, drawn.getY()), white);
    EXPECT_EQ (pixel (image, drawn.getX() + 8, drawn.getY() + 8), grey);
    EXPECT_EQ (pixel (image, drawn.getRight() - 9, drawn.getBottom() - 1), white);
    EXPECT_EQ (pixel (image, drawn.getRight() - 1, drawn.getBottom() - 1), grey);   // row 3, column 7
}

TEST_F (Content, TheCompositionBackgroundIsTheColourHandedInWithTheImage)
{
    setBackground (3, 0xFF0000FFu);
    content().showImage ("Comp", solid (40, 20, 0x00000000u), 0xFF00FF00u);
    EXPECT_EQ (pixel (picture(), 300, 200), 0xFF00FF00u);

    content().showImage ("Footage", solid (40, 20, 0x00000000u), 0xFF000000u);
    EXPECT_EQ (pixel (picture(), 300, 200), 0xFF000000u);

    // A translucent image is drawn over it: half red over black.
    content().showImage ("Half", solid (40, 20, 0x80FF0000u), 0xFF000000u);
    const auto mixed = juce::Colour (pixel (picture(), 300, 200));
    EXPECT_NEAR (mixed.getRed(), 0x80, 2);
    EXPECT_EQ (mixed.getGreen(), 0);

    // A stored type 0 draws no background: the panel shows through the transparent image.
    setBackground (0);
    content().showImage ("None", solid (40, 20, 0x00000000u), 0xFF00FF00u);
    EXPECT_EQ (boundsOfPixelsNot (picture(), panelColour()), juce::Rectangle<int>());
}

TEST_F (Content, TheNameLabelsFollowTheHostsColourScheme)
{
    host->setColorScheme ("dark");
    tick (10);
    EXPECT_TRUE (AEColors::isDarkScheme());
    EXPECT_EQ (content().getNameLabel().findColour (juce::Label::textColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (content().getNameShadowLabel().findColour (juce::Label::textColourId).getARGB(), 0xFF000000u);

    host->setColorScheme ("light");
    tick (10);
    EXPECT_FALSE (AEColors::isDarkScheme());
    EXPECT_EQ (content().getNameLabel().findColour (juce::Label::textColourId).getARGB(), 0xFF000000u);
    EXPECT_EQ (content().getNameShadowLabel().findColour (juce::Label::textColourId).getARGB(), 0xFFFFFFFFu);

    // The shadow lies one pixel right of and below the name.
    EXPECT_EQ (content().getNameShadowLabel().getBounds(), content().getNameLabel().getBounds().translated (1, 1));
}

TEST_F (Content, TheEmptyPanelShowsTheHintWhateverTheSetting)
{
    PreviewSettings::showInfo = false;
    content().clear();
    EXPECT_TRUE (content().getNameLabel().isVisible());
    EXPECT_EQ (content().getNameLabel().getText(), QKStringTable::get (QKStringTable::panelHintText));
    EXPECT_FALSE (QKStringTable::get (QKStringTable::panelHintText).isEmpty());

    content().showImage ("Item", solid (10, 10, 0xFFFFFFFFu), 0xFF000000u);
    EXPECT_FALSE (content().getNameLabel().isVisible());
}

TEST_F (Content, ClicksOnTheInfoTextReachThePlayerBelow)
{
    content().showMedia ("A name long enough to lie under the click", PANEL_FIXTURES "/tone.wav", true, { 1, 1 }, 0.0);
    ASSERT_TRUE (content().getNameLabel().isVisible());
    ASSERT_TRUE (content().getAudioPlayer().isVisible());

    auto* hit = content().getComponentAt (20, 14);
    ASSERT_NE (hit, nullptr);
    EXPECT_NE (hit, &content().getNameLabel());
    EXPECT_NE (hit, &content().getNameShadowLabel());
    EXPECT_TRUE (hit == &content().getAudioPlayer() || content().getAudioPlayer().isParentOf (hit)) << hit->getName();
}

TEST_F (Content, MediaPathsThatNameNoFileLeaveThePanelEmpty)
{
    const std::string wav = PANEL_FIXTURES "/tone.wav";

    for (const juce::String& path : { juce::String(), juce::String ("tone.wav"), juce::String ("../fixtures/tone.wav"),
                                      juce::String (files.path ("missing.wav")) })
    {
        SCOPED_TRACE (path);
        content().showMedia ("Sound", path, true, { 1, 1 }, 0.0);
        EXPECT_EQ (content().getItemName(), juce::String());
        EXPECT_FALSE (content().getAudioPlayer().isVisible());
        EXPECT_FALSE (content().getAudioPlayer().hasFileLoaded());
    }

    // A duration with time scale 0 is a length of 0 seconds, not a division by zero.
    content().showMedia ("Sound", wav, true, { 44100, 0 }, 0.0);
    EXPECT_EQ (content().getItemName(), "Sound");
    EXPECT_TRUE (content().getAudioPlayer().isVisible());
    EXPECT_TRUE (content().getAudioPlayer().hasFileLoaded());
    EXPECT_EQ (content().getAudioPlayer().getControls().getLengthLabel().getText(), "0:00:00:00");

    // Every change of item passes through the empty state: one player at most holds a file.
    content().showMedia ("Clip", PANEL_FIXTURES "/clip.mp4", false, { 100, 100 }, 25.0);
    EXPECT_FALSE (content().getAudioPlayer().hasFileLoaded());
    EXPECT_TRUE (content().getVideoPlayer().isVisible());
    content().clear();
    EXPECT_FALSE (content().getVideoPlayer().isLoaded());
    EXPECT_FALSE (content().getVideoPlayer().isVisible());
}

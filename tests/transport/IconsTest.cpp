/*
 * Checks the icon images by size, identity and single pixels, given as column and row from 0.
 * getIconOfScheme is told which scheme to use, while getIcon, getNormalIcon and getHoverIcon go by
 * the host's text colour, which the fixture sets beforehand. State 1 is the hover image. The
 * expected pixels fix the drawings closely, so a change to the artwork has to be matched here.
 */
#include "AEIcons.h"
#include "TransportTestSupport.h"

#include <limits>

using namespace transport_test;

namespace
{
    class Icons : public GuiTest
    {
    protected:
        // The two greys are one step apart, so they pin the switch point: green 128 still counts
        // as a dark interface, 127 already as a light one.
        void useDarkScheme() { setWord (3, 0xff808080); }   // light text: green 128
        void useLightScheme() { setWord (3, 0xff7f7f7f); }  // dark text: green 127
    };

    // The expected sizes are spelled out here rather than taken from AEIcons; a new type of
    // another size needs its own case.
    juce::Point<int> sizeOf (int type)
    {
        if (type == AEIcons::zoomIn || type == AEIcons::zoomOut)
            return { 19, 12 };
        if (type == AEIcons::videoSliderThumb)
            return { 13, 15 };
        return { 22, 18 };
    }
}

TEST_F (Icons, EveryImageHasTheSizeOfItsType)
{
    for (bool dark : { true, false })
        for (int type = 0; type < AEIcons::numIconTypes; ++type)
            for (int state : { 0, 1 })
            {
                SCOPED_TRACE (testing::Message() << "type " << type << " state " << state << " dark " << dark);
                const auto image = AEIcons::getIconOfScheme (type, state, dark);
                ASSERT_TRUE (image.isValid());
                EXPECT_EQ (image.getWidth(), sizeOf (type).x);
                EXPECT_EQ (image.getHeight(), sizeOf (type).y);
                EXPECT_TRUE (image.hasAlphaChannel());
            }
}

TEST_F (Icons, TypesOutsideTheSetGiveNullImages)
{
    // If new types bring numIconTypes above 11, then 11 becomes a valid type and has to leave this
    // list.
    for (int type : { 11, -1, 1000, std::numeric_limits<int>::min() })
    {
        EXPECT_FALSE (AEIcons::getIcon (type, 0).isValid()) << type;
        EXPECT_FALSE (AEIcons::getHoverIcon (type).isValid()) << type;
    }
}

TEST_F (Icons, AnyStateButOneIsTheNormalImage)
{
    for (int type = 0; type < AEIcons::numIconTypes; ++type)
    {
        // juce::Image compares the shared pixel data, not the pixels, so equality also means that
        // both calls return the same cached image.
        EXPECT_TRUE (AEIcons::getIcon (type, 2) == AEIcons::getNormalIcon (type));
        EXPECT_TRUE (AEIcons::getIcon (type, -1) == AEIcons::getNormalIcon (type));
        EXPECT_FALSE (AEIcons::getHoverIcon (type) == AEIcons::getNormalIcon (type));
    }
}

TEST_F (Icons, TheHostTextColourPicksTheSet)
{
    // The stop square's centre: white on a dark interface, black on a light one.
    useDarkScheme();
    auto pixel = AEIcons::getNormalIcon (AEIcons::stop).getPixelAt (11, 8);
    // The glyph is translucent, so its alpha is set to full before only the colour is compared.
    EXPECT_TRUE (near (pixel.withAlpha ((juce::uint8) 255), juce::Colours::white));
    EXPECT_TRUE (AEIcons::getNormalIcon (AEIcons::play) == AEIcons::getIconOfScheme (AEIcons::play, 0, true));

    // The scheme changes between two requests with no reset in between, so it must be looked up on
    // each request and not remembered.
    useLightScheme();
    pixel = AEIcons::getNormalIcon (AEIcons::stop).getPixelAt (11, 8);
    EXPECT_TRUE (near (pixel.withAlpha ((juce::uint8) 255), juce::Colours::black));
    EXPECT_TRUE (AEIcons::getNormalIcon (AEIcons::play) == AEIcons::getIconOfScheme (AEIcons::play, 0, false));
}

TEST_F (Icons, RepeatedRequestsShareOneDecodedImage)
{
    useDarkScheme();
    const auto first = AEIcons::getHoverIcon (AEIcons::mute);
    const auto second = AEIcons::getHoverIcon (AEIcons::mute);
    EXPECT_TRUE (first == second);
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
}

TEST_F (Icons, TransportGlyphsKeepToTheirRowsAndColours)
{
    // The stop square covers columns 7..15 and rows 4..12; the dark set lifts it with a black
    // line on row 3, the light set with a white line on row 13.
    const auto darkNormal = AEIcons::getIconOfScheme (AEIcons::stop, 0, true);
    // The first byte is alpha: the dark set's square fades from 0xb3 (179) on its top row to 0x9b
    // (155) on its bottom row. The colour stays full white because getPixelAt undoes the
    // premultiplication.
    EXPECT_TRUE (near (darkNormal.getPixelAt (7, 4), juce::Colour (0xb3ffffff), 2));
    EXPECT_TRUE (near (darkNormal.getPixelAt (15, 12), juce::Colour (0x9bffffff), 2));
    EXPECT_TRUE (near (darkNormal.getPixelAt (11, 3), juce::Colour (0xcc000000), 2));
    // Columns 6 and 16 are the first ones outside the square, and row 13 stays empty because the
    // white line belongs to the light set.
    EXPECT_EQ (darkNormal.getPixelAt (6, 8).getAlpha(), 0);
    EXPECT_EQ (darkNormal.getPixelAt (16, 8).getAlpha(), 0);
    EXPECT_EQ (darkNormal.getPixelAt (11, 13).getAlpha(), 0);

    const auto darkHover = AEIcons::getIconOfScheme (AEIcons::stop, 1, true);
    // Hovering keeps the alphas of the normal image and changes only the colour.
    EXPECT_TRUE (near (darkHover.getPixelAt (11, 4), juce::Colour (0xb3ffc21f), 2));
    EXPECT_TRUE (near (darkHover.getPixelAt (11, 12), juce::Colour (0x9bf6ae02), 2));

    const auto lightNormal = AEIcons::getIconOfScheme (AEIcons::stop, 0, false);
    // The light set runs the other way and gets denser downwards, from 0x99 (153) to 0xb1 (177).
    EXPECT_TRUE (near (lightNormal.getPixelAt (11, 4), juce::Colour (0x99000000), 2));
    EXPECT_TRUE (near (lightNormal.getPixelAt (11, 12), juce::Colour (0xb1000000), 2));
    EXPECT_TRUE (near (lightNormal.getPixelAt (11, 13), juce::Colour (0xb3ffffff), 2));
    EXPECT_EQ (lightNormal.getPixelAt (11, 3).getAlpha(), 0);

    const auto lightHover = AEIcons::getIconOfScheme (AEIcons::stop, 1, false);
    EXPECT_TRUE (near (lightHover.getPixelAt (11, 8), juce::Colour (0xff0174a0), 1));

    // Nothing of types 0..4 and 7 reaches above row 3 or below row 13.
    for (int type : { 0, 1, 2, 3, 4, 7 })
        for (bool dark : { true, false })
            for (int state : { 0, 1 })
            {
                // Rows 3 to 13 are left out, as the glyph and its edge line may use them. The
                // assertion ends the test at the first stray pixel instead of reporting each one.
                const auto image = AEIcons::getIconOfScheme (type, state, dark);
                for (int x = 0; x < image.getWidth(); ++x)
                    for (int y : { 0, 1, 2, 14, 15, 16, 17 })
                        ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0)
                            << "type " << type << " at " << x << "," << y;
            }
}

TEST_F (Icons, BarsAndTrianglesSitInTheirColumns)
{
    // In an opaque image a fully covered pixel reads 255 and a gap 0, so columns can be told apart
    // exactly. Row 8 is the middle of rows 4 to 12, where a triangle reaches its tip.
    const auto first = AEIcons::getIconOfScheme (AEIcons::firstFrame, 1, false);   // opaque blue
    EXPECT_EQ (first.getPixelAt (6, 8).getAlpha(), 255);
    EXPECT_EQ (first.getPixelAt (7, 8).getAlpha(), 255);
    EXPECT_EQ (first.getPixelAt (8, 8).getAlpha(), 0);       // gap between bar and tip
    EXPECT_EQ (first.getPixelAt (16, 8).getAlpha(), 255);    // base of the triangle
    EXPECT_EQ (first.getPixelAt (17, 8).getAlpha(), 0);

    const auto play = AEIcons::getIconOfScheme (AEIcons::play, 1, false);
    // Corners and tips may be only partly covered, so these ask for some alpha rather than 255.
    EXPECT_GT (play.getPixelAt (6, 4).getAlpha(), 0);
    EXPECT_EQ (play.getPixelAt (5, 8).getAlpha(), 0);
    EXPECT_GT (play.getPixelAt (15, 8).getAlpha(), 0);       // the tip
    EXPECT_EQ (play.getPixelAt (16, 8).getAlpha(), 0);
}

TEST_F (Icons, SliderThumbHasItsSlitOnColumnSix)
{
    for (bool dark : { true, false })
        for (int state : { 0, 1 })
        {
            const auto thumb = AEIcons::getIconOfScheme (AEIcons::videoSliderThumb, state, dark);
            // The thumb is 13 by 15, so column 6 is its middle and the slit runs from row 8 out
            // through the last row, 14.
            for (int y = 8; y < 15; ++y)
                EXPECT_EQ (thumb.getPixelAt (6, y).getAlpha(), 0) << "row " << y;

            EXPECT_EQ (thumb.getPixelAt (5, 9).getAlpha(), 255);
            EXPECT_EQ (thumb.getPixelAt (7, 9).getAlpha(), 255);
        }

    // Gold on a dark interface, blue on a light one.
    const auto gold = AEIcons::getIconOfScheme (AEIcons::videoSliderThumb, 0, true).getPixelAt (2, 2);
    // Loose bounds on two channels tell gold from blue without fixing the exact shade.
    EXPECT_GT (gold.getRed(), 0xc0);
    EXPECT_LT (gold.getBlue(), 0x20);
    const auto blue = AEIcons::getIconOfScheme (AEIcons::videoSliderThumb, 0, false).getPixelAt (2, 2);
    EXPECT_LT (blue.getRed(), 0x20);
    EXPECT_GT (blue.getBlue(), 0xc0);
}

TEST_F (Icons, TheEdgeLinesFollowTheSoundWavesToo)
{
    // The dark set's black line sits one row above the waves' upper edges (above their tops at
    // (15, 3), (16, 4), (13, 6) and (14, 7)); the light set's white line one row below their lower
    // edges (below (13, 6) and (16, 5)), as along the loudspeaker itself.
    struct Case { bool dark; juce::Point<int> pixel; juce::uint32 colour; };
    const Case cases[] = {
        { true,  { 15, 2 }, 0xcc000000 }, { true,  { 16, 3 }, 0xcc000000 },
        { true,  { 13, 5 }, 0xcc000000 }, { true,  { 14, 6 }, 0xcc000000 },
        { false, { 13, 7 }, 0xb3ffffff }, { false, { 16, 6 }, 0xb3ffffff },
    };

    // Both types carry the waves, and the lines have the same colours in the normal and hover
    // images, so one table serves all four combinations.
    for (int type : { (int) AEIcons::mute, (int) AEIcons::unmute })
        for (int state : { 0, 1 })
            for (const auto& c : cases)
            {
                const auto pixel = AEIcons::getIconOfScheme (type, state, c.dark).getPixelAt (c.pixel.x, c.pixel.y);
                EXPECT_TRUE (near (pixel, juce::Colour (c.colour), 2))
                    << "type " << type << " state " << state << (c.dark ? " dark " : " light ")
                    << c.pixel.toString() << ": " << pixel.toDisplayString (true);
            }
}

TEST_F (Icons, TheSliderThumbsShortBarIsSemiTransparentAndDark)
{
    for (bool dark : { true, false })
        for (int state : { 0, 1 })
        {
            const auto thumb = AEIcons::getIconOfScheme (AEIcons::videoSliderThumb, state, dark);
            // The bar lies on row 7, directly above the slit, and is three columns wide.
            for (int x = 5; x <= 7; ++x)
            {
                const auto bar = thumb.getPixelAt (x, 7);
                SCOPED_TRACE (testing::Message() << (dark ? "dark" : "light") << " state " << state << " column " << x
                                                 << ": " << bar.toDisplayString (true));
                EXPECT_GT (bar.getAlpha(), 0x40);
                EXPECT_LT (bar.getAlpha(), 0xc0);
                // Brightness is the largest channel divided by 255, so below 0.3 no channel
                // exceeds 76.
                EXPECT_LT (bar.getBrightness(), 0.3f);
            }

            // Around it the shield stays opaque.
            EXPECT_EQ (thumb.getPixelAt (4, 7).getAlpha(), 255);
            // Columns 4 and 8 are the bar's direct neighbours, so this also fixes its width.
            EXPECT_EQ (thumb.getPixelAt (8, 7).getAlpha(), 255);
        }
}

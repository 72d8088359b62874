// Draws Glanceway's two logos and writes them with the C++ arrays that embed them:
//
//   update_logo.png   128 x 128 RGBA, the software-update dialog's picture (drawn scaled to 57 x 58)
//   about_logo.jpg    150 x 251 baseline JPEG, the About box's picture (drawn at its own size)
//   GlancewayLogos.cpp                (the arrays GlancewayLogos.h declares)
//
// The build runs it into its own folder (resources/logos/CMakeLists.txt) and embeds what it wrote;
// the copies of the two pictures beside this file are for looking at and are refreshed with
//
//   cmake --build <build dir> --target glanceway_logos_refresh
//
// Usage: make_logos <output folder>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
    const juce::Colour deepTeal   (0xff0d3b45);
    const juce::Colour brightTeal (0xff1f8a93);
    const juce::Colour ink        (0xff14171c);
    const juce::Colour paper      (0xfff4f1ea);
    const juce::Colour amber      (0xfff2a23a);

    /** The emblem: an eye-shaped lens whose iris is a play triangle, a glance at a moving picture.
        Drawn into the given square. */
    void drawEmblem (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour lens, juce::Colour iris)
    {
        const auto w = area.getWidth();
        const auto c = area.getCentre();

        juce::Path eye;
        const auto left = juce::Point<float> (area.getX() + w * 0.06f, c.y);
        const auto right = juce::Point<float> (area.getRight() - w * 0.06f, c.y);
        eye.startNewSubPath (left);
        eye.cubicTo (c.x - w * 0.22f, c.y - w * 0.36f, c.x + w * 0.22f, c.y - w * 0.36f, right.x, right.y);
        eye.cubicTo (c.x + w * 0.22f, c.y + w * 0.36f, c.x - w * 0.22f, c.y + w * 0.36f, left.x, left.y);
        eye.closeSubPath();

        g.setColour (lens);
        g.fillPath (eye);

        const auto irisRadius = w * 0.19f;
        g.setColour (iris);
        g.fillEllipse (c.x - irisRadius, c.y - irisRadius, irisRadius * 2.0f, irisRadius * 2.0f);

        juce::Path play;
        const auto t = irisRadius * 0.55f;
        play.addTriangle (c.x - t * 0.7f, c.y - t, c.x - t * 0.7f, c.y + t, c.x + t * 1.05f, c.y);
        g.setColour (lens);
        g.fillPath (play);

        g.setColour (iris.withAlpha (0.35f));
        g.strokePath (eye, juce::PathStrokeType (w * 0.018f));
    }

    /** A circular arrow: the update badge. */
    void drawUpdateBadge (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillEllipse (area.translated (0.0f, 1.5f));
        g.setColour (amber);
        g.fillEllipse (area);

        const auto inner = area.reduced (area.getWidth() * 0.24f);
        const auto c = inner.getCentre();
        const auto r = inner.getWidth() * 0.5f;
        const float start = juce::MathConstants<float>::pi * 0.15f;
        const float end = juce::MathConstants<float>::pi * 1.75f;

        juce::Path arc;
        arc.addCentredArc (c.x, c.y, r, r, 0.0f, start, end, true);
        g.setColour (juce::Colours::white);
        g.strokePath (arc, juce::PathStrokeType (area.getWidth() * 0.1f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));

        const auto tip = c.getPointOnCircumference (r, end);
        const auto along = juce::Point<float> (std::cos (end), std::sin (end));   // tangent direction
        const auto outward = juce::Point<float> (std::sin (end), -std::cos (end));
        const auto s = area.getWidth() * 0.16f;

        juce::Path head;
        head.addTriangle (tip + outward * s, tip - outward * s, tip + along * s * 1.3f);
        g.fillPath (head);
    }

    juce::Image drawUpdateLogo()
    {
        juce::Image image (juce::Image::ARGB, 128, 128, true);
        juce::Graphics g (image);

        const auto tile = juce::Rectangle<float> (4.0f, 4.0f, 120.0f, 120.0f);
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        g.fillRoundedRectangle (tile.translated (0.0f, 2.0f), 26.0f);

        g.setGradientFill (juce::ColourGradient (brightTeal, tile.getX(), tile.getY(),
                                                 deepTeal, tile.getRight(), tile.getBottom(), false));
        g.fillRoundedRectangle (tile, 26.0f);

        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawRoundedRectangle (tile.reduced (1.5f), 24.5f, 2.0f);

        drawEmblem (g, tile.reduced (14.0f).translated (0.0f, -6.0f), paper, ink);
        drawUpdateBadge (g, juce::Rectangle<float> (74.0f, 74.0f, 44.0f, 44.0f));
        return image;
    }

    juce::Image drawAboutLogo()
    {
        juce::Image image (juce::Image::RGB, 150, 251, true);
        juce::Graphics g (image);

        g.setGradientFill (juce::ColourGradient (brightTeal.darker (0.2f), 0.0f, 0.0f, ink, 0.0f, 251.0f, false));
        g.fillAll();

        // A strip of film frames along the foot: what the panel previews.
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        for (int i = 0; i < 4; ++i)
            g.fillRoundedRectangle (juce::Rectangle<float> (9.0f + (float) i * 34.0f, 206.0f, 30.0f, 22.0f), 3.0f);

        g.setColour (juce::Colours::white.withAlpha (0.05f));
        for (int i = 0; i < 11; ++i)
        {
            g.fillRect (juce::Rectangle<float> (6.0f + (float) i * 13.5f, 198.0f, 6.0f, 4.0f));
            g.fillRect (juce::Rectangle<float> (6.0f + (float) i * 13.5f, 232.0f, 6.0f, 4.0f));
        }

        drawEmblem (g, juce::Rectangle<float> (25.0f, 38.0f, 100.0f, 100.0f), paper, ink);

        g.setColour (paper);
        g.setFont (juce::Font (22.0f, juce::Font::bold));
        g.drawText ("Glanceway", juce::Rectangle<int> (0, 140, 150, 30), juce::Justification::centred, false);

        g.setColour (amber);
        g.fillRect (juce::Rectangle<float> (55.0f, 174.0f, 40.0f, 2.0f));
        return image;
    }

    juce::MemoryBlock encode (juce::ImageFileFormat& format, const juce::Image& image)
    {
        juce::MemoryBlock data;
        juce::MemoryOutputStream out (data, false);

        if (! format.writeImageToStream (image, out))
            return {};

        out.flush();
        return data;
    }

    void appendArray (juce::String& cpp, const juce::String& name, const juce::MemoryBlock& data)
    {
        cpp << "const unsigned char " << name << "[] =\n{";

        for (size_t i = 0; i < data.getSize(); ++i)
        {
            if (i % 20 == 0)
                cpp << "\n    ";

            cpp << (int) (unsigned char) data[i] << ",";
        }

        cpp << "\n};\n\nconst int " << name << "Size = (int) sizeof (" << name << ");\n\n";
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_logos <output folder>\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
        return 1;

    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.86f);

    const auto updateLogo = encode (png, drawUpdateLogo());
    const auto aboutLogo = encode (jpeg, drawAboutLogo());

    if (updateLogo.isEmpty() || aboutLogo.isEmpty())
        return 1;

    juce::String cpp;
    cpp << "// Written by resources/logos/make_logos.cpp; do not edit.\n"
        << "#include \"GlancewayLogos.h\"\n\n"
        << "namespace GlancewayLogos\n{\n\n";
    appendArray (cpp, "updateLogoPng", updateLogo);
    appendArray (cpp, "aboutLogoJpg", aboutLogo);
    cpp << "}\n";

    const bool written = folder.getChildFile ("update_logo.png").replaceWithData (updateLogo.getData(), updateLogo.getSize())
                      && folder.getChildFile ("about_logo.jpg").replaceWithData (aboutLogo.getData(), aboutLogo.getSize())
                      && folder.getChildFile ("GlancewayLogos.cpp").replaceWithText (cpp, false, false, "\n");

    return written ? 0 : 1;
}

#include "WidgetGallery.h"
#include "PixelExpectations.h"

using namespace juce;

// Renders the gallery in both host schemes and keeps the PNG files in the build folder
// (tests/widgets/gallery), where they can be looked at. Runs of this program may overlap (each
// test case on its own, the program whole, shuffled), so each writes and reads its pictures in a
// folder of its own and then moves them into the gallery, where a rename replaces them whole.
TEST (WidgetGalleryTest, RendersEveryWidgetInTheDarkAndTheLightScheme)
{
    ScopedJuceInitialiser_GUI juceInit;
    const File gallery (GLANCEWAY_GALLERY_DIR);
    const File folder (gallery.getChildFile (".run-" + String (Time::currentTimeMillis()) + "-"
                                             + String::toHexString (Random().nextInt64())));
    const auto files = writeWidgetGalleries (folder);
    ASSERT_EQ (files.size(), 2);

    for (const HostScheme* scheme : { &darkScheme, &lightScheme })
    {
        SCOPED_TRACE (scheme->name);
        const File file (folder.getChildFile (String ("widgets-") + scheme->name + ".png"));
        const Image image (ImageFileFormat::loadFrom (file));
        ASSERT_TRUE (image.isValid());
        EXPECT_GT (image.getWidth(), 900);
        EXPECT_GT (image.getHeight(), 400);

        // The gallery's own background is the scheme's panel background...
        EXPECT_TRUE (pixelIs (image, 2, 2, Colour (scheme->background), 0));

        // ...and a good part of the picture is something else: the widgets.
        int differing = 0, total = 0;
        for (int y = 0; y < image.getHeight(); y += 4)
            for (int x = 0; x < image.getWidth(); x += 4, ++total)
                if (image.getPixelAt (x, y) != Colour (scheme->background))
                    ++differing;

        EXPECT_GT (differing, total / 10);
    }

    // The two schemes draw differently.
    const Image dark (ImageFileFormat::loadFrom (folder.getChildFile ("widgets-dark.png")));
    const Image light (ImageFileFormat::loadFrom (folder.getChildFile ("widgets-light.png")));
    ASSERT_EQ (dark.getBounds(), light.getBounds());
    EXPECT_NE (dark.getPixelAt (2, 2), light.getPixelAt (2, 2));

    for (const auto& file : files)
        EXPECT_TRUE (file.moveFileTo (gallery.getChildFile (file.getFileName())));

    folder.deleteRecursively();
}

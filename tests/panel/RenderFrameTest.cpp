// Rendering an item's frame into an image: the pixels (premultiplication, row padding, every row
// converter the machine runs), the host calls and their order, the host objects given back on
// every failure path, and the frame images whose memory the next frame reuses.
#include "PanelTestSupport.h"

#include "AEFrameImageType.h"
#include "AEHostQueries.h"
#include "AERenderFrame.h"
#include "AEWorldPixels.h"
#include "QKException.h"

#include <cstring>
#include <random>

using namespace paneltest;

namespace
{
    // Loads the plug-in before each test, so that rendering goes through the suites in basic,
    // whose functions a test may replace.
    struct RenderFrame : InProcessPlugin
    {
        void SetUp() override
        {
            InProcessPlugin::SetUp();
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test renders
            // without the plug-in.
            ASSERT_TRUE (load());
        }

        AEGP_ItemH handle (ProjectItem& item) { return ProjectModel::handleOf (item); }

        // The counter gives each still its own file, so a later one does not overwrite the file an
        // earlier project item refers to.
        ProjectItem& stillOf (const std::vector<juce::uint32>& argb, int w, int h)
        {
            const auto path = files.path ("still" + std::to_string (++stills) + ".png");
            writePng (path, w, h, argb);
            return addStill ("Still", path, w, h, true);
        }

        // Compares totals counted since the host was made, so it can be repeated within a test,
        // but an imbalance left on purpose stays visible until the test ends.
        void expectBalanced()
        {
            const auto& r = host->renderer();
            EXPECT_EQ (r.optionsMade, r.optionsDisposed);
            EXPECT_EQ (r.framesCheckedOut, r.framesCheckedIn);
        }

        /** What a render of the item throws: "ok", "AE <n>", "QK <code> <message>" or "int <n>". */
        std::string outcomeOf (AEGP_ItemH item, A_Time time = { 0, 1 })
        {
            // Each exception type gets its own prefix, so a test pins the way a failure is
            // reported as well as its number. A code with an empty message leaves a trailing
            // blank, as in "QK 4 ".
            try { renderItemFrame (item, time); return "ok"; }
            catch (const AEException& e) { return "AE " + std::to_string (e.aeError); }
            catch (const QKException& e) { return "QK " + std::to_string (e.code) + " " + e.message.toStdString(); }
            catch (A_Err e) { return "int " + std::to_string (e); }
        }

        int stills = 0;
    };

    // What JUCE itself makes of a straight colour: the reference for the conversion.
    juce::uint32 juceReference (juce::uint32 straightArgb)
    {
        return juce::Colour (straightArgb).getPixelARGB().getNativeARGB();
    }

    // Reads the stored, premultiplied word. Image::getPixelAt would turn it back into a straight
    // colour and hide rounding differences.
    juce::uint32 imagePixel (const juce::Image& image, int x, int y)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        return reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getNativeARGB();
    }

    // A world whose layout the test chooses, handed out by the world suite in place of the host's.
    struct FakeWorld
    {
        A_long width = 0, height = 0;
        A_u_long rowBytes = 0;
        std::vector<PF_Pixel8> pixels;
        bool nullBase = false;
    };
    // Global because the suite functions below are plain function pointers with no context to
    // carry the test's layout.
    FakeWorld fakeWorld;

    // Ignores the world handle and reports whatever the test put in fakeWorld, so the size claimed
    // need not match the memory behind it.
    A_Err fakeSize (AEGP_WorldH, A_long* w, A_long* h)     { *w = fakeWorld.width; *h = fakeWorld.height; return 0; }
    A_Err fakeRowBytes (AEGP_WorldH, A_u_long* rb)         { *rb = fakeWorld.rowBytes; return 0; }
    A_Err fakeBase (AEGP_WorldH, PF_Pixel8** base)
    {
        *base = fakeWorld.nullBase ? nullptr : fakeWorld.pixels.data();
        return 0;
    }
}

TEST_F (RenderFrame, PixelsArePremultipliedAsJuceDoesIt)
{
    // The documented cases first, then a spread of alphas and colours.
    std::vector<juce::uint32> pixels { 0x80FF0040u, 0x00FFFFFFu, 0x00123456u, 0xFF123456u, 0xFFFFFFFFu,
                                       0x01FFFFFFu, 0xFE808080u, 0x7F010203u };
    // A fixed seed gives the same pixels on each run, so a failure can be repeated. They fill the
    // image up to 65 pixels after the eight chosen ones.
    std::mt19937 random (7);
    while (pixels.size() < 13 * 5)
        pixels.push_back ((juce::uint32) random());

    // Thirteen pixels a row is no multiple of 4 or 8, so a converter working in such steps also
    // has to deal with the rest of the row.
    auto& still = stillOf (pixels, 13, 5);
    const auto image = renderItemFrame (handle (still), { 0, 1 });

    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    ASSERT_EQ (image.getWidth(), 13);
    ASSERT_EQ (image.getHeight(), 5);

    // Pins JUCE's rounding: red 255 at alpha 128 would be exactly 128 if divided by 255, but JUCE
    // stores 127 (0x7F). Blue 0x40 becomes 0x20.
    EXPECT_EQ (imagePixel (image, 0, 0), 0x807F0020u);
    // Zero alpha wipes the colour, so transparent white and transparent 0x123456 both end as zero.
    EXPECT_EQ (imagePixel (image, 1, 0), 0x00000000u);
    EXPECT_EQ (imagePixel (image, 2, 0), 0x00000000u);
    EXPECT_EQ (imagePixel (image, 3, 0), 0xFF123456u);
    EXPECT_EQ (imagePixel (image, 4, 0), 0xFFFFFFFFu);

    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ (imagePixel (image, x, y), juceReference (pixels[(size_t) (y * 13 + x)])) << x << "," << y;

    expectBalanced();
}

TEST_F (RenderFrame, PaddedRowsAreReadRowByRowAndThePaddingNeverShows)
{
    struct Layout { std::uint64_t alignment, extra; };
    // Row bytes are rounded up to the alignment, then the extra is added. Three pixels take 12
    // bytes: with 64 and 12 a row spans 76, with 1 and 3 it spans 15, so later rows start off a
    // four-byte boundary.
    for (const Layout layout : { Layout { 4, 0 }, Layout { 16, 16 }, Layout { 64, 12 }, Layout { 1, 3 }, Layout { 1, 1 } })
    {
        SCOPED_TRACE (std::to_string (layout.alignment) + "+" + std::to_string (layout.extra));
        host->renderer().rowAlignment = layout.alignment;
        host->renderer().extraRowPadding = layout.extra;

        for (int width : { 1, 3, 4, 7, 9 })
        {
            std::vector<juce::uint32> pixels;
            // Makes each pixel different, so a shifted row shows. Every third one is opaque, the
            // others have alpha 0x40 + i; i = 1 gives 0x41020406. The largest i is 35, where
            // neither the alpha nor the colour channels overflow their bytes.
            for (int i = 0; i < width * 4; ++i)
                pixels.push_back (((juce::uint32) (i % 3 == 0 ? 0xFF : 0x40 + i) << 24) | (juce::uint32) (0x10203 * (i + 1)));

            auto& still = stillOf (pixels, width, 4);
            const auto image = renderItemFrame (handle (still), { 0, 1 });
            ASSERT_EQ (image.getWidth(), width);

            // The host really padded its rows (with a marker byte that a careless reader would copy).
            const auto rowBytes = ((std::uint64_t) width * 4 + layout.alignment - 1) / layout.alignment * layout.alignment + layout.extra;
            // Without this check the test would also pass on a host that ignored the padding
            // settings, having proved nothing about padding.
            EXPECT_EQ (host->callLog().callsTo ("AEGP_GetRowBytes").back().outputs, "row_bytes=" + std::to_string (rowBytes));

            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ (imagePixel (image, x, y), juceReference (pixels[(size_t) (y * width + x)]))
                        << "width " << width << " at " << x << "," << y;
        }
    }

    expectBalanced();
}

TEST_F (RenderFrame, TheHostIsAskedInOrderWithTheTimeUnchanged)
{
    auto& comp = addComp ("Comp", 16, 8, { 1.0, 0.0, 0.0, 1.0 });
    // Taken after the composition is added, so the calls that set up the project stay out of the
    // comparison.
    const auto mark = host->callLog().mark();

    const auto image = renderItemFrame (handle (comp), { 7, 30 });
    // The composition's colour is given as alpha, red, green, blue, so { 1, 0, 0, 1 } is opaque
    // blue.
    EXPECT_EQ (imagePixel (image, 3, 3), 0xFF0000FFu);

    std::vector<std::string> order;
    const auto& entries = host->callLog().entries();
    for (size_t i = mark; i < entries.size(); ++i)
        order.push_back (entries[i].function);

    // The frame is checked in after its size, row bytes and address have been read, because the
    // pixels belong to the checked-out frame. The options go last.
    const std::vector<std::string> expected { "AEGP_NewFromItem", "AEGP_SetTime", "AEGP_SetWorldType",
                                              "AEGP_RenderAndCheckoutFrame", "AEGP_GetReceiptWorld",
                                              "AEGP_GetSize", "AEGP_GetRowBytes", "AEGP_GetBaseAddr8",
                                              "AEGP_CheckinFrame", "AEGP_Dispose" };
    // Calls outside the expected list are ignored, but a listed call made twice appears twice and
    // fails the comparison.
    std::vector<std::string> relevant;
    for (const auto& f : order)
        if (std::find (expected.begin(), expected.end(), f) != expected.end())
            relevant.push_back (f);
    EXPECT_EQ (relevant, expected);

    const auto setTime = host->callLog().callsTo ("AEGP_SetTime", mark);
    ASSERT_EQ (setTime.size(), 1u);
    // The fraction has to arrive as given, neither reduced nor moved to another time scale.
    EXPECT_NE (setTime[0].arguments.find ("7/30"), std::string::npos) << setTime[0].arguments;
    const auto worldType = host->callLog().callsTo ("AEGP_SetWorldType", mark);
    ASSERT_EQ (worldType.size(), 1u);
    // Type 1 is the SDK's world of 8 bits a channel, the kind AEGP_GetBaseAddr8 reads.
    EXPECT_NE (worldType[0].arguments.find ("type=1"), std::string::npos) << worldType[0].arguments;
    expectBalanced();
}

TEST_F (RenderFrame, ANullItemIsRefusedWithoutAskingTheHost)
{
    const auto mark = host->callLog().mark();
    EXPECT_EQ (outcomeOf (nullptr), "QK 4 ");
    // The log has not grown, so the null item was turned away before any logged host call.
    EXPECT_EQ (host->callLog().size(), mark);
}

TEST_F (RenderFrame, EveryHostFailureGivesTheFrameAndTheOptionsBack)
{
    auto& comp = addComp ("Comp", 16, 8, { 1, 0, 0, 0 });

    // Listed in call order, so each round fails one step later and leaves more to give back: first
    // nothing, then the options, and from AEGP_GetReceiptWorld on a checked-out frame too.
    for (const char* function : { "AEGP_NewFromItem", "AEGP_SetTime", "AEGP_SetWorldType",
                                  "AEGP_RenderAndCheckoutFrame", "AEGP_GetReceiptWorld", "AEGP_GetSize",
                                  "AEGP_GetRowBytes", "AEGP_GetBaseAddr8" })
    {
        SCOPED_TRACE (function);
        host->faults().failFunction (function, 21);
        // The host's own error number has to come through unchanged.
        EXPECT_EQ (outcomeOf (handle (comp)), "AE 21");
        host->faults().clear();
        expectBalanced();
    }

    // A failed disposal at the end is no failure of the render.
    host->faults().failFunction ("AEGP_Dispose", 22);
    EXPECT_EQ (outcomeOf (handle (comp)), "ok");
    host->faults().clear();
    // The failed disposal is not counted as one, so exactly one set of options stays open; the
    // rounds before it were balanced.
    EXPECT_EQ (host->renderer().optionsMade, host->renderer().optionsDisposed + 1);
}

// Unlike a failed disposal, a failed check-in makes the render fail.
TEST_F (RenderFrame, AFailedCheckInIsReportedAndNotRepeated)
{
    auto& comp = addComp ("Comp", 16, 8, { 1, 0, 0, 0 });
    const auto mark = host->callLog().mark();

    host->faults().failFunction ("AEGP_CheckinFrame", 23);
    EXPECT_EQ (outcomeOf (handle (comp)), "AE 23");
    host->faults().clear();

    // One call means that the clean-up after the error does not try the same receipt again. Frame
    // counts are not compared here because the check-in itself failed.
    EXPECT_EQ (host->callLog().count ("AEGP_CheckinFrame", mark), 1u);
    EXPECT_EQ (host->renderer().optionsMade, host->renderer().optionsDisposed);
}

TEST_F (RenderFrame, NullAnswersFromTheHostAreRefusedAndEverythingIsGivenBack)
{
    auto& comp = addComp ("Comp", 16, 8, { 1, 0, 0, 0 });
    // Copies of the unmodified tables, put back after each replacement so that the cases do not
    // affect one another.
    const auto hostRender = basic->render;
    const auto hostOptions = basic->renderOptions;
    const auto hostWorld = basic->world;

    // Reports success but yields null, so checking the error code alone would miss it. The host is
    // not reached and counts no options.
    basic->renderOptions.AEGP_NewFromItem = [] (AEGP_PluginID, AEGP_ItemH, AEGP_RenderOptionsH* o) -> A_Err { *o = nullptr; return 0; };
    EXPECT_EQ (outcomeOf (handle (comp)), "QK 5 unable to create render options object");
    basic->renderOptions = hostOptions;

    // The host checks a frame out but hands back no receipt: nothing to check in.
    basic->render.AEGP_RenderAndCheckoutFrame = [] (AEGP_RenderOptionsH, AEGP_RenderSuiteCheckForCancel,
                                                    AEGP_CancelRefcon, AEGP_FrameReceiptH* r) -> A_Err { *r = nullptr; return 0; };
    EXPECT_EQ (outcomeOf (handle (comp)), "QK 5 unable to get frame receipt");
    // Only the options are compared: the replacement stands in for the host's checkout, so no
    // frame was counted.
    EXPECT_EQ (host->renderer().optionsMade, host->renderer().optionsDisposed);
    basic->render = hostRender;

    // This time the host really checked a frame out, so the refusal has to check it in as well as
    // dispose of the options.
    basic->render.AEGP_GetReceiptWorld = [] (AEGP_FrameReceiptH, AEGP_WorldH* w) -> A_Err { *w = nullptr; return 0; };
    EXPECT_EQ (outcomeOf (handle (comp)), "QK 5 unable to get receipt world");
    expectBalanced();
    basic->render = hostRender;

    basic->world.AEGP_GetBaseAddr8 = [] (AEGP_WorldH, PF_Pixel8** b) -> A_Err { *b = nullptr; return 0; };
    EXPECT_EQ (outcomeOf (handle (comp)), "QK 5 unable to get image base address");
    expectBalanced();
    basic->world = hostWorld;

    // With the tables restored the same item renders, so none of the refusals left anything behind
    // that blocks a later frame.
    EXPECT_EQ (outcomeOf (handle (comp)), "ok");
    expectBalanced();
}

TEST_F (RenderFrame, AWorldWhoseLayoutCannotBeRightIsRefusedBeforeItIsRead)
{
    auto& comp = addComp ("Comp", 16, 8, { 1, 0, 0, 0 });
    // Only the world's description is faked. Options and frames still come from the host, so its
    // counts stay meaningful for each case.
    basic->world.AEGP_GetSize = fakeSize;
    basic->world.AEGP_GetRowBytes = fakeRowBytes;
    basic->world.AEGP_GetBaseAddr8 = fakeBase;

    struct Case { A_long w, h; A_u_long rowBytes; const char* outcome; };
    // Eight pixels need 32 row bytes, so 31 is the nearest refusal. A width of 0x3fffffff needs
    // 0xfffffffc, which still fits and is refused for total size instead. At 0x40000000 the need
    // is 0x100000000, which would wrap to 0 in 32 bits and make any row length look sufficient.
    const Case cases[] = {
        { 8, 2, 32, "ok" },
        { 8, 2, 31, "QK 5 invalid world row bytes" },    // rows shorter than their pixels
        { 8, 2, 16, "QK 5 invalid world row bytes" },
        { 8, 2, 0,  "QK 5 invalid world row bytes" },
        { -1, 2, 32, "QK 5 invalid world size" },
        { 8, -2, 32, "QK 5 invalid world size" },
        { 0, 2, 32, "QK 5 invalid world size" },
        { 8, 0, 32, "QK 5 invalid world size" },
        { 0x3fffffff, 1, 0xfffffffcu, "QK 5 world too large" },
        // Row bytes are 32-bit: four bytes a pixel of a world this wide do not fit in them.
        { 0x40000000, 1, 0xffffffffu, "QK 5 invalid world row bytes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.w) + "x" + std::to_string (c.h) + " rows " + std::to_string (c.rowBytes));
        // Exactly the bytes a correct layout of 8x2 needs: reading more would be caught.
        fakeWorld = { c.w, c.h, c.rowBytes, std::vector<PF_Pixel8> (16, PF_Pixel8 { 0xFF, 1, 2, 3 }), false };
        EXPECT_EQ (outcomeOf (handle (comp)), c.outcome);
        expectBalanced();
    }
}

TEST_F (RenderFrame, OtherDestinationFormatsGetTheirPartOfThePixel)
{
    // Bytes run alpha, red, green, blue: half-transparent, opaque, and fully transparent with
    // colour left in it.
    const PF_Pixel8 world[] = { { 0x80, 0xFF, 0x00, 0x40 }, { 0xFF, 0x11, 0x22, 0x33 }, { 0x00, 0x99, 0x99, 0x99 } };

    juce::Image rgb (juce::Image::RGB, 3, 1, true, juce::SoftwareImageType());
    {
        juce::Image::BitmapData data (rgb, juce::Image::BitmapData::readWrite);
        // The row length is the whole array, 12 bytes for three pixels. The enclosing block ends
        // the BitmapData before the image is read back.
        convertWorldPixels (reinterpret_cast<const juce::uint8*> (world), 3, 1, sizeof (world), data);
    }
    // With no alpha to store, RGB keeps the premultiplied colour, which looks like the pixel over
    // black. The transparent pixel therefore ends black, not 0x999999.
    EXPECT_EQ (rgb.getPixelAt (0, 0).getARGB(), 0xFF7F0020u);
    EXPECT_EQ (rgb.getPixelAt (1, 0).getARGB(), 0xFF112233u);
    EXPECT_EQ (rgb.getPixelAt (2, 0).getARGB(), 0xFF000000u);

    juce::Image alpha (juce::Image::SingleChannel, 3, 1, true, juce::SoftwareImageType());
    {
        juce::Image::BitmapData data (alpha, juce::Image::BitmapData::readWrite);
        convertWorldPixels (reinterpret_cast<const juce::uint8*> (world), 3, 1, sizeof (world), data);
    }
    // A single-channel image takes the alpha byte as it is and drops the colour.
    EXPECT_EQ (alpha.getPixelAt (0, 0).getAlpha(), 0x80);
    EXPECT_EQ (alpha.getPixelAt (1, 0).getAlpha(), 0xFF);
    EXPECT_EQ (alpha.getPixelAt (2, 0).getAlpha(), 0x00);
}

TEST (WorldPixels, EveryConverterGivesWhatJuceMakesOfEachAlphaAndChannel)
{
    // Every pair of alpha and channel value, in each colour channel, in one row.
    std::vector<juce::uint32> straight;
    // 65536 pixels. At each alpha, red runs through v, green through 255 - v and blue through v ^
    // 0x5a, so all three channels meet all 256 values; v = 0x10 gives 10, EF and 4A. Different
    // values per channel also expose swapped channels.
    for (juce::uint32 a = 0; a < 256; ++a)
        for (juce::uint32 v = 0; v < 256; ++v)
            straight.push_back ((a << 24) | (v << 16) | ((255 - v) << 8) | (v ^ 0x5a));

    // Written byte by byte, alpha first, so the layout does not depend on the machine's byte
    // order.
    std::vector<juce::uint8> world;
    for (auto c : straight)
        for (int shift : { 24, 16, 8, 0 })
            world.push_back ((juce::uint8) (c >> shift));

    const auto& converters = AEWorldPixels::availableConverters();
    ASSERT_FALSE (converters.empty());
    // The portable converter closes the list, so there is one to fall back on whatever the
    // processor offers.
    EXPECT_STREQ (converters.back().name, "portable");
   #if defined (__x86_64__)
    // Every x86-64 machine has SSE2, so at least one vector converter is tried here.
    EXPECT_GE (converters.size(), 2u);
   #endif

    for (const auto& converter : converters)
    {
        SCOPED_TRACE (converter.name);
        std::vector<juce::uint32> row (straight.size());
        converter.convertRow (world.data(), reinterpret_cast<juce::uint8*> (row.data()), (int) straight.size());

        size_t wrong = 0;
        for (size_t i = 0; i < straight.size(); ++i)
        {
            juce::PixelARGB pixel;
            std::memcpy (&pixel, &row[i], 4);
            // The increment comes before the comparison with 5, so each mismatch is counted while
            // only the first five are printed.
            if (pixel.getNativeARGB() != juceReference (straight[i]) && ++wrong <= 5)
                ADD_FAILURE() << std::hex << "0x" << straight[i] << " became 0x" << pixel.getNativeARGB()
                              << " instead of 0x" << juceReference (straight[i]);
        }
        EXPECT_EQ (wrong, 0u);
    }
}

TEST (WorldPixels, EveryConverterWritesItsWidthAndNotOneByteMore)
{
    // Widths around the vector steps (4 and 8 pixels), from a source and into a destination that
    // do not start on a vector boundary.
    std::mt19937 random (3);
    // Four leading bytes and room for 40 pixels, more than the widest row of 19 needs.
    std::vector<juce::uint8> world (4 * 40 + 4);
    for (auto& byte : world)
        byte = (juce::uint8) random();

    for (const auto& converter : AEWorldPixels::availableConverters())
        for (int width = 0; width <= 19; ++width)
        {
            SCOPED_TRACE (testing::Message() << converter.name << " width " << width);
            // The filler marks untouched bytes. Output starts at byte 4, so a width of 5 may
            // change bytes 4 to 23 and must leave the rest at 0xEE; a width of 0 must change
            // nothing.
            std::vector<juce::uint8> out (4 * 40 + 8, 0xEE);
            converter.convertRow (world.data() + 4, out.data() + 4, width);

            for (int x = 0; x < width; ++x)
            {
                juce::PixelARGB pixel;
                std::memcpy (&pixel, out.data() + 4 + 4 * x, 4);
                const auto* p = world.data() + 4 + 4 * x;
                // Rebuilds the straight colour word from alpha, red, green and blue bytes, the
                // form juceReference takes.
                const auto straightColour = ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16)
                                          | ((juce::uint32) p[2] << 8) | p[3];
                ASSERT_EQ (pixel.getNativeARGB(), juceReference (straightColour)) << "pixel " << x;
            }

            for (size_t i = 0; i < out.size(); ++i)
                if (i < 4 || i >= 4 + 4 * (size_t) width)
                    ASSERT_EQ (out[i], 0xEE) << "byte " << i;
        }
}

namespace
{
    // Gives an address for comparison only; it may be kept after the image has gone but must not
    // be read through then.
    const juce::uint8* pixelMemory (const juce::Image& image)
    {
        return juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).data;
    }

    // Not cleared by default, so a new frame's pixels are unspecified until something is drawn or
    // converted into them.
    juce::Image frameImage (int w, int h, bool clear = false)
    {
        return juce::Image (juce::Image::ARGB, w, h, clear, AEFrameImageType());
    }
}

TEST (FrameImages, TheNextFrameOfTheSameSizeTakesTheMemoryOfTheOneReleasedBefore)
{
    const juce::uint8* released = nullptr;
    {
        const auto shown = frameImage (64, 32);
        // The block's end drops the only reference to the image, which is what frees its memory
        // for the next frame.
        released = pixelMemory (shown);
    }

    const auto next = frameImage (64, 32);
    EXPECT_EQ (pixelMemory (next), released);

    // Memory an image still holds goes to nobody else, and other sizes get their own.
    const auto another = frameImage (64, 32);
    // next is still alive here, so the reuse above must not hand its memory out a second time.
    EXPECT_NE (pixelMemory (another), pixelMemory (next));
    const auto wider = frameImage (65, 32);
    EXPECT_NE (pixelMemory (wider), pixelMemory (next));
    EXPECT_NE (pixelMemory (wider), pixelMemory (another));
}

TEST (FrameImages, TheyAreSoftwareImagesThatDrawCopyAndClearAsAnyImage)
{
    auto image = frameImage (16, 8);
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    // Sharing the software type's ID lets code that tests for software images treat these frames
    // as such.
    EXPECT_EQ (image.getPixelData()->createType()->getTypeID(), juce::SoftwareImageType().getTypeID());
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        // Rows are packed, 64 bytes for 16 pixels, with no padding between them.
        EXPECT_EQ (data.lineStride, 16 * 4);
        EXPECT_EQ (data.pixelStride, 4);
    }

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff336699));
        g.setColour (juce::Colour (0xffcc0000));
        g.fillRect (0, 0, 4, 2);
    }
    EXPECT_EQ (image.getPixelAt (8, 4).getARGB(), 0xff336699u);
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xffcc0000u);

    const auto copy = image.createCopy();
    // The copy needs its own memory, otherwise drawing into one image would change the other.
    EXPECT_NE (pixelMemory (copy), pixelMemory (image));
    EXPECT_EQ (copy.getPixelAt (1, 1).getARGB(), 0xffcc0000u);

    // A frame asked for cleared is cleared also when it takes memory a frame drew into.
    const auto* drawnInto = pixelMemory (image);
    // Lets go of the last reference, so the memory that was drawn into becomes available again.
    image = {};
    const auto cleared = frameImage (16, 8, true);
    // Confirms that the memory was reused; with fresh memory the zeros below would not show that
    // old pixels get cleared.
    EXPECT_EQ (pixelMemory (cleared), drawnInto);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ (cleared.getPixelAt (x, y).getARGB(), 0u) << x << "," << y;
}

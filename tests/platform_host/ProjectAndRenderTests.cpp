// The project's items through the Item, Footage and Comp suites, and frames rendered into worlds.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    // Gathers the suite tables a test calls through, fetched from the host once at construction.
    // The pointers are borrowed and nothing here gives them back, so a Suites is declared after
    // its StandInHost and must not outlive it.
    struct Suites
    {
        // The struct type in angle brackets and the number at the end of each line describe the
        // same suite version, so they change together. A table read through the struct of another
        // version could call the wrong function.
        explicit Suites (StandInHost& host)
            : item (acquireSuite<AEGP_ItemSuite13> (host, kAEGPItemSuite, 13)),
              footage (acquireSuite<AEGP_FootageSuite11> (host, kAEGPFootageSuite, 11)),
              comp (acquireSuite<AEGP_CompSuite15> (host, kAEGPCompSuite, 15)),
              options (acquireSuite<AEGP_RenderOptionsSuite3> (host, kAEGPRenderOptionsSuite, 3)),
              render (acquireSuite<AEGP_RenderSuite2> (host, kAEGPRenderSuite, 2)),
              world (acquireSuite<AEGP_WorldSuite3> (host, kAEGPWorldSuite, 3)),
              mem (acquireSuite<AEGP_MemorySuite1> (host, kAEGPMemorySuite, 1)) {}

        const AEGP_ItemSuite13* item;
        const AEGP_FootageSuite11* footage;
        const AEGP_CompSuite15* comp;
        const AEGP_RenderOptionsSuite3* options;
        const AEGP_RenderSuite2* render;
        const AEGP_WorldSuite3* world;
        const AEGP_MemorySuite1* mem;
    };

    // A copy of a rendered frame that stays readable after the host has taken its own frame back.
    // When error is not A_Err_NONE, the sizes stay 0 and bytes stays empty.
    struct Frame
    {
        A_Err error = A_Err_NONE;
        A_long width = 0, height = 0;
        A_u_long rowBytes = 0;
        std::vector<std::uint8_t> bytes;   // rowBytes * height, as the host laid them out
    };

    // Takes one item through the whole render sequence: make options, set time and depth, check
    // out, copy the pixels, check in, dispose. The error returned is that of making the options
    // or, failing that, of the render. Because it pairs its own calls, tests can compare the
    // host's balance afterwards.
    Frame renderAt (StandInHost& host, const Suites& s, ProjectItem& item, A_Time time = { 0, 1 })
    {
        Frame f;
        AEGP_RenderOptionsH o = nullptr;
        // Leaving here skips the dispose below, as there is no options object to give back yet.
        if ((f.error = s.options->AEGP_NewFromItem (host.options().pluginId, ProjectModel::handleOf (item), &o)) != 0)
            return f;
        // Time is value over scale in seconds, so { 15, 100 } asks for 0.15 s. The 8-bit world
        // type has to be set before the render, because the pixels are later read with
        // AEGP_GetBaseAddr8 and as four bytes each.
        s.options->AEGP_SetTime (o, time);
        s.options->AEGP_SetWorldType (o, AEGP_WorldType_8);
        AEGP_FrameReceiptH r = nullptr;
        // The two null arguments are the cancel callback and its data, so the render runs without
        // a way to be cancelled.
        if ((f.error = s.render->AEGP_RenderAndCheckoutFrame (o, nullptr, nullptr, &r)) == 0)
        {
            AEGP_WorldH w = nullptr;
            PF_Pixel8* base = nullptr;
            s.render->AEGP_GetReceiptWorld (r, &w);
            s.world->AEGP_GetSize (w, &f.width, &f.height);
            s.world->AEGP_GetRowBytes (w, &f.rowBytes);
            s.world->AEGP_GetBaseAddr8 (w, &base);
            const auto* p = reinterpret_cast<const std::uint8_t*> (base);
            // The copy keeps the row padding, so offsets in bytes use rowBytes and not width * 4.
            // It has to happen before the check-in, after which the world can no longer be used.
            f.bytes.assign (p, p + (std::size_t) f.rowBytes * (std::size_t) f.height);
            s.render->AEGP_CheckinFrame (r);
        }
        // Reached whether the render worked or failed, which keeps options made and disposed equal
        // even in tests of failing items.
        s.options->AEGP_Dispose (o);
        return f;
    }

    // Packs the four bytes as 0xAARRGGBB, so results compare directly with the colours given to
    // writeSolidPng. Pixel (3, 2) starts at 2 * rowBytes + 12. The frame must have rendered and x
    // and y must lie inside it, as an empty Frame has no bytes to index.
    std::uint32_t pixelAt (const Frame& f, int x, int y)
    {
        const auto* p = f.bytes.data() + (std::size_t) y * f.rowBytes + (std::size_t) x * 4;
        return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
    }
}

TEST (Project, ItemQueriesFollowTheSelectionAndTheItemsKind)
{
    StandInHost host (windowlessOptions());
    Suites s (host);
    auto& folder = host.project().addFolder ("Shots");
    // The colour is in alpha, red, green, blue order, which is why redF is expected to be 0.5
    // further down.
    auto& comp = host.project().addComposition ("Main", 1920, 1080, { 1.0, 0.5, 0.25, 0.0 }, { 300, 30 });
    // No duration is given: it has to follow from three files at 24 frames a second, 3 / 24 =
    // 0.125 s.
    FootageSpec seq { "frames", FootageKind::sequence, { "/a/f0.png", "/a/f1.png", "/a/f2.png" } };
    seq.fps = 24;
    auto& sequence = host.project().addFootage (seq);
    FootageSpec mov { "clip.mov", FootageKind::movie, { "/no/such/clip.mov" } };
    mov.hasAudio = true;
    mov.fps = 29.97;
    mov.duration = A_Time { 2997, 2997 };
    auto& movie = host.project().addFootage (mov);
    auto& sound = host.project().addFootage ({ "tone.wav", FootageKind::sound, { "/a/tone.wav" } });

    // A non-null start value shows that the host really writes null when nothing is selected,
    // rather than leaving the variable alone.
    AEGP_ItemH active = reinterpret_cast<AEGP_ItemH> (1);
    ASSERT_EQ (s.item->AEGP_GetActiveItem (&active), A_Err_NONE);
    EXPECT_EQ (active, nullptr);

    host.project().select (&movie);
    ASSERT_EQ (s.item->AEGP_GetActiveItem (&active), A_Err_NONE);
    EXPECT_EQ (active, ProjectModel::handleOf (movie));
    A_Boolean selected = 0;
    s.item->AEGP_IsItemSelected (active, &selected);
    EXPECT_TRUE (selected);
    s.item->AEGP_IsItemSelected (ProjectModel::handleOf (comp), &selected);
    EXPECT_FALSE (selected);

    struct Expect { ProjectItem* item; AEGP_ItemType type; AEGP_ItemFlags flags; };
    // The composition has no file of its own and so is not missing, while each footage item names
    // a file that is not there. Being missing does not remove the video and audio flags.
    for (const auto& e : { Expect { &folder, AEGP_ItemType_FOLDER, 0 }, Expect { &comp, AEGP_ItemType_COMP, AEGP_ItemFlag_HAS_VIDEO },
                           Expect { &sequence, AEGP_ItemType_FOOTAGE, AEGP_ItemFlag_HAS_VIDEO | AEGP_ItemFlag_MISSING },
                           Expect { &movie, AEGP_ItemType_FOOTAGE, AEGP_ItemFlag_HAS_VIDEO | AEGP_ItemFlag_HAS_AUDIO | AEGP_ItemFlag_MISSING },
                           Expect { &sound, AEGP_ItemType_FOOTAGE, AEGP_ItemFlag_HAS_AUDIO | AEGP_ItemFlag_MISSING } })
    {
        // Starting at -1 matters for the folder, whose expected flags are 0: a call that wrote
        // nothing would otherwise pass.
        AEGP_ItemType type = -1;
        AEGP_ItemFlags flags = -1;
        EXPECT_EQ (s.item->AEGP_GetItemType (ProjectModel::handleOf (*e.item), &type), A_Err_NONE);
        EXPECT_EQ (s.item->AEGP_GetItemFlags (ProjectModel::handleOf (*e.item), &flags), A_Err_NONE);
        EXPECT_EQ (type, e.type) << e.item->name;
        EXPECT_EQ (flags, e.flags) << e.item->name;
    }

    // Should the call write nothing, the scale stays 0 and the division gives NaN, which fails the
    // comparison.
    A_Time d {};
    s.item->AEGP_GetItemDuration (ProjectModel::handleOf (sequence), &d);
    EXPECT_DOUBLE_EQ ((double) d.value / d.scale, 3.0 / 24.0);

    AEGP_FootageH f = nullptr;
    A_long files = 0, perFrame = 0;
    ASSERT_EQ (s.footage->AEGP_GetMainFootageFromItem (ProjectModel::handleOf (sequence), &f), A_Err_NONE);
    s.footage->AEGP_GetFootageNumFiles (f, &files, &perFrame);
    EXPECT_EQ (files, 3);
    EXPECT_EQ (perFrame, 1);
    AEGP_MemHandle path = nullptr;
    // File numbers start at 0, so 2 is the last of three and 3, tried below, is the first one out
    // of range. The returned handle belongs to the caller, and its text is read before it is
    // freed.
    ASSERT_EQ (s.footage->AEGP_GetFootagePath (f, 2, 0, &path), A_Err_NONE);
    EXPECT_EQ (handleText (host, path), u"/a/f2.png");
    s.mem->AEGP_FreeMemHandle (path);
    EXPECT_NE (s.footage->AEGP_GetFootagePath (f, 3, 0, &path), A_Err_NONE);

    // The host writes the whole 72-byte record, not only the rates.
    AEGP_FootageInterp interp;
    // The filler makes a field the host skipped stand out, where zeroed memory would satisfy the
    // checks that expect 0.
    std::memset (&interp, 0xAB, sizeof interp);
    ASSERT_EQ (s.footage->AEGP_GetFootageInterpretation (ProjectModel::handleOf (movie), 0, &interp), A_Err_NONE);
    EXPECT_DOUBLE_EQ (interp.native_fpsF, 29.97);
    EXPECT_DOUBLE_EQ (interp.conform_fpsF, 29.97);
    EXPECT_EQ (interp.il.signature, 0x4649454Cu);
    EXPECT_EQ (interp.al.flags, 0u);
    EXPECT_EQ (interp.pd, 0);
    EXPECT_EQ (interp.loop.loops, 1);
    EXPECT_EQ (interp.pix_aspect_ratio.num, 1);
    EXPECT_EQ (interp.pix_aspect_ratio.den, 1u);
    EXPECT_EQ (interp.depthL, 24);
    EXPECT_EQ (interp.motion_dB, 0);
    // The second argument asks for the proxy's interpretation, and this movie was given no proxy.
    EXPECT_NE (s.footage->AEGP_GetFootageInterpretation (ProjectModel::handleOf (movie), 1, &interp), A_Err_NONE);

    AEGP_CompH c = nullptr;
    ASSERT_EQ (s.comp->AEGP_GetCompFromItem (ProjectModel::handleOf (comp), &c), A_Err_NONE);
    AEGP_ColorVal bg {};
    ASSERT_EQ (s.comp->AEGP_GetCompBGColor (c, &bg), A_Err_NONE);
    EXPECT_DOUBLE_EQ (bg.redF, 0.5);
    // The two lookups treat the wrong kind of item differently: asking footage for its composition
    // succeeds with null, but asking a composition for its footage is an error.
    ASSERT_EQ (s.comp->AEGP_GetCompFromItem (ProjectModel::handleOf (movie), &c), A_Err_NONE);
    EXPECT_EQ (c, nullptr);
    EXPECT_NE (s.footage->AEGP_GetMainFootageFromItem (ProjectModel::handleOf (comp), &f), A_Err_NONE);
}

TEST (Project, StaleAndForeignHandlesAreRefusedNotFollowed)
{
    StandInHost host (windowlessOptions());
    Suites s (host);
    auto& clip = host.project().addFootage ({ "clip", FootageKind::still, { "/a/x.png" } });
    // The handle is taken while the item exists, since the reference must not be used once
    // removeItem has run.
    const auto h = ProjectModel::handleOf (clip);
    host.project().select (&clip);
    // Removing the selected item must also clear the selection, or the active item would be a dead
    // handle.
    ASSERT_TRUE (host.project().removeItem (clip.id));

    AEGP_ItemH active = reinterpret_cast<AEGP_ItemH> (1);
    s.item->AEGP_GetActiveItem (&active);
    EXPECT_EQ (active, nullptr);
    A_long id = -1;
    EXPECT_NE (s.item->AEGP_GetItemID (h, &id), A_Err_NONE);
    EXPECT_EQ (id, -1);
    // A readable address that was never an item: the host has to recognise its handles rather than
    // trust what they point at. The refusal before it must also leave id at -1.
    EXPECT_NE (s.item->AEGP_GetItemID (reinterpret_cast<AEGP_ItemH> (&host), &id), A_Err_NONE);
    // A new item never reuses a removed one's handle.
    auto& other = host.project().addFootage ({ "other", FootageKind::still, { "/a/y.png" } });
    EXPECT_NE (ProjectModel::handleOf (other), h);
    // The two are the refused AEGP_GetItemID calls. Asking for the active item after the removal
    // is legitimate and adds none.
    EXPECT_EQ (host.balance().misuses.size(), 2u);
}

TEST (Render, ACompositionIsItsBackgroundWithItsLayersInPaddedRows)
{
    TempDir dir;
    writeSolidPng (dir.file ("red.png"), 3, 2, 0xFFFF0000);
    writeSolidPng (dir.file ("half.png"), 1, 1, 0x800000FF);

    StandInHost host (windowlessOptions());
    Suites s (host);
    auto& red = host.project().addFootage ({ "red", FootageKind::still, { dir.file ("red.png") }, 3, 2 });
    auto& half = host.project().addFootage ({ "half", FootageKind::still, { dir.file ("half.png") }, 1, 1 });
    // The half-transparent pixel sits at (0, 0) and the red layer covers x 1 to 3 and y 1 to 2.
    // They do not overlap, so each pixel checked below shows the background with at most one layer
    // on it.
    auto& comp = host.project().addComposition ("Comp", 5, 4, { 1.0, 0.0, 1.0, 0.0 });
    comp.layers.push_back ({ half.id, 0, 0, 1.0 });   // top
    comp.layers.push_back ({ red.id, 1, 1, 1.0 });

    const auto f = renderAt (host, s, comp);
    ASSERT_EQ (f.error, A_Err_NONE);
    EXPECT_EQ (f.width, 5);
    EXPECT_EQ (f.height, 4);
    // Five pixels need 20 bytes. A row that is longer and a multiple of 16 takes at least 32, so
    // code that assumes width * 4 reads the wrong pixels here.
    EXPECT_GT (f.rowBytes, 5u * 4u);
    EXPECT_EQ (f.rowBytes % 16, 0u);
    EXPECT_EQ (pixelAt (f, 4, 3), 0xFF00FF00u);   // background
    EXPECT_EQ (pixelAt (f, 1, 1), 0xFFFF0000u);   // red layer
    EXPECT_EQ (pixelAt (f, 3, 2), 0xFFFF0000u);
    // Alpha 0x80 is 128 / 255, about 0.502. Blue becomes 255 * 0.502 = 128 and green 255 * 0.498 =
    // 127, with 1 allowed for rounding, and the result is opaque like the background.
    const auto blended = pixelAt (f, 0, 0);       // half-transparent blue over green
    EXPECT_EQ (blended >> 24, 0xFFu);
    EXPECT_NEAR ((int) (blended & 0xFF), 0x80, 1);
    EXPECT_NEAR ((int) ((blended >> 8) & 0xFF), 0x7F, 1);
    // Past each row's pixels lies the padding marker, never image bytes.
    for (int y = 0; y < f.height; ++y)
        for (std::size_t x = 20; x < f.rowBytes; ++x)
            ASSERT_EQ (f.bytes[(std::size_t) y * f.rowBytes + x], World::paddingByte);

    const auto b = host.balance();
    EXPECT_EQ (b.renderOptionsMade, 1u);
    EXPECT_EQ (b.renderOptionsDisposed, 1u);
    EXPECT_EQ (b.framesCheckedOut, 1u);
    EXPECT_EQ (b.framesCheckedIn, 1u);
}

TEST (Render, StillsSequencesMissingAndBrokenFiles)
{
    TempDir dir;
    writeSolidPng (dir.file ("f0.png"), 2, 2, 0xFF010203);
    writeSolidPng (dir.file ("f1.png"), 2, 2, 0xFF040506);
    // The PNG signature is right and only the rest is junk, so this file exists and fails in
    // decoding. That separates it from the missing still, which does render.
    writeText (dir.file ("broken.png"), "\x89PNG\r\n\x1A\n this is no image");

    StandInHost host (windowlessOptions());
    Suites s (host);
    FootageSpec seqSpec { "seq", FootageKind::sequence, { dir.file ("f0.png"), dir.file ("f1.png") }, 2, 2 };
    // Each file lasts 0.1 s, so the second one covers 0.1 s up to 0.2 s.
    seqSpec.fps = 10;
    auto& seq = host.project().addFootage (seqSpec);
    auto& missing = host.project().addFootage ({ "gone", FootageKind::still, { dir.file ("gone.png") }, 70, 10 });
    auto& broken = host.project().addFootage ({ "broken", FootageKind::still, { dir.file ("broken.png") }, 2, 2 });
    // It points at a readable image, so the refusal comes from the item being a movie and not from
    // its file.
    auto& movie = host.project().addFootage ({ "movie", FootageKind::movie, { dir.file ("f0.png") } });
    auto& folder = host.project().addFolder ("folder");

    EXPECT_EQ (pixelAt (renderAt (host, s, seq, { 0, 1 }), 1, 1), 0xFF010203u);
    EXPECT_EQ (pixelAt (renderAt (host, s, seq, { 15, 100 }), 1, 1), 0xFF040506u);   // 0.15 s at 10 fps: frame 1

    // A missing still is not an error: it renders as bars in the size the spec gave, with
    // different colours at the left and right edges.
    const auto bars = renderAt (host, s, missing);
    ASSERT_EQ (bars.error, A_Err_NONE);
    EXPECT_EQ (bars.width, 70);
    EXPECT_NE (pixelAt (bars, 0, 0), pixelAt (bars, 69, 0));

    EXPECT_NE (renderAt (host, s, broken).error, A_Err_NONE);
    EXPECT_NE (renderAt (host, s, movie).error, A_Err_NONE);
    EXPECT_NE (renderAt (host, s, folder).error, A_Err_NONE);
    EXPECT_NE (host.callLog().lines ("AEGP_RenderAndCheckoutFrame").back().find ("failed:"), std::string::npos);

    // Failed renders check nothing out; every options object made was disposed.
    const auto b = host.balance();
    EXPECT_EQ (b.framesCheckedOut, b.framesCheckedIn);
    EXPECT_EQ (b.renderOptionsMade, b.renderOptionsDisposed);
    // The three are the two sequence frames and the bars.
    EXPECT_EQ (b.framesCheckedOut, 3u);
}

// Makes the calls by hand instead of through renderAt, to stop halfway with both a frame and its
// options still open.
TEST (Render, FramesAndOptionsLeftBehindAreReported)
{
    TempDir dir;
    writeSolidPng (dir.file ("a.png"), 2, 2, 0xFF000000);
    StandInHost host (windowlessOptions());
    Suites s (host);
    auto& still = host.project().addFootage ({ "a", FootageKind::still, { dir.file ("a.png") } });
    AEGP_RenderOptionsH o = nullptr;
    ASSERT_EQ (s.options->AEGP_NewFromItem (host.options().pluginId, ProjectModel::handleOf (still), &o), A_Err_NONE);
    AEGP_FrameReceiptH r = nullptr;
    ASSERT_EQ (s.render->AEGP_RenderAndCheckoutFrame (o, nullptr, nullptr, &r), A_Err_NONE);
    AEGP_WorldH w = nullptr;
    ASSERT_EQ (s.render->AEGP_GetReceiptWorld (r, &w), A_Err_NONE);

    // The report is taken while both are open. std::find compares whole strings, so the wording
    // and the counts have to match exactly.
    auto problems = host.balance().problems();
    EXPECT_NE (std::find (problems.begin(), problems.end(), "render options: 1 made, 0 disposed"), problems.end());
    EXPECT_NE (std::find (problems.begin(), problems.end(), "frames: 1 checked out, 0 checked in"), problems.end());

    ASSERT_EQ (s.render->AEGP_CheckinFrame (r), A_Err_NONE);
    // A checked-in frame's world is gone.
    A_long width = 0, height = 0;
    EXPECT_NE (s.world->AEGP_GetSize (w, &width, &height), A_Err_NONE);
    // Giving something back a second time is an error, for the frame here and for the options
    // below.
    EXPECT_NE (s.render->AEGP_CheckinFrame (r), A_Err_NONE);
    ASSERT_EQ (s.options->AEGP_Dispose (o), A_Err_NONE);
    EXPECT_NE (s.options->AEGP_Dispose (o), A_Err_NONE);
}

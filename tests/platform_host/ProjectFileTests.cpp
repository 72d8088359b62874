// The host's JSON project file.
#include "TestSupport.h"

#include <host/DemoProject.h>
#include <host/JsonValue.h>
#include <host/ProjectFile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace glanceway_host;
using namespace host_tests;

// Loads one document holding each kind of item, then renders its composition to show that the
// loaded values reach the renderer.
TEST (ProjectFile, ADocumentBecomesFoldersCompositionsAndFootage)
{
    TempDir dir;
    writeSolidPng (dir.file ("logo.png"), 4, 4, 0xFF00FF00);
    const std::string doc = R"({
        "items": [
            { "type": "folder", "name": "Shots", "items": [
                { "type": "movie", "name": "Clip \u00e9", "file": "clip.mp4", "width": 320, "height": 240,
                  "fps": 25, "duration": 4, "audio": true },
                { "type": "sequence", "name": "Frames", "files": ["f0.png", "/abs/f1.png"], "fps": 24 } ] },
            { "type": "composition", "name": "Main", "width": 64, "height": 32, "background": [0.2, 0.4, 0.6],
              "layers": [ { "source": "Logo", "x": 2, "y": 3 } ] },
            { "type": "still", "name": "Logo", "file": "logo.png", "alpha": true, "id": 0 },
            { "type": "sound", "name": "Tone", "file": "tone.wav", "duration": 2.5 } ],
        "selected": "Main" })";

    StandInHost host (windowlessOptions());
    std::string error;
    ASSERT_TRUE (ProjectFile::loadText (doc, dir.path(), host.project(), error)) << error;
    auto& p = host.project();
    // Four items at the top level and two inside the folder.
    ASSERT_EQ (p.items().size(), 6u);

    const auto* shots = p.itemNamed ("Shots");
    const auto* clip = p.itemNamed ("Clip \xC3\xA9");
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->parentId, shots->id);
    // A relative file is joined to the folder passed to loadText, while the absolute one in
    // "Frames" is kept as written.
    EXPECT_EQ (clip->files[0], dir.file ("clip.mp4"));
    EXPECT_EQ (clip->flags() & (AEGP_ItemFlag_HAS_VIDEO | AEGP_ItemFlag_HAS_AUDIO), AEGP_ItemFlag_HAS_VIDEO | AEGP_ItemFlag_HAS_AUDIO);
    EXPECT_DOUBLE_EQ ((double) clip->duration.value / clip->duration.scale, 4.0);
    EXPECT_DOUBLE_EQ (clip->nativeFps, 25.0);

    const auto* frames = p.itemNamed ("Frames");
    EXPECT_EQ (frames->files[1], "/abs/f1.png");
    EXPECT_EQ (frames->kind, FootageKind::sequence);

    const auto* logo = p.itemNamed ("Logo");
    // The document may choose 0 as an id, so 0 must not be taken for "no id given". The layer's
    // sourceId has to carry the same 0 further down.
    EXPECT_EQ (logo->id, 0);
    EXPECT_FALSE (logo->missing);
    EXPECT_TRUE (logo->hasAlpha);

    auto* main = p.itemNamed ("Main");
    EXPECT_EQ (p.activeItem(), main);
    EXPECT_TRUE (p.isSelected (main));
    EXPECT_DOUBLE_EQ (main->background.blueF, 0.6);
    ASSERT_EQ (main->layers.size(), 1u);
    EXPECT_EQ (main->layers[0].sourceId, 0);

    // The composition renders with its layer.
    World w;
    ASSERT_TRUE (host.renderer().renderItem (p, *main, { 0, 1 }, w, error)) << error;
    // Pixels are stored alpha, red, green, blue, so index 2 is green and index 3 blue. (2, 3) is
    // the logo's top left corner, and (0, 0) lies outside it and shows the background: 0.6 * 255 +
    // 0.5 = 153.5, cut to 153.
    EXPECT_EQ (w.pixel (2, 3)[2], 0xFF);   // green of the logo
    EXPECT_EQ (w.pixel (0, 0)[3], (std::uint8_t) (0.6 * 255 + 0.5));
}

TEST (ProjectFile, ABrokenDocumentIsRefusedWithItsPlaceAndChangesNothing)
{
    // Each pair is a document and a part of the message it must give, so wording around that part
    // may change freely. Places count from 1: in {"items": [} the stray brace is the 12th
    // character. Errors past the syntax name the item by its index instead.
    const std::pair<const char*, const char*> cases[] =
    {
        { "", "line 1, column 1: unexpected end" },
        { "{\"items\": [}", "line 1, column 12" },
        { "{\"items\": []} trailing", "unexpected text after" },
        { "[1, 2]", "must be a JSON object" },
        { "{\"items\": [], \"extra\": 1}", "unknown member \"extra\"" },
        { "{\"items\": [{\"type\": \"still\"}]}", "items[0]: \"name\" is missing" },
        { "{\"items\": [{\"type\": \"video\", \"name\": \"a\"}]}", "unknown type \"video\"" },
        { "{\"items\": [{\"type\": \"composition\", \"name\": \"c\", \"width\": 0, \"height\": 9}]}", "\"width\" must be a number from 1" },
        { "{\"items\": [{\"type\": \"composition\", \"name\": \"c\", \"width\": 9.5, \"height\": 9}]}", "whole number" },
        { "{\"items\": [{\"type\": \"composition\", \"name\": \"c\", \"width\": 9, \"height\": 9, \"background\": [2, 0, 0]}]}", "from 0 to 1" },
        { "{\"items\": [{\"type\": \"sequence\", \"name\": \"s\", \"files\": [], \"fps\": 24}]}", "non-empty array" },
        { "{\"items\": [{\"type\": \"sequence\", \"name\": \"s\", \"files\": [\"a.png\"]}]}", "\"fps\" is missing" },
        { "{\"items\": [{\"type\": \"still\", \"name\": \"a\", \"file\": \"a.png\", \"layers\": []}]}", "\"layers\" does not belong to a still" },
        { "{\"items\": [{\"type\": \"still\", \"name\": \"a\", \"file\": \"a.png\"}, {\"type\": \"still\", \"name\": \"a\", \"file\": \"b.png\"}]}", "items[1]: another item is named \"a\"" },
        { "{\"items\": [{\"type\": \"still\", \"name\": \"a\", \"file\": \"a.png\", \"id\": 5}, {\"type\": \"folder\", \"name\": \"b\", \"id\": 5}]}", "id 5 is taken" },
        { "{\"items\": [{\"type\": \"composition\", \"name\": \"c\", \"width\": 9, \"height\": 9, \"layers\": [{\"source\": \"nobody\"}]}]}", "not an item of the project" },
        { "{\"items\": [{\"type\": \"composition\", \"name\": \"c\", \"width\": 9, \"height\": 9, \"layers\": [{\"source\": \"c\"}]}]}", "contains itself" },
        { "{\"items\": [], \"selected\": \"ghost\"}", "\"selected\" must name an item" },
        { "{\"items\": [{\"type\": \"sound\", \"name\": \"m\", \"file\": \"m.wav\", \"width\": 3}]}", "\"width\" does not belong to a sound" },
        { "{\"items\": [{\"type\": \"still\", \"name\": \"a\\ud800\", \"file\": \"a.png\"}]}", "unpaired surrogate" },
        { "{\"items\": [{\"type\": \"still\", \"name\": \"a\", \"name\": \"b\", \"file\": \"a.png\"}]}", "given twice" },
    };
    for (const auto& [doc, messagePart] : cases)
    {
        // Each case gets a new host holding one folder. A count of exactly 1 afterwards shows that
        // the old project was not cleared and that no item was added, even where the first item of
        // the document was valid and the second was not.
        StandInHost host (windowlessOptions());
        host.project().addFolder ("existing");
        std::string error;
        EXPECT_FALSE (ProjectFile::loadText (doc, "/tmp", host.project(), error)) << doc;
        EXPECT_NE (error.find (messagePart), std::string::npos) << doc << "\n  gave: " << error;
        EXPECT_EQ (host.project().items().size(), 1u) << doc;
    }
}

TEST (ProjectFile, DeepNestingFailsCleanly)
{
    // A parser that calls itself for each bracket could use up the stack on this input. The depth
    // limit has to stop it first, so the error is about nesting and not about the text ending with
    // its brackets open.
    std::string deep (100000, '[');
    const auto r = JsonValue::parse (deep);
    EXPECT_FALSE (r.ok);
    EXPECT_NE (r.error.find ("nested too deeply"), std::string::npos);

    // A file that cannot be opened is also reported through the error text and a false result.
    StandInHost host (windowlessOptions());
    std::string error;
    EXPECT_FALSE (ProjectFile::loadFile ("/nonexistent/project.json", host.project(), error));
    EXPECT_NE (error.find ("cannot read"), std::string::npos);
}

// Tests both sides of the limit: 32 levels load completely, and 33 are refused with the project
// left as it was.
TEST (ProjectFile, FoldersNestUpTo32LevelsAndADeeperOneIsRefusedByName)
{
    // Folders nested `levels` deep; the innermost holds a composition with a background and a
    // layer of the still beside it, the deepest the document itself then goes.
    auto nested = [] (int levels)
    {
        std::string open, close;
        // "level 1" is the outermost folder. The closing parts are identical, so they can be
        // gathered in the same loop without regard to order.
        for (int i = 1; i <= levels; ++i)
        {
            open += "{ \"type\": \"folder\", \"name\": \"level " + std::to_string (i) + "\", \"items\": [";
            close += "] }";
        }
        // The still need not exist on disk, because a missing file does not stop a document from
        // loading.
        return "{ \"items\": [" + open
               + "{ \"type\": \"still\", \"name\": \"logo\", \"file\": \"logo.png\" },"
                 " { \"type\": \"composition\", \"name\": \"deep\", \"width\": 8, \"height\": 8,"
                 " \"background\": [0, 0, 0], \"layers\": [ { \"source\": \"logo\" } ] }"
               + close + "] }";
    };

    {
        StandInHost host (windowlessOptions());
        std::string error;
        ASSERT_TRUE (ProjectFile::loadText (nested (32), "/tmp", host.project(), error)) << error;
        // 32 folders, the still and the composition.
        EXPECT_EQ (host.project().items().size(), 34u);
        // The composition's folders, innermost first, up to the root.
        int depth = 0;
        // Each step moves to the parent and counts it, and a parentId of 0 marks the root.
        // Starting at the composition, the first step reaches "level 32" and the last "level 1",
        // which makes 32.
        for (auto* item = host.project().itemNamed ("deep"); item->parentId != 0; item = host.project().itemById (item->parentId))
            ++depth;
        EXPECT_EQ (depth, 32);
        EXPECT_EQ (host.project().itemById (host.project().itemNamed ("deep")->parentId)->name, "level 32");
    }
    {
        StandInHost host (windowlessOptions());
        host.project().addFolder ("existing");
        std::string error;
        EXPECT_FALSE (ProjectFile::loadText (nested (33), "/tmp", host.project(), error));
        // The place has one part per level: "items[0]" for level 1 and 32 more from the loop,
        // which leads to the folder at level 33. The message is compared whole here, so the error
        // must point at the first folder that is too deep.
        std::string where = "items[0]";
        for (int i = 1; i < 33; ++i)
            where += ".items[0]";
        EXPECT_EQ (error, where + ": folders nest deeper than 32 levels");
        EXPECT_EQ (host.project().items().size(), 1u);
    }
}

// Sizes, rates and lengths left out of the document are taken from the media files, and values it
// does state win over the file.
TEST (ProjectFile, WhatTheDocumentLeavesOutIsReadFromTheFile)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE (DemoProject::write (dir.path(), error)) << error;   // writes tone.wav, 2 s of sound
    // Whether this file exists and has content is what later tells if ffmpeg worked, since the
    // command's own result and output are dropped.
    const std::string movie = dir.file ("clip.mp4");
    // A two-second movie with sound, when ffmpeg is there to make one.
    std::system (("cd " + dir.path() + " && ffmpeg -v quiet -nostdin -f lavfi -i testsrc=duration=2:size=64x48:rate=25 "
                  "-f lavfi -i sine=duration=2 -shortest -y clip.mp4 > /dev/null 2>&1").c_str());

    const std::string doc = R"({ "items": [
        { "type": "sound", "name": "Tone", "file": "tone.wav" },
        { "type": "movie", "name": "Clip", "file": "clip.mp4" },
        { "type": "movie", "name": "Told", "file": "clip.mp4", "fps": 12, "audio": false },
        { "type": "movie", "name": "Gone", "file": "gone.mp4" },
        { "type": "still", "name": "Badge", "file": "badge.png" } ] })";
    StandInHost host (windowlessOptions());
    ASSERT_TRUE (ProjectFile::loadText (doc, dir.path(), host.project(), error)) << error;

    const auto* tone = host.project().itemNamed ("Tone");
    EXPECT_NEAR ((double) tone->duration.value / tone->duration.scale, 2.0, 0.01);
    EXPECT_EQ (tone->flags() & (AEGP_ItemFlag_HAS_AUDIO | AEGP_ItemFlag_HAS_VIDEO), AEGP_ItemFlag_HAS_AUDIO);

    const auto* badge = host.project().itemNamed ("Badge");
    // The badge, too, was written by DemoProject, and its size appears nowhere in the document.
    EXPECT_EQ (badge->width, 160);
    EXPECT_EQ (badge->height, 160);

    // With no file to read and no duration stated, the item still loads, is marked missing and has
    // a length of 0.
    const auto* gone = host.project().itemNamed ("Gone");
    EXPECT_TRUE (gone->missing);
    EXPECT_EQ (gone->duration.value, 0);

    // Skipping ends the test at once, so the checks that need no ffmpeg stand above this point and
    // run on every machine.
    if (readBytes (movie).empty())
        GTEST_SKIP() << "ffmpeg could not make a test movie";
    const auto* clip = host.project().itemNamed ("Clip");
    EXPECT_EQ (clip->width, 64);
    EXPECT_EQ (clip->height, 48);
    EXPECT_DOUBLE_EQ (clip->nativeFps, 25.0);
    // The tolerance is wide because encoded sound comes in blocks of fixed size, so the clip need
    // not last exactly 2 s.
    EXPECT_NEAR ((double) clip->duration.value / clip->duration.scale, 2.0, 0.1);
    EXPECT_EQ (clip->flags() & (AEGP_ItemFlag_HAS_AUDIO | AEGP_ItemFlag_HAS_VIDEO), AEGP_ItemFlag_HAS_AUDIO | AEGP_ItemFlag_HAS_VIDEO);
    // The same file as "Clip", which reports 25 frames a second and sound: the stated 12 and false
    // replace what the file says.
    const auto* told = host.project().itemNamed ("Told");
    EXPECT_DOUBLE_EQ (told->nativeFps, 12.0);
    EXPECT_FALSE (told->hasAudio);
}

TEST (ProjectFile, FootageOfAProjectOpenedByARelativePathGetsAbsolutePaths)
{
    TempDir dir;
    {
        // The inner block closes the stream, so the text is on disk before the project is loaded.
        std::ofstream out (dir.file ("project.json"));
        out << R"({ "items": [ { "type": "sound", "name": "Tone", "file": "./tone.wav", "duration": 1 } ] })";
    }

    // Opened from the project's own folder by its bare name, as a user typing a path would.
    char previous[4096] = {};
    // The working directory belongs to the whole process, so it is saved here to be put back for
    // the tests that follow.
    ASSERT_NE (::getcwd (previous, sizeof (previous)), nullptr);
    ASSERT_EQ (::chdir (dir.path().c_str()), 0);

    StandInHost host (windowlessOptions());
    std::string error;
    // The result is kept and checked only after the directory is restored. A failing ASSERT
    // returns at once and would leave the process in the temporary folder.
    const bool loaded = ProjectFile::loadFile ("project.json", host.project(), error);
    ASSERT_EQ (::chdir (previous), 0);
    ASSERT_TRUE (loaded) << error;

    const auto* tone = host.project().itemNamed ("Tone");
    ASSERT_NE (tone, nullptr);
    ASSERT_EQ (tone->files.size(), 1u);
    EXPECT_EQ (tone->files[0].front(), '/') << tone->files[0];
    // The "./" of the document has to be gone as well: a plain join would give "/./tone.wav" at
    // the end and fail.
    EXPECT_EQ (tone->files[0], std::filesystem::path (dir.path()).lexically_normal().string() + "/tone.wav");
}

// The glanceway-host program, run as the README runs it.
#include "TestSupport.h"

#include <host/PngCodec.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    // Runs the built program as a separate process and judges it by its exit code and by what it
    // prints. run() gathers both into this struct, and has() searches the text. In these tests 0
    // means a clean run, 1 a module or project that could not be loaded, 2 an unbalanced module, 3
    // a script step that failed and 64 a command line or script that was refused. The last tests
    // need a display: they let a script write snapshots, then decode the PNG files and compare
    // pixels.
    struct Run
    {
        // Stays -1 when the shell could not be started or the command did not exit normally, so it
        // cannot be mistaken for a code the program returns.
        int exitCode = -1;
        std::string output;
    };

    // The pieces are joined into one shell command, so names with spaces need their own quotes in
    // the arguments. The environment part is a prefix such as "env -u DISPLAY"; left out, the
    // program inherits the test's own environment.
    Run run (const std::string& arguments, const std::string& environment = "")
    {
        Run r;
        // Error output is joined to the normal output, so a test can look for a message without
        // knowing which stream it went to.
        const std::string command = environment + " " + GLANCEWAY_HOST_PROGRAM + " " + arguments + " 2>&1";
        FILE* p = ::popen (command.c_str(), "r");
        if (p == nullptr)
            return r;
        char buffer[4096];
        std::size_t n = 0;
        // Reads to the end before closing: a program that prints more than the pipe holds would
        // otherwise be stuck or cut off. Appending by length keeps zero bytes too.
        while ((n = std::fread (buffer, 1, sizeof buffer, p)) > 0)
            r.output.append (buffer, n);
        const int status = ::pclose (p);
        // A program ended by a signal has no exit code of its own and is reported as -1.
        r.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        return r;
    }

    bool has (const Run& r, const std::string& text) { return r.output.find (text) != std::string::npos; }
}

TEST (Program, LoadsDrivesAndUnloadsTheModuleAndReportsWhatHappened)
{
    TempDir dir;
    const auto data = dir.file ("prefs.txt");
    // Without DISPLAY the program works windowless, and without GLANCEWAY_FIXTURE a mode left in
    // the caller's shell cannot change what the fixture does.
    const auto first = run (std::string ("--module ") + HOST_FIXTURE + " --fast --ticks 12 --switch-scheme-at 6 --open-panels --data " + data,
                            "env -u DISPLAY -u GLANCEWAY_FIXTURE");
    EXPECT_EQ (first.exitCode, 0) << first.output;
    // These lines come from different parts of the report, from loading to the balance. The colour
    // is read once a tick and the switch comes before tick 6, counting from 0: ticks 0 to 5 give
    // the first 6 reads, ticks 6 to 11 the other 6.
    for (const char* line : { "load: EntryPointFunc returned 0", "  1. command hook (priority 1, every command)",
                              "  5. create-panel hook \"Fixture Panel Match\"", "Fixture Panel          command",
                              "chose Window > Fixture Panel: handled", "colour scheme switched to light before tick 6",
                              "colours read before the switch: background 6", "after it: background 6",
                              "[FixtureSection] runs = \"1\"", "balance: OK" })
        EXPECT_TRUE (has (first, line)) << line << "\n" << first.output;

    // The second run reads what the first stored.
    const auto second = run (std::string ("--module ") + HOST_FIXTURE + " --fast --ticks 1 --data " + data, "env -u DISPLAY -u GLANCEWAY_FIXTURE");
    EXPECT_EQ (second.exitCode, 0) << second.output;
    EXPECT_TRUE (has (second, "persistent data: " + data + ": read"));
    // The counter reaches 2 only if the first process saved its file and this one read it.
    EXPECT_TRUE (has (second, "runs = \"2\""));
}

TEST (Program, FailuresShowInTheExitCode)
{
    const auto missing = run ("--module /nonexistent/Glanceway.aex", "env -u DISPLAY");
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (has (missing, "load: FAILED (file unreadable)")) << missing.output;

    // The variable follows the -u option because env takes its options first, then assignments,
    // then the command.
    const auto failing = run (std::string ("--module ") + HOST_FIXTURE + " --fast", "env -u DISPLAY GLANCEWAY_FIXTURE=fail-entry=9");
    EXPECT_EQ (failing.exitCode, 1);
    EXPECT_TRUE (has (failing, "load: FAILED (entry point failed), error 9")) << failing.output;

    const auto leaking = run (std::string ("--module ") + HOST_FIXTURE + " --fast --ticks 2", "env -u DISPLAY GLANCEWAY_FIXTURE=leak-suite");
    // The module loaded and ran, so this is not a 1: the balance at the end is what failed.
    EXPECT_EQ (leaking.exitCode, 2);
    EXPECT_TRUE (has (leaking, "\"AEGP Command Suite\" 1 acquired 1 times, released 0")) << leaking.output;

    // A module that reaches a slot it did not mean is named with the function it reached.
    const auto wrongSlot = run (std::string ("--module ") + HOST_FIXTURE + " --fast --ticks 2", "env -u DISPLAY GLANCEWAY_FIXTURE=wrong-slot");
    // A wrong call counts against the balance in the same way as a kept suite; 2 ticks give 2
    // calls.
    EXPECT_EQ (wrongSlot.exitCode, 2);
    EXPECT_TRUE (has (wrongSlot, "unexpected call to AEGP_GetFirstProjItem (slot 0 of \"AEGP Item Suite\" 13), 2 times"))
        << wrongSlot.output;

    // The option lacks its number, so the command line is refused.
    const auto usage = run ("--ticks", "env -u DISPLAY");
    EXPECT_EQ (usage.exitCode, 64);
}

TEST (Program, OpensAProjectFileAndRefusesABrokenOne)
{
    TempDir dir;
    // The option writes the demo project and also opens it, so no separate --project is needed.
    const auto demo = run (std::string ("--module ") + HOST_FIXTURE + " --fast --ticks 3 --write-demo " + dir.file ("demo")
                               + " --select-at 1:sky.png --open-panels --flyout",
                           "env -u DISPLAY -u GLANCEWAY_FIXTURE");
    EXPECT_EQ (demo.exitCode, 0) << demo.output;
    // Six items, and a seventh, the movie, when ffmpeg could make it.
    EXPECT_TRUE (has (demo, "project: " + dir.file ("demo") + "/project.json, " + (has (demo, "no movie") ? "6" : "7") + " items"))
        << demo.output;
    EXPECT_TRUE (has (demo, "tick 1: selected \"sky.png\""));
    EXPECT_TRUE (has (demo, "flyout of \"Fixture Panel Match\" (result 0, 3 entries)"));
    // The x is the check mark that the fixture puts on this entry, and 41 is its command.
    EXPECT_TRUE (has (demo, "  x Lock  [41]"));

    // The item is valid JSON but has no name. The message gives its place in the list, so the
    // refusal can be traced to the entry.
    writeText (dir.file ("broken.json"), "{ \"items\": [ { \"type\": \"still\" } ] }");
    const auto broken = run (std::string ("--module ") + HOST_FIXTURE + " --project " + dir.file ("broken.json"), "env -u DISPLAY");
    EXPECT_EQ (broken.exitCode, 1);
    EXPECT_TRUE (has (broken, "items[0]: \"name\" is missing")) << broken.output;
}

TEST (Program, AScriptIsCheckedBeforeTheModuleIsLoaded)
{
    TempDir dir;
    // The first line is good and the next two are bad. Both must be reported, so checking goes on
    // after the first error.
    writeText (dir.file ("s.txt"), "menu Fixture Panel\nticks many\nsnapshot a.gif\n");
    const auto bad = run (std::string ("--module ") + HOST_FIXTURE + " --script " + dir.file ("s.txt"), "env -u DISPLAY");
    EXPECT_EQ (bad.exitCode, 64);
    EXPECT_TRUE (has (bad, dir.file ("s.txt") + ":2: ticks takes one number")) << bad.output;
    EXPECT_TRUE (has (bad, dir.file ("s.txt") + ":3: snapshot takes a file name ending in .png")) << bad.output;
    // This text opens the report on loading, so its absence shows that the module was not touched.
    EXPECT_FALSE (has (bad, "load: ")) << bad.output;

    // A script sets its own ticks, so the option clashes with it. The message has to name the
    // option, because the script is broken as well and would give 64 by itself.
    const auto mixed = run (std::string ("--module ") + HOST_FIXTURE + " --script " + dir.file ("s.txt") + " --ticks 3", "env -u DISPLAY");
    EXPECT_EQ (mixed.exitCode, 64);
    EXPECT_TRUE (has (mixed, "--ticks is not for --script")) << mixed.output;
}

TEST (Program, AFailedStepStopsTheScriptButTheModuleIsStillUnloaded)
{
    TempDir dir;
    const auto data = dir.file ("prefs.txt");
    // The second step is well formed and passes the check before loading. It fails when it runs,
    // because the project holds no such item.
    writeText (dir.file ("s.txt"), "menu Fixture Panel\nselect Nowhere\nflyout 41\n");
    const auto r = run (std::string ("--module ") + HOST_FIXTURE + " --fast --data " + data + " --script " + dir.file ("s.txt"),
                        "env -u DISPLAY -u GLANCEWAY_FIXTURE");
    EXPECT_EQ (r.exitCode, 3) << r.output;
    EXPECT_TRUE (has (r, "script: FAILED at line 2")) << r.output;
    EXPECT_TRUE (has (r, dir.file ("s.txt") + ":2: no project item named \"Nowhere\"")) << r.output;
    // Steps are printed as they are carried out, so the third one's absence shows that the script
    // stopped.
    EXPECT_FALSE (has (r, ":3: flyout 41")) << r.output;
    // Stopping the script skips the remaining steps but not the end of the run: the death hook is
    // called, the counter is stored and the suites are returned.
    EXPECT_TRUE (has (r, "unload: death hook returned 0")) << r.output;
    EXPECT_TRUE (has (r, "[FixtureSection] runs = \"1\"")) << r.output;
    EXPECT_TRUE (has (r, "balance: OK")) << r.output;
}

TEST (Program, AHostFunctionFailsAlwaysOnItsNthCallOrFromItsNthCallAsTheOptionSays)
{
    // The fixture reads the background colour once an idle tick: five calls in five ticks.
    const struct { const char* fault; std::size_t failed; const char* summary; } cases[] =
    {
        { "PF_AppGetBgColor 7", 5, "PF_AppGetBgColor: error 7 on every call: 5 calls, 5 failed" },
        { "PF_AppGetBgColor 7 on 3", 1, "PF_AppGetBgColor: error 7 on its 3rd call: 5 calls, 1 failed" },
        { "PF_AppGetBgColor 7 from 3", 3, "PF_AppGetBgColor: error 7 from its 3rd call: 5 calls, 3 failed" },
    };
    for (const auto& c : cases)
    {
        // Adds the fault to every failure message in this round, as the three cases share the same
        // checks.
        SCOPED_TRACE (c.fault);
        const auto r = run (std::string ("--module ") + HOST_FIXTURE + " --fast --ticks 5 --log --fail \"" + c.fault + "\"",
                            "env -u DISPLAY -u GLANCEWAY_FIXTURE");
        // An injected error is not a failure of the run in itself: the fixture carries on and
        // still balances.
        EXPECT_EQ (r.exitCode, 0) << r.output;
        // Of 5 calls, "on 3" fails the third alone, which leaves 4 good ones; "from 3" fails calls
        // 3, 4 and 5, which leaves 2.
        EXPECT_EQ (occurrences (r.output, "PF_AppGetBgColor() -> 7 (injected)"), c.failed) << r.output;
        EXPECT_EQ (occurrences (r.output, "PF_AppGetBgColor() -> 0 "), 5 - c.failed) << r.output;
        EXPECT_TRUE (has (r, c.summary)) << r.output;
    }

    // A missing suite reaches the module's start; a name the host never hears is pointed out.
    const auto missing = run (std::string ("--module ") + HOST_FIXTURE + " --fast --missing-suite \"AEGP Command Suite 1\""
                              " --fail \"AEGP_IsShwn 7\"", "env -u DISPLAY -u GLANCEWAY_FIXTURE");
    EXPECT_EQ (missing.exitCode, 1) << missing.output;
    // The module returns the error it got for the missing suite, so the refused request shows up
    // as a failed entry point.
    EXPECT_TRUE (has (missing, "load: FAILED (entry point failed), error 13")) << missing.output;
    EXPECT_TRUE (has (missing, "suite \"AEGP Command Suite\" 1: missing")) << missing.output;
    // A misspelt function name cannot be told from one the module does not use, so it is accepted
    // and then reported as not called.
    EXPECT_TRUE (has (missing, "AEGP_IsShwn: error 7 on every call: never called")) << missing.output;

    // Faults that cannot be armed are refused before anything runs.
    for (const auto& [option, message] : { std::pair<const char*, const char*> { "--fail \"AEGP_IsShown\"", "fail takes FUNCTION ERROR" },
                                           { "--fail \"AEGP_IsShown 7 twice\"", "fail takes FUNCTION ERROR" },
                                           { "--missing-suite \"AEGP Item Suite\"", "missing takes suite NAME VERSION" },
                                           { "--missing-suite \"AEGP Item Suite 99\"", "the host has no suite \"AEGP Item Suite\" 99" } })
    {
        // The four cases are a missing error number, a word too many, a missing version and a
        // version the host does not have. A suite can be checked against the host's list
        // beforehand, unlike a function name.
        const auto refused = run (std::string ("--module ") + HOST_FIXTURE + " --fast " + option, "env -u DISPLAY");
        EXPECT_EQ (refused.exitCode, 64) << option;
        EXPECT_TRUE (has (refused, message)) << option << "\n" << refused.output;
        EXPECT_FALSE (has (refused, "load: ")) << option << "\n" << refused.output;
    }
}

TEST (Program, AScriptFailsAndRestoresHostFunctionsAndSuites)
{
    TempDir dir;
    // The fixture acquires the Item suite at its first idle tick: after the script made it missing.
    writeText (dir.file ("s.txt"), "missing suite AEGP Item Suite 13\n"
                                   "fail PF_AppGetBgColor 5 from 2\n"
                                   "ticks 3\n"
                                   "restore PF_AppGetBgColor\n"
                                   "restore suite AEGP Item Suite 13\n"
                                   "ticks 2\n"
                                   "restore PF_AppGetBgColor\n");
    const auto r = run (std::string ("--module ") + HOST_FIXTURE + " --fast --log --script " + dir.file ("s.txt"),
                        "env -u DISPLAY GLANCEWAY_FIXTURE=late-items");
    // The closing restore fails on purpose, so even a script that did its work ends with 3.
    EXPECT_EQ (r.exitCode, 3) << r.output;
    // Traced over 3 + 2 ticks: call 1 succeeds, calls 2 and 3 fail, then the restore lets calls 4
    // and 5 through. That makes 2 failures and 3 successes.
    EXPECT_EQ (occurrences (r.output, "PF_AppGetBgColor() -> 5 (injected)"), 2u) << r.output;
    EXPECT_EQ (occurrences (r.output, "PF_AppGetBgColor() -> 0 "), 3u) << r.output;
    // The fixture meets the missing suite in its idle hook, not in its entry point, so the load
    // itself had succeeded.
    EXPECT_TRUE (has (r, "AcquireSuite(name=\"AEGP Item Suite\", version=13) -> 13 failed: missing (injected)")) << r.output;
    // The last step has nothing left to restore: the script stops there, the module is unloaded.
    EXPECT_TRUE (has (r, dir.file ("s.txt") + ":7: no failure of PF_AppGetBgColor to restore")) << r.output;
    // A request that was refused gives the module nothing to return, so it does not upset the
    // balance.
    EXPECT_TRUE (has (r, "balance: OK")) << r.output;
}

namespace
{
    // A decoded snapshot with four bytes a pixel, in the order alpha, red, green, blue, and rows
    // that follow one another without padding.
    struct Picture
    {
        PngCodec::Image image;
        // Gives the colour as 0xRRGGBB and leaves alpha out. The position is not checked: x must
        // be below the width and y below the height.
        std::uint32_t at (std::uint32_t x, std::uint32_t y) const
        {
            // The row is widened before multiplying, so the offset cannot wrap at 32 bits. In a
            // picture 480 wide, (240, 180) is pixel 180 * 480 + 240 = 86640, at byte 346560.
            const auto* p = image.argb.data() + ((std::size_t) y * image.width + x) * 4;
            return ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
        }
        // Counts the different colours, a cheap test of whether anything was drawn: a plain area
        // gives 1.
        std::size_t colours() const
        {
            std::set<std::uint32_t> seen;
            for (std::uint32_t y = 0; y < image.height; ++y)
                for (std::uint32_t x = 0; x < image.width; ++x)
                    seen.insert (at (x, y));
            return seen.size();
        }
    };

    Picture picture (const std::string& path)
    {
        Picture p;
        std::string error;
        // An ASSERT cannot be used in a function that returns a value, so a failed read is
        // recorded and the test goes on with whatever the image holds.
        EXPECT_TRUE (PngCodec::read (path, p.image, error)) << error;
        return p;
    }
}

// The screen is shared: the tests that read it run one at a time (see CMakeLists.txt).
TEST (ProgramOnScreen, AScriptDrivesTheRealModuleAndWritesWhatThePanelShows)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    TempDir dir;
    // The sizes and the colour are chosen for the pixel checks below. The background fractions
    // times 255 are 51, 102 and 153, which is 0x336699.
    writeText (dir.file ("project.json"), R"({ "items": [
        { "type": "composition", "name": "Comp", "width": 120, "height": 80, "background": [0.2, 0.4, 0.6] },
        { "type": "folder", "name": "Folder" } ] })");
    // After each change of selection or tab the script lets 5 ticks pass before its snapshot,
    // since the module gets to act in its idle hook.
    writeText (dir.file ("s.txt"), "menu Glanceway\nselect Comp\nticks 5\nsnapshot shots/comp.png\n"
                                   "select Folder\nticks 5\nsnapshot folder.png\n"
                                   "frontmost off\nselect Comp\nticks 5\nsnapshot behind.png\n"
                                   "frontmost on\nticks 5\nsnapshot front.png\n");
    ::mkdir (dir.file ("out").c_str(), 0755);
    ::mkdir (dir.file ("out/shots").c_str(), 0755);
    // No environment is given here, so the program inherits DISPLAY and can open its window.
    const auto r = run (std::string ("--module ") + GLANCEWAY_MODULE_PATH + " --fast --project " + dir.file ("project.json")
                            + " --data " + dir.file ("prefs.txt") + " --script " + dir.file ("s.txt") + " --out " + dir.file ("out"));
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (has (r, "snapshots written (4):\n  " + dir.file ("out/shots/comp.png") + "\n  " + dir.file ("out/folder.png")))
        << r.output;

    // The composition at its own size in the middle of the 480x360 panel, over the panel's colour,
    // with its name written above.
    const auto comp = picture (dir.file ("out/shots/comp.png"));
    // The sizes are asserted before any pixel is read, because at() relies on them.
    ASSERT_EQ (comp.image.width, 480u);
    ASSERT_EQ (comp.image.height, 360u);
    // The composition of 120x80 in a panel of 480x360 covers x from 180 to 300 and y from 140 to
    // 220, so (240, 180) is its middle.
    EXPECT_EQ (comp.at (240, 180), 0x336699u);
    // This point is 10 pixels left of the composition's edge, so it shows the panel's own colour.
    EXPECT_NE (comp.at (170, 180), 0x336699u);
    // The composition and the panel behind it give 2 plain colours; the lettering with its soft
    // edges brings in more.
    EXPECT_GT (comp.colours(), 3u);

    // A folder is not previewed: the composition is gone.
    const auto folder = picture (dir.file ("out/folder.png"));
    EXPECT_NE (folder.at (240, 180), 0x336699u);
    // The middle now has the colour that lay beside the composition before, so the area was
    // cleared and not filled with something else.
    EXPECT_EQ (folder.at (240, 180), comp.at (170, 180));

    // Behind another tab the panel keeps what it showed; in front again it shows the selection.
    EXPECT_EQ (picture (dir.file ("out/behind.png")).at (240, 180), folder.at (240, 180));
    // The selection was changed while the panel was behind, so it has to be picked up when the
    // panel returns to the front, with no new select step.
    EXPECT_EQ (picture (dir.file ("out/front.png")).at (240, 180), 0x336699u);
}

TEST (ProgramOnScreen, TheDemoRunsAndWritesEverySnapshotItsScriptNames)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display";
    TempDir dir;
    const auto demo = dir.file ("demo");
    // The demo folder provides everything: the project, the script, the data file and the place
    // for the pictures.
    const auto r = run (std::string ("--module ") + GLANCEWAY_MODULE_PATH + " --fast --log --write-demo " + demo + " --data "
                        + demo + "/prefs.txt --script " + demo + "/demo-script.txt --out " + demo + "/shots");
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // The module reached only functions the host implements: the call log (printed whole) and
    // the balance report hold no unexpected call.
    EXPECT_TRUE (has (r, "call log:\n")) << r.output;
    EXPECT_FALSE (has (r, "unexpected call")) << r.output;
    // The movie exists only if it could be made on this machine. Without it the program says so,
    // and one snapshot fewer is expected.
    const bool movie = ! has (r, "no movie");
    EXPECT_TRUE (has (r, std::string ("snapshots written (") + (movie ? "10" : "9") + "):")) << r.output;

    // Each snapshot shows something, and no two items look the same.
    std::set<std::vector<std::uint8_t>> distinct;
    int files = 0;
    for (const char* name : { "01-composition", "02-composition-fit", "03-composition-info-off", "04-still-grid",
                              "05-still-custom-colour", "06-still-composition-background", "07-sequence", "08-movie",
                              "09-sound", "10-light-scheme" })
    {
        if (! movie && std::string (name) == "08-movie")
            continue;
        SCOPED_TRACE (name);
        const auto p = picture (demo + "/shots/" + name + ".png");
        // More than 2 colours means that something besides an item's area and the panel around it
        // was drawn.
        EXPECT_GT (p.colours(), 2u);
        // Whole pictures go into the set, so two that match in every byte count once.
        distinct.insert (p.image.argb);
        ++files;
    }
    // A smaller set than the number of files means that two items gave the same picture, for
    // example when a selection did not take effect.
    EXPECT_EQ ((int) distinct.size(), files);
}

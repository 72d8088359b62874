// The host's script mode: reading a script, and carrying it out against the fixture module.
#include "TestSupport.h"
#include "fixture/FixtureState.h"

#include <host/DemoProject.h>
#include <host/HostScript.h>
#include <host/ProjectList.h>
#include <host/ScriptRunner.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    using Kind = HostScript::Step::Kind;
    // Name the host files the fixture's panel under, used with panels().find() and closePanel().
    // It differs from "Fixture Panel", the Window menu entry that the scripts give to the menu
    // step.
    const std::string match = "Fixture Panel Match";
}

TEST (HostScript, ReadsEveryKindOfStep)
{
    const auto script = HostScript::parse (
        "# a comment, then a blank line\n"
        "\n"
        "menu Glanceway\r\n"
        "select   Demo Comp  \n"
        "activate frame[0-2].png\n"
        "deselect\n"
        "ticks 30\n"
        "wait 250\n"
        "flyout -7\n"
        "scheme light\n"
        "frontmost off\n"
        "resize 800x500\n"
        "picker 230 120 40\n"
        "picker cancel\n"
        "snapshot shots/One Two.PNG\n"
        "print flyout\n"
        "\tprint log\n"
        "fail AEGP_IsShown 7\n"
        "fail PF_AppGetColor -3 on 2\n"
        "fail AcquireSuite 13 from 4\n"
        "restore AEGP_IsShown\n"
        "missing suite AEGP Render Options Suite 3\n"
        "restore suite  PF AE App Suite\t6\n");
    // Both checks must be fatal: the code below indexes up to s[20], which would read past the end
    // if a step were lost.
    ASSERT_TRUE (script.ok()) << script.problemText ("s");
    ASSERT_EQ (script.steps.size(), 21u);

    const auto& s = script.steps;
    // This line ends in "\r\n", so the match also proves that the carriage return is not kept as
    // part of the name.
    EXPECT_EQ (s[0].kind, Kind::menu);       EXPECT_EQ (s[0].text, "Glanceway");  EXPECT_EQ (s[0].line, 3);
    EXPECT_EQ (s[1].kind, Kind::select);     EXPECT_EQ (s[1].text, "Demo Comp");  // inner spaces kept, outer ones not
    // The brackets are plain characters of an item name here, not a pattern to expand.
    EXPECT_EQ (s[2].kind, Kind::activate);   EXPECT_EQ (s[2].text, "frame[0-2].png");
    EXPECT_EQ (s[3].kind, Kind::deselect);
    EXPECT_EQ (s[4].kind, Kind::ticks);      EXPECT_EQ (s[4].number, 30);
    EXPECT_EQ (s[5].kind, Kind::wait);       EXPECT_EQ (s[5].number, 250);
    // A flyout command id may be negative, unlike the counts of ticks and wait, which start at 0.
    EXPECT_EQ (s[6].kind, Kind::flyout);     EXPECT_EQ (s[6].number, -7);
    EXPECT_EQ (s[7].kind, Kind::scheme);     EXPECT_EQ (s[7].text, "light");
    EXPECT_EQ (s[8].kind, Kind::frontmost);  EXPECT_FALSE (s[8].on);
    EXPECT_EQ (s[9].kind, Kind::resize);     EXPECT_EQ (s[9].width, 800);  EXPECT_EQ (s[9].height, 500);
    EXPECT_EQ (s[10].kind, Kind::pickerColor);
    EXPECT_EQ (s[10].red, 230);  EXPECT_EQ (s[10].green, 120);  EXPECT_EQ (s[10].blue, 40);
    EXPECT_EQ (s[11].kind, Kind::pickerCancel);
    // The inner space stays in the file name, and the .png ending is accepted in capitals with its
    // spelling kept.
    EXPECT_EQ (s[12].kind, Kind::snapshot);  EXPECT_EQ (s[12].text, "shots/One Two.PNG");
    EXPECT_EQ (s[13].kind, Kind::printFlyout);
    EXPECT_EQ (s[14].kind, Kind::printLog);  EXPECT_EQ (s[14].line, 17);

    using When = HostScript::Step::When;
    EXPECT_EQ (s[15].kind, Kind::failFunction);  EXPECT_EQ (s[15].text, "AEGP_IsShown");  EXPECT_EQ (s[15].number, 7);
    // Without a suffix the failure applies to every call. "on 2" below limits it to the second
    // call and "from 4" starts it at the fourth, with the count held in nth.
    EXPECT_EQ (s[15].when, When::always);
    EXPECT_EQ (s[16].text, "PF_AppGetColor");    EXPECT_EQ (s[16].number, -3);
    EXPECT_EQ (s[16].when, When::onlyNth);       EXPECT_EQ (s[16].nth, 2);
    EXPECT_EQ (s[17].text, "AcquireSuite");      EXPECT_EQ (s[17].when, When::fromNth);  EXPECT_EQ (s[17].nth, 4);
    EXPECT_EQ (s[18].kind, Kind::restoreFunction);  EXPECT_EQ (s[18].text, "AEGP_IsShown");
    // Suite names contain spaces, so the last word is taken as the version and all before it as
    // the name: here "AEGP Render Options Suite" and 3.
    EXPECT_EQ (s[19].kind, Kind::missingSuite);  EXPECT_EQ (s[19].text, "AEGP Render Options Suite");  EXPECT_EQ (s[19].number, 3);
    // The word "suite" after restore is what separates this step from restoring a function. The
    // double space before the name and the tab before the version belong to neither.
    EXPECT_EQ (s[20].kind, Kind::restoreSuite);  EXPECT_EQ (s[20].text, "PF AE App Suite");  EXPECT_EQ (s[20].number, 6);
}

TEST (HostScript, RefusesEachKindOfBadLineWithItsNumber)
{
    struct Case { const char* line; const char* message; };
    // The messages are fragments to be found within the full text. Several cases sit just outside
    // a limit: 1000001 ticks against 1000000, 600001 milliseconds, colour 256, and "on 0" where
    // calls count from 1. The error 4294967297 is 2^32 + 1, which would turn into a valid 1 if it
    // were cut to 32 bits instead of being refused.
    const Case cases[] = {
        { "frobnicate 3", "unknown step \"frobnicate\"" },
        { "Select Demo", "unknown step \"Select\"" },
        { "select", "select needs a project item's name" },
        { "activate   ", "activate needs" },
        { "menu", "menu needs a Window menu entry's name" },
        { "deselect all", "deselect takes nothing" },
        { "ticks", "ticks takes one number" },
        { "ticks -1", "ticks takes one number" },
        { "ticks 2x", "ticks takes one number" },
        { "ticks 1 2", "ticks takes one number" },
        { "ticks 1000001", "from 0 to 1000000" },
        { "wait 600001", "wait takes one number of milliseconds" },
        { "flyout", "flyout takes one command id" },
        { "flyout lock", "flyout takes one command id" },
        { "flyout 99999999999", "flyout takes one command id" },
        { "scheme blue", "scheme takes dark or light" },
        { "frontmost yes", "frontmost takes on or off" },
        { "resize 800", "resize takes WIDTHxHEIGHT" },
        { "resize 0x10", "resize takes WIDTHxHEIGHT" },
        { "resize 10x10x", "resize takes WIDTHxHEIGHT" },
        { "resize 9000x10", "each from 1 to 8192" },
        { "picker 256 0 0", "picker takes RED GREEN BLUE" },
        { "picker 1 2", "picker takes RED GREEN BLUE" },
        { "picker orange", "picker takes RED GREEN BLUE" },
        { "snapshot", "snapshot needs a file name" },
        { "snapshot panel.jpg", "snapshot takes a file name ending in .png" },
        { "snapshot .png", "snapshot takes a file name ending in .png" },
        { "print", "print takes flyout or log" },
        { "print everything", "print takes flyout or log" },
        { "fail", "fail takes FUNCTION ERROR" },
        { "fail AEGP_IsShown", "fail takes FUNCTION ERROR" },
        { "fail AEGP_IsShown 0", "a non-zero error number" },
        { "fail AEGP_IsShown seven", "fail takes FUNCTION ERROR" },
        { "fail AEGP_IsShown 7 on", "fail takes FUNCTION ERROR" },
        { "fail AEGP_IsShown 7 on 0", "counted from 1" },
        { "fail AEGP_IsShown 7 at 3", "fail takes FUNCTION ERROR" },
        { "fail AEGP_IsShown 7 from 3 on", "fail takes FUNCTION ERROR" },
        { "fail AEGP_IsShown 4294967297", "fail takes FUNCTION ERROR" },
        { "restore", "restore takes a host function's name" },
        { "restore AEGP_IsShown AEGP_IsItemSelected", "restore takes a host function's name" },
        { "missing AEGP Item Suite 13", "missing takes suite NAME VERSION" },
        { "missing suite AEGP Item Suite", "missing takes suite NAME VERSION" },
        { "missing suite 13", "missing takes suite NAME VERSION" },
        { "restore suite AEGP Item Suite -1", "restore takes suite NAME VERSION" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto script = HostScript::parse (std::string ("ticks 1\n# note\n") + c.line + "\nticks 2\n");
        ASSERT_EQ (script.problems.size(), 1u);
        EXPECT_EQ (script.problems[0].line, 3);
        EXPECT_NE (script.problems[0].message.find (c.message), std::string::npos) << script.problems[0].message;
        // problemText puts the given script name and the line number before the message, in the
        // form "demo.txt:3: ".
        EXPECT_NE (script.problemText ("demo.txt").find ("demo.txt:3: "), std::string::npos);
    }
}

TEST (HostScript, ABadScriptIsRefusedWholeAndRunsNothing)
{
    const auto script = HostScript::parse ("menu Fixture Panel\nticks x\nflyout 41\nscheme pink\n");
    ASSERT_EQ (script.problems.size(), 2u);
    EXPECT_EQ (script.problems[0].line, 2);
    EXPECT_EQ (script.problems[1].line, 4);

    StandInHost host (windowlessOptions());
    ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE);
    // The symbol comes back untyped, so the cast relies on the fixture module and this test
    // sharing the struct in FixtureState.h.
    auto* state = static_cast<FixtureState*> (host.moduleSymbol ("Fixture_State"));
    std::ostringstream out;
    ScriptRunner runner (host, {}, out);
    const auto outcome = runner.run (script);
    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.stepsRun, 0);
    // With several problems the outcome names the line of the first one.
    EXPECT_EQ (outcome.failedLine, 2);
    EXPECT_EQ (state->commandCalls, 0);
    EXPECT_EQ (state->flyoutCommand, 0);
}

TEST (HostScript, AFileThatCannotBeReadOrIsNotTextIsAProblem)
{
    TempDir dir;
    const auto missing = HostScript::parseFile (dir.file ("none.txt"));
    ASSERT_EQ (missing.problems.size(), 1u);
    EXPECT_EQ (missing.problems[0].line, 0);
    EXPECT_NE (missing.problemText ("none.txt").find ("cannot read"), std::string::npos);

    // Apart from the zero byte this would be the valid step "ticks 1", so the zero alone causes
    // the refusal. The content is given as bytes because a C string would end at that zero.
    writeBytes (dir.file ("binary.txt"), { 't', 'i', 'c', 'k', 's', ' ', '1', 0, '\n' });
    EXPECT_FALSE (HostScript::parseFile (dir.file ("binary.txt")).ok());
}

//==============================================================================
class ScriptRun : public ::testing::Test
{
protected:
    // Each test gets a new host with the fixture loaded and a project of two items, "Comp" and
    // "Folder", which the scripts refer to by name. A failed ASSERT here keeps the test body from
    // running with a null state.
    void SetUp() override
    {
        host = std::make_unique<StandInHost> (windowlessOptions());
        ASSERT_EQ (host->loadModule (HOST_FIXTURE), A_Err_NONE);
        state = static_cast<FixtureState*> (host->moduleSymbol ("Fixture_State"));
        host->project().addComposition ("Comp", 64, 48, { 1, 0.5, 0.5, 0.5 });
        host->project().addFolder ("Folder");
    }

    // Parses and runs a script on the shared host. Every call makes a new runner, but the host and
    // the output stream stay, so a later call in the same test sees the selection and panels an
    // earlier one left. The parse check is an EXPECT because gtest's ASSERT macros cannot be used
    // in a function that returns a value.
    ScriptRunner::Outcome run (const std::string& text)
    {
        ScriptRunner::Options o;
        o.fastTicks = true;
        // This name becomes the prefix of echoed steps and messages, as in "s:2: select Comp".
        o.scriptName = "s";
        // Relative snapshot names end up in the temporary directory, which goes away with the
        // test.
        o.outputDirectory = dir.path();
        ScriptRunner runner (*host, o, out);
        const auto script = HostScript::parse (text);
        EXPECT_TRUE (script.ok()) << script.problemText ("s");
        return runner.run (script);
    }

    // Members are destroyed in reverse order, so declaring the directory first keeps it in place
    // until the host is gone.
    TempDir dir;
    std::unique_ptr<StandInHost> host;
    FixtureState* state = nullptr;
    // Collects the text of all runs in a test and is not cleared between them.
    std::ostringstream out;
};

TEST_F (ScriptRun, WorksTheHostAsAUserWould)
{
    // Taken as a baseline, so that the check below counts just the ticks the script asked for and
    // not any the host ran earlier.
    const int ticksBefore = host->ticksRun();
    const auto outcome = run ("menu Fixture Panel\n"
                              "select Comp\n"
                              "ticks 4\n"
                              "flyout 41\n"
                              "frontmost off\n"
                              "scheme light\n"
                              "resize 300x200\n"
                              "print flyout\n");
    ASSERT_TRUE (outcome.ok) << outcome.message;
    EXPECT_EQ (outcome.stepsRun, 8);

    const auto* panel = host->panels().find (match);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->open);            // the Window menu entry opened it at once
    EXPECT_FALSE (panel->frontmost);
    EXPECT_EQ (panel->width, 300);
    EXPECT_EQ (state->flyoutCommand, 41);
    // Only the ticks step advances the host: the other seven steps add nothing to its 4.
    EXPECT_EQ (host->ticksRun() - ticksBefore, 4);
    EXPECT_EQ (host->colors().scheme().name, "light");
    EXPECT_EQ (host->project().activeItem(), host->project().itemNamed ("Comp"));

    const auto text = out.str();
    // Each step is echoed with script name and line, so this one reads "s:2:" as the second line
    // of the script.
    EXPECT_NE (text.find ("s:2: select Comp"), std::string::npos) << text;
    EXPECT_NE (text.find ("flyout of \"Fixture Panel Match\" (3 entries)"), std::string::npos) << text;
    // The printed form of a flyout: "x" marks a checked entry, "--" is a separator, a disabled
    // entry says so, and the command id stands in brackets.
    EXPECT_NE (text.find ("  x Lock  [41]\n  --\n    About (disabled)  [42]\n"), std::string::npos) << text;
    // The host runs without windows. The output mentions this, but the run still counts as
    // successful and the panel still takes its new width.
    EXPECT_NE (text.find ("no container window"), std::string::npos);
}

// Selection and active item are separate states. select sets both, activate moves the active item
// and empties the selection, and deselect clears both.
TEST_F (ScriptRun, SelectionActiveItemAndDeselection)
{
    auto& project = host->project();
    auto* comp = project.itemNamed ("Comp");
    ASSERT_TRUE (run ("select Comp\n").ok);
    EXPECT_TRUE (project.isSelected (comp));

    // Active without being selected: as when the item's viewer comes to the front.
    ASSERT_TRUE (run ("activate Folder\n").ok);
    EXPECT_EQ (project.activeItem(), project.itemNamed ("Folder"));
    EXPECT_TRUE (project.selection().empty());

    // Selecting first gives deselect something to clear, since the step before left the selection
    // empty.
    ASSERT_TRUE (run ("select Comp\ndeselect\n").ok);
    EXPECT_EQ (project.activeItem(), nullptr);
    EXPECT_TRUE (project.selection().empty());
}

TEST_F (ScriptRun, StopsAtTheFirstFailedStepAndNamesItsLine)
{
    struct Case { const char* script; int line; const char* message; };
    // "menu Fixture" fails although "Fixture Panel" exists, so an entry needs its whole text. The
    // snapshot case fails because this host has no windows to take a picture of.
    const Case cases[] = {
        { "ticks 1\nselect Nothing Here\nmenu Fixture Panel\n", 2, "s:2: no project item named \"Nothing Here\"" },
        { "flyout 41\nmenu Fixture Panel\n", 1, "s:1: no panel is open" },
        { "print flyout\n", 1, "no panel is open" },
        { "frontmost on\n", 1, "no panel is open" },
        { "menu Fixture\n", 1, "s:1: the Window menu has no entry \"Fixture\"" },
        { "menu Fixture Panel\nsnapshot p.png\nflyout 41\n", 2, "s:2: no snapshot written to " },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        // The host is shared by all cases, so the value is cleared for the check at the end of the
        // loop to speak for this case alone.
        state->flyoutCommand = 0;
        const auto outcome = run (c.script);
        EXPECT_FALSE (outcome.ok);
        EXPECT_EQ (outcome.failedLine, c.line);
        EXPECT_EQ (outcome.stepsRun, c.line);
        EXPECT_NE (outcome.message.find (c.message), std::string::npos) << outcome.message;
        EXPECT_EQ (state->flyoutCommand, 0);   // nothing after the failed step ran
        // The snapshot case leaves the panel open. Closing it after every case keeps "no panel is
        // open" true for whichever case comes next, whatever their order.
        host->closePanel (match);
    }
}

TEST_F (ScriptRun, AHostEntryOfTheWindowMenuIsNoFailure)
{
    // The host's own entries go to no module: that is said, not failed.
    const auto outcome = run ("menu Align\n");
    EXPECT_TRUE (outcome.ok) << outcome.message;
    EXPECT_NE (out.str().find ("Window > Align: no module handled it"), std::string::npos) << out.str();
}

// The three picker steps queue up answers, and each later dialog call takes the next one: the
// first colour, the second colour, then the cancel.
TEST_F (ScriptRun, ThePickerAnswersWithTheBytesTheScriptNames)
{
    const auto* app = acquireSuite<PF_AppSuite6> (*host, kPFAppSuite, 6);
    ASSERT_NE (app, nullptr);
    ASSERT_TRUE (run ("picker 230 120 40\npicker 0 255 1\npicker cancel\n").ok);

    const PF_PixelFloat sample { 1, 0, 0, 0 };
    PF_PixelFloat got {};
    ASSERT_EQ (app->PF_AppColorPickerDialog ("Pick", &sample, 0, &got), A_Err_NONE);
    // A module that multiplies by 255 and truncates gets the script's bytes back.
    EXPECT_EQ ((int) (got.red * 255), 230);
    EXPECT_EQ ((int) (got.green * 255), 120);
    EXPECT_EQ ((int) (got.blue * 255), 40);
    EXPECT_EQ (got.alpha, 1.0f);
    ASSERT_EQ (app->PF_AppColorPickerDialog ("Pick", &sample, 0, &got), A_Err_NONE);
    EXPECT_EQ ((int) (got.red * 255), 0);
    EXPECT_EQ ((int) (got.green * 255), 255);
    // The upper end has the opposite limit: 255 must survive truncation without the component
    // going above 1.0.
    EXPECT_LE (got.green, 1.0f);
    EXPECT_EQ ((int) (got.blue * 255), 1);
    // The third answer is the cancel, which the module sees as an error code.
    EXPECT_NE (app->PF_AppColorPickerDialog ("Pick", &sample, 0, &got), A_Err_NONE);
    host->basicSuite()->ReleaseSuite (kPFAppSuite, 6);
}

TEST_F (ScriptRun, PrintLogShowsOnlyWhatHappenedSinceTheLastPrint)
{
    ASSERT_TRUE (run ("ticks 2\nprint log\nticks 3\nprint log\n").ok);
    const auto text = out.str();
    const auto second = text.find ("s:4: print log");
    ASSERT_NE (second, std::string::npos);
    EXPECT_EQ (occurrences (text.substr (0, second), "idleHook("), 2u) << text;
    EXPECT_EQ (occurrences (text.substr (second), "idleHook("), 3u) << text;
}

// resolve() is called on its own and no script runs, so the directories named here need not exist.
TEST_F (ScriptRun, SnapshotNamesAreTakenFromTheOutputFolderUnlessAbsolute)
{
    ScriptRunner::Options o;
    o.outputDirectory = "/tmp/out";
    ScriptRunner runner (*host, o, out);
    EXPECT_EQ (runner.resolve ("a.png"), "/tmp/out/a.png");
    EXPECT_EQ (runner.resolve ("sub/a.png"), "/tmp/out/sub/a.png");
    EXPECT_EQ (runner.resolve ("/elsewhere/a.png"), "/elsewhere/a.png");
}

// Writes the demo twice, once with ffmpeg and once with a program path that does not exist, then
// loads both results to see that project and script agree.
TEST (DemoProject, WritesAProjectAndAScriptThatFitEachOtherWithOrWithoutAMovie)
{
    for (const bool withFfmpeg : { true, false })
    {
        SCOPED_TRACE (withFfmpeg ? "ffmpeg" : "no ffmpeg");
        TempDir dir;
        std::string error;
        std::vector<std::string> notes;
        ASSERT_TRUE (DemoProject::write (dir.path(), error, notes, withFfmpeg ? "ffmpeg" : "/nonexistent/ffmpeg")) << error;
        // A note in this round means the movie could not be made, and the counts below expect one.
        if (withFfmpeg && ! notes.empty())
            GTEST_SKIP() << "no working ffmpeg here: " << notes.front();
        if (! withFfmpeg)
        {
            // A missing ffmpeg is not an error: write() still succeeds, leaves the movie out and
            // explains it in a single note.
            ASSERT_EQ (notes.size(), 1u);
            EXPECT_NE (notes[0].find ("no movie: the /nonexistent/ffmpeg program was not found"), std::string::npos) << notes[0];
        }

        StandInHost host (windowlessOptions());
        ASSERT_TRUE (host.openProjectFile (dir.file (DemoProject::projectFileName), &error)) << error;
        const auto script = HostScript::parseFile (dir.file (DemoProject::scriptFileName));
        ASSERT_TRUE (script.ok()) << script.problemText ("demo");

        // Every item the script selects is in the project, and each kind of item is there.
        int snapshots = 0;
        for (const auto& step : script.steps)
        {
            if (step.kind == Kind::select)
                EXPECT_NE (host.project().itemNamed (step.text), nullptr) << step.text;
            // The comparison adds 1 for a snapshot step and 0 for any other.
            snapshots += step.kind == Kind::snapshot;
        }
        // The script follows the project: with the movie present it takes one snapshot more, 10
        // instead of 9.
        EXPECT_EQ (snapshots, withFfmpeg ? 10 : 9);
        // A set merges repeated kinds, so each count below is 0 or 1 however many items share a
        // kind.
        std::set<std::string> kinds;
        for (const auto* item : host.project().items())
            kinds.insert (ProjectList::kindName (*item));
        EXPECT_EQ (kinds.count ("movie"), withFfmpeg ? 1u : 0u);
        for (const char* k : { "folder", "comp", "still", "sequence", "sound" })
            EXPECT_EQ (kinds.count (k), 1u) << k;

        auto* comp = host.project().itemNamed ("Demo Comp");
        ASSERT_NE (comp, nullptr);
        EXPECT_EQ (comp->layers.size(), 2u);
        auto* badge = host.project().itemNamed ("badge.png");
        ASSERT_NE (badge, nullptr);
        EXPECT_TRUE (badge->hasAlpha);
        // The clip exists only in the round that made a movie, and looking it up in the other
        // would give nothing to examine.
        if (withFfmpeg)
        {
            const auto* clip = host.project().itemNamed ("clip.mp4");
            EXPECT_TRUE (clip->hasVideo);
            // The duration is a fraction of value over scale, so the cast to double has to come
            // before the division to keep the part after the point. The tolerance leaves room for
            // a length that is not exactly two seconds.
            EXPECT_NEAR ((double) clip->duration.value / clip->duration.scale, 2.0, 0.1);
        }
    }
}

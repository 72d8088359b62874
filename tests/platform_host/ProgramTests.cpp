// The glanceway-host program, run as the README runs it.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

using namespace host_tests;

namespace
{
    struct Run
    {
        int exitCode = -1;
        std::string output;
    };

    Run run (const std::string& arguments, const std::string& environment = "")
    {
        Run r;
        const std::string command = environment + " " + GLANCEWAY_HOST_PROGRAM + " " + arguments + " 2>&1";
        FILE* p = ::popen (command.c_str(), "r");
        if (p == nullptr)
            return r;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread (buffer, 1, sizeof buffer, p)) > 0)
            r.output.append (buffer, n);
        const int status = ::pclose (p);
        r.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        return r;
    }

    bool has (const Run& r, const std::string& text) { return r.output.find (text) != std::string::npos; }
}

TEST (Program, LoadsDrivesAndUnloadsTheModuleAndReportsWhatHappened)
{
    TempDir dir;
    const auto data = dir.file ("prefs.txt");
    const auto first = run (std::string ("--module ") + HOST_FIXTURE + " --fast --ticks 12 --switch-scheme-at 6 --open-panels --data " + data,
                            "env -u DISPLAY -u GLANCEWAY_FIXTURE");
    EXPECT_EQ (first.exitCode, 0) << first.output;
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
    EXPECT_TRUE (has (second, "runs = \"2\""));
}

TEST (Program, FailuresShowInTheExitCode)
{
    const auto missing = run ("--module /nonexistent/Glanceway.aex", "env -u DISPLAY");
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (has (missing, "load: FAILED (file unreadable)")) << missing.output;

    const auto failing = run (std::string ("--module ") + HOST_FIXTURE + " --fast", "env -u DISPLAY GLANCEWAY_FIXTURE=fail-entry=9");
    EXPECT_EQ (failing.exitCode, 1);
    EXPECT_TRUE (has (failing, "load: FAILED (entry point failed), error 9")) << failing.output;

    const auto leaking = run (std::string ("--module ") + HOST_FIXTURE + " --fast --ticks 2", "env -u DISPLAY GLANCEWAY_FIXTURE=leak-suite");
    EXPECT_EQ (leaking.exitCode, 2);
    EXPECT_TRUE (has (leaking, "\"AEGP Command Suite\" 1 acquired 1 times, released 0")) << leaking.output;

    const auto usage = run ("--ticks", "env -u DISPLAY");
    EXPECT_EQ (usage.exitCode, 64);
}

TEST (Program, OpensAProjectFileAndRefusesABrokenOne)
{
    TempDir dir;
    const auto demo = run (std::string ("--module ") + HOST_FIXTURE + " --fast --ticks 3 --write-demo " + dir.file ("demo")
                               + " --select-at 1:sky.png --open-panels --flyout",
                           "env -u DISPLAY -u GLANCEWAY_FIXTURE");
    EXPECT_EQ (demo.exitCode, 0) << demo.output;
    EXPECT_TRUE (has (demo, "project: " + dir.file ("demo") + "/project.json, 6 items")) << demo.output;
    EXPECT_TRUE (has (demo, "tick 1: selected \"sky.png\""));
    EXPECT_TRUE (has (demo, "flyout of \"Fixture Panel Match\" (result 0, 3 entries)"));
    EXPECT_TRUE (has (demo, "  x Lock  [41]"));

    writeText (dir.file ("broken.json"), "{ \"items\": [ { \"type\": \"still\" } ] }");
    const auto broken = run (std::string ("--module ") + HOST_FIXTURE + " --project " + dir.file ("broken.json"), "env -u DISPLAY");
    EXPECT_EQ (broken.exitCode, 1);
    EXPECT_TRUE (has (broken, "items[0]: \"name\" is missing")) << broken.output;
}

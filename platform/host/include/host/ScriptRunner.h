#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <host/HostScript.h>

namespace glanceway_host
{

class StandInHost;

/** Carries out a HostScript against a host with a loaded module, step by step, the way a user
    would work the host: it stops at the first step that fails and says which line it was. Steps
    that concern "the panel" go to the first open panel the module registered. What the steps
    print (flyout menus, the call log, snapshot names) goes to the given stream. */
class ScriptRunner
{
public:
    struct Options
    {
        std::string outputDirectory;   // where relative snapshot names are written
        bool fastTicks = false;        // "ticks" as fast as possible instead of at the idle rate
        std::string scriptName = "script";   // for messages: "demo.txt:12: ..."
    };

    struct Outcome
    {
        bool ok = true;
        int failedLine = 0;
        std::string message;                 // "demo.txt:12: no project item named "X""
        int stepsRun = 0;
        std::vector<std::string> snapshots;  // files written, in order
    };

    ScriptRunner (StandInHost& host, Options options, std::ostream& out);

    Outcome run (const HostScript& script);

    /** One step; false, with a reason, when it failed. */
    bool runStep (const HostScript::Step& step, std::string& error);

    /** A fault step (fail, restore, missing suite, restore suite) on the host's fault injector;
        false, with a reason, when it cannot be done. Also used for the program's --fail and
        --missing-suite before the module is loaded. */
    static bool applyFault (StandInHost& host, const HostScript::Step& step, std::string& error);

    /** A relative snapshot name taken from the output folder; an absolute one as it is. */
    std::string resolve (const std::string& file) const;

    const std::vector<std::string>& snapshotsWritten() const { return snapshots; }

private:
    bool needPanel (std::string& match, std::string& error);

    StandInHost& host;
    Options opts;
    std::ostream& out;
    std::size_t logPrintedUpTo = 0;
    std::vector<std::string> snapshots;
};

} // namespace glanceway_host

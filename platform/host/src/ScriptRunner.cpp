/*
 * Plays a parsed script against a StandInHost, one step at a time, and stops at the first step
 * that fails. run() echoes each step and passes it to runStep(), which turns it into calls on the
 * host and leaves a message in error when it returns false. Steps that act on a panel first ask
 * needPanel() for the open one, and steps that inject failures go to applyFault(). The position in
 * the call log and the list of snapshots live in the runner, so they carry over from step to step.
 */
#include <host/ScriptRunner.h>
#include <host/HostFiles.h>
#include <host/MenuListing.h>
#include <host/StandInHost.h>

#include "HostSuites.h"

#include <algorithm>
#include <chrono>

namespace glanceway_host
{

namespace
{
    // An 8-bit channel as the picker's floating-point answer. Half a step up, so that a module
    // that multiplies by 255 and truncates gets back exactly the value written in the script.
    A_FpShort pickerChannel (int c)
    {
        // 128 becomes 128.5 / 255, which times 255 truncates to 128. 255 would give slightly more
        // than 1 and is capped at 1.0.
        return (A_FpShort) std::min (1.0, (c + 0.5) / 255.0);
    }

    // Only messages are pumped here: no idle hook runs and no tick is counted.
    void pumpFor (StandInHost& host, int milliseconds)
    {
        using clock = std::chrono::steady_clock;
        const auto end = clock::now() + std::chrono::milliseconds (milliseconds);
        while (clock::now() < end)
            host.pumpMessages (5);
    }
}

// Calls already in the log at this point are left out of the first printed log.
ScriptRunner::ScriptRunner (StandInHost& h, Options options, std::ostream& output)
    : host (h), opts (std::move (options)), out (output), logPrintedUpTo (h.callLog().size())
{
}

std::string ScriptRunner::resolve (const std::string& file) const
{
    return HostFiles::resolve (opts.outputDirectory, file);
}

// Picks the first open panel in the order of modulePanelNames(), since a script step does not name
// one. The error separates a module that registered nothing from a panel that is merely closed.
bool ScriptRunner::needPanel (std::string& match, std::string& error)
{
    match = host.firstOpenPanel();
    if (! match.empty())
        return true;
    const auto names = host.modulePanelNames();
    error = names.empty() ? "the module registered no panel"
                          : "no panel is open (open it from the Window menu first, e.g. \"menu Glanceway\")";
    return false;
}

bool ScriptRunner::runStep (const HostScript::Step& step, std::string& error)
{
    using Kind = HostScript::Step::Kind;
    auto& project = host.project();
    std::string match;

    switch (step.kind)
    {
        case Kind::select:
        case Kind::activate:
        {
            auto* item = project.itemNamed (step.text);
            if (item == nullptr)
            {
                error = "no project item named \"" + step.text + "\"";
                return false;
            }
            if (step.kind == Kind::select)
                project.select (item);
            else
            {
                // The old selection is cleared item by item, so it does not linger beside the
                // newly active item.
                for (auto* s : project.selection())
                    project.setSelected (s, false);
                project.setActiveItem (item);
            }
            return true;
        }

        case Kind::deselect:
            project.select (nullptr);
            return true;

        case Kind::ticks:
            // Fast ticks run back to back, while the other path keeps the host's tick rate and so
            // takes real time.
            if (opts.fastTicks)
                host.runIdleTicks ((int) step.number);
            else
                host.runRealTime ((int) step.number);
            return true;

        case Kind::wait:
        {
            // The fallback of 30 matches the one in the host's own loop, so the conversion and the
            // pacing agree.
            const int rate = host.options().ticksPerSecond > 0 ? host.options().ticksPerSecond : 30;
            // Milliseconds become ticks, rounded up so that a short wait still runs one: at 30
            // ticks per second 10 ms gives 1299 / 1000 = 1, 34 ms gives 2 and 0 gives none.
            host.runRealTime ((int) ((step.number * rate + 999) / 1000));
            return true;
        }

        case Kind::flyout:
        {
            if (! needPanel (match, error))
                return false;
            const A_Err e = host.panelFlyoutCommand (match, (AEGP_FlyoutMenuCmdID) step.number);
            if (e != A_Err_NONE)
            {
                error = "the panel answered flyout command " + std::to_string (step.number) + " with error " + std::to_string (e);
                return false;
            }
            return true;
        }

        case Kind::menu:
        {
            // The user opens the Window menu (the module updates its entries) and picks one; the
            // host carries out the visibility change right after, as its next loop turn would.
            host.showMenu (AEGP_Menu_WINDOW);
            // The lookup must follow showMenu(), because the module's update hook may just have
            // changed the entry's name or enabled state.
            const auto command = host.menus().commandNamed (AEGP_Menu_WINDOW, step.text);
            if (command == 0)
            {
                error = "the Window menu has no entry \"" + step.text + "\"";
                return false;
            }
            if (! host.menus().state (command).enabled)
            {
                error = "the Window menu entry \"" + step.text + "\" is disabled";
                return false;
            }
            const auto outcome = host.chooseMenuEntry (AEGP_Menu_WINDOW, step.text);
            if (outcome.error != A_Err_NONE)
            {
                error = "the command hook answered Window > " + step.text + " with error " + std::to_string (outcome.error);
                return false;
            }
            // A command that no hook claims is only noted in the output; the script goes on.
            if (! outcome.handled)
                out << "  Window > " << step.text << ": no module handled it\n";
            // Toggles are served before the step ends, so a following snapshot or flyout step
            // already finds the panel open.
            host.servePendingPanelActions();
            return true;
        }

        case Kind::scheme:
            if (! host.setColorScheme (step.text))
            {
                error = "unknown colour scheme \"" + step.text + "\"";
                return false;
            }
            return true;

        case Kind::frontmost:
            if (! needPanel (match, error))
                return false;
            // This decides what the next toggle does: an open panel that is not frontmost is
            // brought forward, not closed.
            host.setPanelFrontmost (match, step.on);
            return true;

        case Kind::resize:
            if (! needPanel (match, error))
                return false;
            // The panel is known to be open here, so false is about the window alone. The host has
            // stored the new size by then and uses it when the panel is next created.
            if (! host.resizePanel (match, step.width, step.height))
                out << "  resize: the panel has no container window (no display); its size is noted\n";
            return true;

        case Kind::pickerColor:
            host.colors().scriptPickerColor ({ 1.0f, pickerChannel (step.red), pickerChannel (step.green), pickerChannel (step.blue) });
            return true;

        case Kind::pickerCancel:
            host.colors().scriptPickerCancel();
            return true;

        case Kind::snapshot:
        {
            if (! needPanel (match, error))
                return false;
            // What the module has asked to repaint reaches the screen first.
            pumpFor (host, 100);
            const auto path = resolve (step.text);
            std::string why;
            if (! host.snapshotPanel (match, path, why))
            {
                error = "no snapshot written to " + path + ": " + why;
                return false;
            }
            // Only a written file is listed, so a failed step leaves no path behind.
            snapshots.push_back (path);
            out << "  snapshot written: " << path << "\n";
            return true;
        }

        case Kind::printFlyout:
        {
            if (! needPanel (match, error))
                return false;
            const auto menu = host.panelFlyout (match);
            if (menu.error != A_Err_NONE)
            {
                error = "the panel answered the flyout request with error " + std::to_string (menu.error);
                return false;
            }
            // The count is the one the module reported. It can differ from the number of lines
            // printed, as the host keeps no more entries than it offered room for.
            out << "flyout of \"" << match << "\" (" << menu.reportedCount << " entries):\n" << MenuListing::fromFlyout (menu).text();
            return true;
        }

        case Kind::printLog:
            // Each print covers the calls since the previous one, and the mark then moves to the
            // end of the log.
            out << "call log (" << host.callLog().size() - logPrintedUpTo << " calls):\n" << host.callLog().text (logPrintedUpTo);
            logPrintedUpTo = host.callLog().size();
            return true;

        case Kind::failFunction:
        case Kind::restoreFunction:
        case Kind::missingSuite:
        case Kind::restoreSuite:
            return applyFault (host, step, error);
    }
    error = "unknown step";
    return false;
}

// Turns the four fault steps into changes of the host's fault table. For a function step the
// number is the error to return, for a suite step it is the suite's version. Restoring something
// that was not broken fails the step, so a misspelt name shows up.
bool ScriptRunner::applyFault (StandInHost& host, const HostScript::Step& step, std::string& error)
{
    using Kind = HostScript::Step::Kind;
    using When = HostScript::Step::When;
    auto& faults = host.faults();
    const auto suite = "\"" + step.text + "\" " + std::to_string (step.number);

    switch (step.kind)
    {
        case Kind::failFunction:
            switch (step.when)
            {
                case When::always:  faults.failFunction (step.text, (A_Err) step.number); break;
                // nth picks a single failing call here, and in the next case the first of an
                // unbroken run of failures.
                case When::onlyNth: faults.failFunctionOnCall (step.text, (A_Err) step.number, (int) step.nth); break;
                case When::fromNth: faults.failFunctionFromCall (step.text, (A_Err) step.number, (int) step.nth); break;
            }
            return true;

        case Kind::restoreFunction:
            if (! faults.restoreFunction (step.text))
            {
                error = "no failure of " + step.text + " to restore";
                return false;
            }
            return true;

        case Kind::missingSuite:
            // Only a suite the host has can go missing; a misspelt name would change nothing.
            if (HostSuites::find (step.text, (A_long) step.number) == nullptr)
            {
                error = "the host has no suite " + suite;
                return false;
            }
            faults.missingSuite (step.text, (A_long) step.number);
            return true;

        case Kind::restoreSuite:
            if (! faults.restoreSuite (step.text, (A_long) step.number))
            {
                error = "the suite " + suite + " is not missing";
                return false;
            }
            return true;

        default:
            error = "not a fault step";
            return false;
    }
}

ScriptRunner::Outcome ScriptRunner::run (const HostScript& script)
{
    Outcome outcome;
    // A script with problems runs no step at all, and the first problem supplies the failing line.
    if (! script.ok())
    {
        outcome.ok = false;
        outcome.failedLine = script.problems.front().line;
        outcome.message = script.problemText (opts.scriptName);
        return outcome;
    }
    for (const auto& step : script.steps)
    {
        out << opts.scriptName << ":" << step.line << ": " << step.source << "\n";
        std::string error;
        // Counted before the step runs, so the step that fails is included.
        ++outcome.stepsRun;
        if (! runStep (step, error))
        {
            outcome.ok = false;
            outcome.failedLine = step.line;
            outcome.message = opts.scriptName + ":" + std::to_string (step.line) + ": " + error;
            break;
        }
    }
    // The list is filled in after a failed step too. It belongs to the runner and is not cleared
    // here, so a second run() also reports the first one's snapshots.
    outcome.snapshots = snapshots;
    return outcome;
}

} // namespace glanceway_host

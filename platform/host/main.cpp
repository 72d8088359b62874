// glanceway-host: the stand-in After Effects as a program. It loads a module file and drives it the
// way the host would: interactively in a window of its own, from a script of steps (writing
// snapshots of the panel), or for a number of idle ticks; then it unloads it and prints what
// happened.
#include <host/DemoProject.h>
#include <host/HostFiles.h>
#include <host/HostScript.h>
#include <host/HostWindow.h>
#include <host/MenuListing.h>
#include <host/ModuleFile.h>
#include <host/ProjectFile.h>
#include <host/ScriptRunner.h>
#include <host/StandInHost.h>

#ifdef _WIN32
 #include <windows.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace glanceway_host;

namespace
{
    // Goes to stderr, for --help as well as for a bad command line, so stdout carries just the
    // run's own report. The defaults named in this text are set elsewhere, such as ticks = 90 in
    // runHost(), so a change there needs one here too.
    void usage()
    {
        std::fprintf (stderr,
            "usage: glanceway-host --module PATH [--project FILE | --write-demo DIR] [--data FILE]\n"
            "                      [--scheme dark|light] [--select NAME] [--open-panels] [--resize WxH]\n"
            "                      [--major N] [--minor N] [--plugin-id N] [--log]\n"
            "                      [--fail \"FUNCTION ERROR [on N | from N]\"]... [--missing-suite \"NAME VERSION\"]...\n"
            "                      [--script FILE [--out DIR] [--fast]]\n"
            "                      [--ticks N [--fast] [--switch-scheme-at N] [--select-at N:NAME]\n"
            "                       [--flyout] [--flyout-command N:ID] [--snapshot FILE]]\n"
            "With a display and neither --script nor the tick options, the host opens its window (the\n"
            "project's items, the Window menu, the panel's flyout) and runs until it is closed.\n"
            "  --module PATH         the module file (an absolute path; a relative one is made absolute)\n"
            "  --script FILE         run a script of steps (select, ticks, flyout, menu, snapshot, ...)\n"
            "  --out DIR             where the script's snapshots go (default: the script's folder)\n"
            "  --ticks N             idle ticks to run, about 30 a second (default 90 without a display)\n"
            "  --scheme S            the host's interface colours at start (default dark)\n"
            "  --switch-scheme-at N  switch to the other scheme before tick N\n"
            "  --data FILE           persistent data file, read at start and written at unload\n"
            "  --major/--minor N     host API version given to the module (default 112.0)\n"
            "  --plugin-id N         plug-in id given to the module (default 42)\n"
            "  --fast                run the ticks (also a script's) as fast as possible, not in real time\n"
            "  --open-panels         choose every panel entry the module put into the Window menu\n"
            "  --log                 print the whole call log\n"
            "  --fail \"F E\"          host function F returns error E instead of running, on every call;\n"
            "                        \"F E on N\": only on its Nth call; \"F E from N\": from its Nth call on\n"
            "                        (calls counted from the start; the option may be given again)\n"
            "  --missing-suite \"S V\" the host answers that suite S, version V, is missing\n"
            "  --project FILE        the host's project (JSON: folders, compositions, footage)\n"
            "  --write-demo DIR      write a demo project and its script (demo-script.txt) into DIR\n"
            "                        (and open the project unless --project is given)\n"
            "  --select NAME         select a project item before the first tick\n"
            "  --select-at N:NAME    select a project item before tick N\n"
            "  --flyout              print the flyout menu of every open panel after the ticks\n"
            "  --flyout-command N:ID send flyout command ID to the open panels before tick N\n"
            "  --resize WxH          resize the opened panels' containers (sends WM_SIZING)\n"
            "  --snapshot FILE       write a PNG of the first open panel after the ticks\n");
    }

    // Accepts a string only if the whole of it is a decimal number: "12" gives 12, "12x" fails
    // because end stops at the x, and "" fails because end never moves from s. strtol lets leading
    // spaces and a sign through, so "-3" succeeds and callers that need a range check it
    // themselves. out is written even when the result is false.
    bool parseInt (const char* s, long& out)
    {
        char* end = nullptr;
        out = std::strtol (s, &end, 10);
        return end != s && *end == 0;
    }

    // When the path cannot be resolved, the text as given is kept, so that the later load still
    // has a name to try and to print.
    std::string absolute (const std::string& path)
    {
        const auto resolved = ModuleFile::absolutePath (path);
        return resolved.empty() ? path : resolved;
    }

    // What the host knows of an item beside its name (given by the project file or read from
    // the footage file): ": movie 320x240, 25 fps, 2.00 s, with sound".
    std::string describe (const ProjectItem& item)
    {
        // A folder has neither size nor duration, so its line in the project listing ends after
        // the name.
        if (item.type == AEGP_ItemType_FOLDER)
            return {};
        char text[160];
        // The duration is a fraction, value over scale: 60000 over 30000 gives 2.00 s. The cast
        // keeps the division from dropping the part after the point, and a scale of 0 counts as no
        // duration instead of being divided by.
        const double seconds = item.duration.scale != 0 ? (double) item.duration.value / item.duration.scale : 0.0;
        if (item.type == AEGP_ItemType_COMP)
        {
            // %g leaves out needless zeros, so a rate of 25 prints as "25" and 29.97 as "29.97".
            std::snprintf (text, sizeof text, ": %dx%d, %g fps, %.2f s", (int) item.width, (int) item.height, item.nativeFps, seconds);
            return text;
        }
        // Each kind shows just what applies to it: a still has no rate or length, a sequence is
        // measured in its number of files, and a sound has no picture size.
        switch (item.kind)
        {
            case FootageKind::still:
                std::snprintf (text, sizeof text, ": still %dx%d", (int) item.width, (int) item.height);
                break;
            case FootageKind::sequence:
                std::snprintf (text, sizeof text, ": sequence %dx%d, %zu frames, %g fps", (int) item.width, (int) item.height,
                               item.files.size(), item.nativeFps);
                break;
            case FootageKind::movie:
                std::snprintf (text, sizeof text, ": movie %dx%d, %g fps, %.2f s%s", (int) item.width, (int) item.height,
                               item.nativeFps, seconds, item.hasAudio ? ", with sound" : "");
                break;
            case FootageKind::sound:
                std::snprintf (text, sizeof text, ": sound, %.2f s", seconds);
                break;
        }
        return text;
    }

    // Keeps a stored value on one line of the report: a newline becomes \n, a tab \t, and another
    // control byte its hex code, so 0x1B prints as \x1B. Bytes from 0x80 up pass unchanged, which
    // leaves UTF-8 text readable. The loop variable must be unsigned: as a signed char such bytes
    // would be negative, fall below 0x20 and be escaped. A backslash in the value is not doubled,
    // so the output is for reading, not for parsing back.
    std::string printable (const std::string& value)
    {
        std::string out;
        for (unsigned char c : value)
        {
            if (c == '\n') out += "\\n";
            else if (c == '\t') out += "\\t";
            else if (c < 0x20 || c == 0x7F) { char b[8]; std::snprintf (b, sizeof b, "\\x%02X", c); out += b; }
            else out += (char) c;
        }
        return out;
    }
}

// Runs the whole program on UTF-8 arguments: parse and check the options, build the host, arm
// faults, open the project, read the script, load the module, then run one of three modes (window,
// script or counted ticks), unload and report. The exit code is 64 for a refused command line or
// script, 1 if something could not be opened, written or loaded, 3 for a failed script step, 2 if
// the death hook or the final balance reports trouble, and 0 otherwise.
static int runHost (int argc, char** argv)
{
    // Line by line, so that what happened is on the terminal even if the process is ended abruptly
    // (Windows' C library has no line buffering: there, unbuffered).
#ifdef _WIN32
    std::setvbuf (stdout, nullptr, _IONBF, 0);
#else
    // Has to stay ahead of the first printf: C allows setvbuf on a stream only before any other
    // operation on it.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
#endif

    HostOptions options;
    std::string modulePath;
    // The -1 means no switch: ticks are counted from 0, so it never equals one.
    long ticks = 90, switchAt = -1;
    bool fast = false, openPanels = false, printLog = false, printFlyout = false;
    std::string projectPath, demoDir, snapshotPath, scriptPath, outDir;
    bool batchOption = false;   // an option that only the tick-counting run has
    std::string batchOptionName;
    long resizeW = 0, resizeH = 0;
    // Multimaps, because several selections or commands may fall on the same tick; entries with
    // equal keys keep the order in which they were given.
    std::multimap<long, std::string> selections;
    std::multimap<long, long> flyoutCommands;
    std::vector<HostScript::Step> faultSteps;   // --fail and --missing-suite, armed before the load

    // "N:rest" for the scheduled options.
    auto scheduled = [] (const char* v, long& tick, std::string& rest)
    {
        // Splits at the first colon, so a name may itself contain colons: "5:a:b" gives tick 5 and
        // the name "a:b". A missing colon, a tick that is not a number or a negative tick makes it
        // return false.
        const char* colon = std::strchr (v, ':');
        if (colon == nullptr)
            return false;
        std::string n (v, (std::size_t) (colon - v));
        rest = colon + 1;
        return parseInt (n.c_str(), tick) && tick >= 0;
    };

    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. It must be called just once per option. A lambda cannot return from runHost(),
        // hence the exit when nothing follows.
        auto value = [&] () -> const char*
        {
            if (i + 1 >= argc)
            {
                std::fprintf (stderr, "glanceway-host: %s needs a value\n", a.c_str());
                std::exit (64);
            }
            return argv[++i];
        };
        long n = 0;
        // These options alone decide for the tick-counting run, whatever their value: --flyout by
        // itself gives 90 ticks and no window, even with a display. --fast is left out because a
        // script run takes it too. The name is kept for the message that refuses such an option
        // beside --script; with several, the last one is named.
        if (a == "--ticks" || a == "--switch-scheme-at" || a == "--select-at" || a == "--flyout"
             || a == "--flyout-command" || a == "--snapshot")
        {
            batchOption = true;
            batchOptionName = a;
        }
        // In the branches that join a name test and parseInt(), value() runs only once the name
        // has matched, so no other option loses its argument. If the number is bad, the chain goes
        // on to the last else, which names the option as a bad argument and ends with 64.
        if (a == "--module")                 modulePath = value();
        else if (a == "--script")            scriptPath = value();
        else if (a == "--out")               outDir = value();
        else if (a == "--ticks" && parseInt (value(), n) && n >= 0) ticks = n;
        else if (a == "--scheme")            options.colorScheme = value();
        else if (a == "--switch-scheme-at" && parseInt (value(), n)) switchAt = n;
        else if (a == "--data")              options.persistentDataFile = value();
        else if (a == "--major" && parseInt (value(), n)) options.majorVersion = (A_long) n;
        else if (a == "--minor" && parseInt (value(), n)) options.minorVersion = (A_long) n;
        else if (a == "--plugin-id" && parseInt (value(), n)) options.pluginId = (A_long) n;
        else if (a == "--fast")              fast = true;
        else if (a == "--open-panels")       openPanels = true;
        else if (a == "--log")               printLog = true;
        else if (a == "--project")           projectPath = value();
        else if (a == "--write-demo")        demoDir = value();
        else if (a == "--select")            selections.emplace (0, value());
        else if (a == "--flyout")            printFlyout = true;
        else if (a == "--snapshot")          snapshotPath = value();
        else if (a == "--select-at" || a == "--flyout-command")
        {
            long tick = 0;
            std::string rest;
            long id = 0;
            // For --select-at the rest is any text; for --flyout-command it must be a number as
            // well, so "10:3" is command 3 before tick 10 and "10:x" is refused.
            if (! scheduled (value(), tick, rest) || (a == "--flyout-command" && ! parseInt (rest.c_str(), id)))
            {
                std::fprintf (stderr, "glanceway-host: %s takes TICK:%s\n", a.c_str(), a == "--select-at" ? "NAME" : "ID");
                return 64;
            }
            if (a == "--select-at")
                selections.emplace (tick, rest);
            else
                flyoutCommands.emplace (tick, id);
        }
        else if (a == "--fail" || a == "--missing-suite")
        {
            // The same words as the script's "fail" and "missing suite" steps.
            const std::string given = value();
            // The option's value is turned into a script step and parsed by HostScript, so both
            // places share one syntax. A value with a line break is not parsed at all, since it
            // could carry further steps; the empty script used instead has no step and is refused
            // by the size check below.
            const std::string text = (a == "--fail" ? "fail " : "missing suite ") + given;
            const auto parsed = text.find ('\n') == std::string::npos ? HostScript::parse (text) : HostScript {};
            if (! parsed.ok() || parsed.steps.size() != 1)
            {
                std::fprintf (stderr, "glanceway-host: %s \"%s\": %s\n", a.c_str(), given.c_str(),
                              parsed.ok() ? "one line only" : parsed.problems.front().message.c_str());
                return 64;
            }
            // Only kept for now: the host that takes the fault does not exist until all options
            // are read.
            faultSteps.push_back (parsed.steps.front());
        }
        else if (a == "--resize")
        {
            const char* v = value();
            // Both sizes must be above zero, which lets the later code use resizeW > 0 as the sign
            // that --resize was given.
            if (std::sscanf (v, "%ldx%ld", &resizeW, &resizeH) != 2 || resizeW <= 0 || resizeH <= 0)
            {
                std::fprintf (stderr, "glanceway-host: --resize takes WIDTHxHEIGHT\n");
                return 64;
            }
        }
        else if (a == "--help" || a == "-h") { usage(); return 0; }
        else
        {
            std::fprintf (stderr, "glanceway-host: bad argument %s\n", a.c_str());
            usage();
            return 64;
        }
    }
    // The checks that concern more than one option, or a required one, wait until the loop is
    // done, so options may come in any order. The module is needed in every mode, so --write-demo
    // without it prints the usage and writes nothing.
    if (modulePath.empty())
    {
        usage();
        return 64;
    }
    // The tick run relies on there being just these two names when it works out the other scheme
    // to switch to.
    if (options.colorScheme != "dark" && options.colorScheme != "light")
    {
        std::fprintf (stderr, "glanceway-host: unknown scheme %s (dark or light)\n", options.colorScheme.c_str());
        return 64;
    }
    if (! scriptPath.empty() && batchOption)
    {
        std::fprintf (stderr, "glanceway-host: %s is not for --script (the script says what to do)\n", batchOptionName.c_str());
        return 64;
    }
    if (! outDir.empty() && scriptPath.empty())
    {
        std::fprintf (stderr, "glanceway-host: --out is for --script\n");
        return 64;
    }
    modulePath = absolute (modulePath);

    // Interactive with a display unless a script or a tick count says otherwise.
    const bool interactive = scriptPath.empty() && ! batchOption && HostWindows::displayAvailable();
    // Set before the host is built because the panel's position depends on them: the container
    // starts at x = 400 + 12 = 412, level with the top of the host window opened later at 0, 0.
    const int hostWindowWidth = 400, hostWindowHeight = 560;
    if (interactive)
    {
        // The panel's container opens beside the host window.
        options.panelX = hostWindowWidth + 12;
        options.panelY = 0;
    }

    // The options must be complete by now, the panel position included.
    StandInHost host (options);
    std::printf ("glanceway-host: API %d.%d, plug-in id %d, %s interface\n", (int) options.majorVersion,
                 (int) options.minorVersion, (int) options.pluginId, options.colorScheme.c_str());
    // Arming comes before loadModule(), so that a fault can already strike while the module is
    // loading and calls are counted from the start. A fault that cannot be applied ends the run,
    // as it would otherwise test something else than was asked for.
    for (const auto& step : faultSteps)
    {
        std::string error;
        if (! ScriptRunner::applyFault (host, step, error))
        {
            std::fprintf (stderr, "glanceway-host: %s\n", error.c_str());
            return 64;
        }
        std::printf ("fault: %s\n", step.source.c_str());
    }

    if (! demoDir.empty())
    {
        std::string error;
        std::vector<std::string> notes;
        // Written before the project is opened, because the project opened next may be the one
        // this call creates.
        if (! DemoProject::write (demoDir, error, notes))
        {
            std::fprintf (stderr, "glanceway-host: %s\n", error.c_str());
            return 1;
        }
        std::printf ("demo project written to %s (script: %s/%s)\n", demoDir.c_str(), demoDir.c_str(), DemoProject::scriptFileName);
        for (const auto& note : notes)
            std::printf ("  %s\n", note.c_str());
        // A project named with --project wins; the demo is then written but not opened.
        if (projectPath.empty())
            projectPath = demoDir + "/" + DemoProject::projectFileName;
    }
    if (! projectPath.empty())
    {
        std::string error;
        // Fills the host's own project before the module is loaded, so the items are there from
        // the module's first call on.
        if (! ProjectFile::loadFile (projectPath, host.project(), error))
        {
            std::fprintf (stderr, "glanceway-host: project not opened: %s\n", error.c_str());
            return 1;
        }
        std::printf ("project: %s, %zu items\n", projectPath.c_str(), host.project().items().size());
        for (const auto* item : host.project().items())
            std::printf ("  #%d %-10s %s%s%s\n", (int) item->id,
                         item->type == AEGP_ItemType_FOLDER ? "folder" : item->type == AEGP_ItemType_COMP ? "comp" : "footage",
                         item->name.c_str(), describe (*item).c_str(),
                         item->missing && item->type == AEGP_ItemType_FOOTAGE ? " (file missing)" : "");
    }
    // A bad script is refused before the module is loaded: nothing is half done.
    HostScript script;
    // Without --script the script stays empty and is not used.
    if (! scriptPath.empty())
    {
        script = HostScript::parseFile (scriptPath);
        if (! script.ok())
        {
            std::fprintf (stderr, "glanceway-host: the script is refused:\n%s", script.problemText (scriptPath).c_str());
            return 64;
        }
        std::string error;
        if (outDir.empty())
        {
            // A bare file name has no parent folder, so "steps.txt" puts the snapshots into "."
            // and "a/steps.txt" into "a". That folder exists, as the script was just read from it;
            // only a folder given with --out has to be created.
            const auto folder = HostFiles::pathOf (scriptPath).parent_path();
            outDir = folder.empty() ? "." : HostFiles::textOf (folder);
        }
        else if (! HostFiles::makeDirectory (outDir, error))
        {
            std::fprintf (stderr, "glanceway-host: %s\n", error.c_str());
            return 1;
        }
        std::printf ("script: %s, %zu steps, snapshots into %s\n", scriptPath.c_str(), script.steps.size(), outDir.c_str());
    }
    if (! options.persistentDataFile.empty())
    {
        const auto& l = host.persistentDataLoad();
        // Three outcomes are told apart, since a file that does not exist yet is normal on a first
        // run while one that could not be read is not. The joined message is a temporary that
        // lives until the printf is over; keeping its c_str() in a variable would leave a dangling
        // pointer.
        std::printf ("persistent data: %s: %s\n", options.persistentDataFile.c_str(),
                     l.status == PersistentData::LoadOutcome::Status::loaded ? "read"
                     : l.status == PersistentData::LoadOutcome::Status::noFile ? "no file yet (first run)"
                     : ("NOT READ, will be left untouched: " + l.message).c_str());
    }

    std::printf ("module: %s\n", modulePath.c_str());
#ifdef _WIN32
    std::printf ("display: %s\n", HostWindows::displayScaling().c_str());
#endif
    const A_Err loadError = host.loadModule (modulePath);
    // Fetched before the error is looked at: a failed load uses its stage and message, and the
    // registration is printed whenever the resource was found, even if a later stage failed.
    const auto& report = host.loadReport();
    if (report.haveResource)
        std::printf ("registration: name \"%s\", category \"%s\", kind \"%s\", version %s, entry point \"%s\"\n",
                     report.resource.name.c_str(), report.resource.category.c_str(), report.resource.kind.c_str(),
                     report.resource.versionText().c_str(), report.resource.entryPoint.c_str());
    if (loadError != A_Err_NONE)
    {
        // A failed load ends here with 1. The faults are printed because an armed one may be the
        // cause, and the call log, if asked for, shows how far the module got.
        std::printf ("load: FAILED (%s), error %d: %s\n", LoadReport::stageName (report.stage), (int) loadError,
                     report.message.c_str());
        if (! host.faults().empty())
            std::printf ("faults:\n%s", host.faults().text().c_str());
        if (printLog)
            std::printf ("\ncall log:\n%s", host.callLog().text().c_str());
        return 1;
    }
    std::printf ("load: %s returned 0, global refcon %p\n", report.resource.entryPoint.c_str(), (void*) host.globalRefcon());

    std::printf ("hooks registered, in order:\n");
    int n = 0;
    for (const auto& h : host.hooks().all())
        std::printf ("  %d. %s, refcon %p\n", ++n, h.describe().c_str(), h.refcon);

    // A list of its own, used again by --open-panels below, so the entries chosen there are the
    // ones printed here.
    const auto windowMenu = host.showMenu (AEGP_Menu_WINDOW);
    std::printf ("Window menu:\n");
    for (const auto& e : windowMenu)
    {
        const auto st = host.menus().state (e.command);
        std::printf ("  %-22s command %d%s%s%s\n", e.name.c_str(), (int) e.command, e.fromModule ? ", from the module" : "",
                     st.enabled ? "" : ", disabled", st.checked ? ", checked" : "");
    }

    if (openPanels)
    {
        // Takes only the entries the module added; the host's own are left alone. The outcome
        // separates an entry no hook handled from one whose hook returned an error.
        for (const auto& e : windowMenu)
            if (e.fromModule)
            {
                const auto outcome = host.chooseMenuEntry (AEGP_Menu_WINDOW, e.name);
                std::printf ("chose Window > %s: %s, hook result %d\n", e.name.c_str(),
                             outcome.handled ? "handled" : "not handled", (int) outcome.error);
            }
        // A toggle request only lands in WorkspacePanels::pendingToggles and waits for the host's
        // loop, which is not running yet. The requests are served here so that the listing and
        // resizing below find the panels open.
        host.servePendingPanelActions();
        for (auto* p : host.panels().all())
            if (p->open)
            {
                std::printf ("panel \"%s\" open, title \"%s\", container %p\n", p->matchName.c_str(), p->title.c_str(),
                             (void*) p->container);
                // Reached only for panels opened through --open-panels; --resize without that
                // option changes nothing.
                if (resizeW > 0)
                    std::printf ("  resized to %ldx%ld: %s\n", resizeW, resizeH,
                                 host.resizePanel (p->matchName, (int) resizeW, (int) resizeH) ? "sent WM_SIZING" : "no container");
            }
    }

    // Asks anew on each call, since panels can open and close between ticks, and returns names
    // rather than Panel pointers, so callers hold nothing that belongs to the host.
    auto openPanelNames = [&]
    {
        std::vector<std::string> names;
        for (auto* p : host.panels().all())
            if (p->open)
                names.push_back (p->matchName);
        return names;
    };
    // An unknown name is reported but does not stop the run; the null item is still handed to
    // select().
    auto selectNamed = [&] (const std::string& name, long tick)
    {
        auto* item = host.project().itemNamed (name);
        if (item == nullptr)
            std::printf ("tick %ld: no project item \"%s\" to select\n", tick, name.c_str());
        else
            std::printf ("tick %ld: selected \"%s\"\n", tick, name.c_str());
        host.project().select (item);
    };

    // Kept instead of returning at once, so that the module is still unloaded and the reports are
    // printed after a failure.
    int scriptStatus = 0;   // 3: a step of the script failed; 1: the host window could not open
    // In these two modes only tick 0 can hold entries, those of --select: --select-at is a tick
    // option and rules both modes out. The tick run makes its selections in beforeTick instead.
    if (interactive || ! scriptPath.empty())
        for (auto [it, end] = selections.equal_range (0); it != end; ++it)
            selectNamed (it->second, 0);

    if (interactive)
    {
        // Lives in this block only, so the window is gone before the module is unloaded. run()
        // returns once the window has been closed.
        HostWindow window (host);
        std::string error;
        if (! window.open (0, 0, hostWindowWidth, hostWindowHeight, error))
        {
            std::fprintf (stderr, "glanceway-host: %s\n", error.c_str());
            scriptStatus = 1;
        }
        else
        {
            std::printf ("host window open: select items there, W for the Window menu, F for the panel's flyout;\n"
                         "close it (or press Q in it) to unload the module\n");
            window.run();
            std::printf ("host window closed after %d idle ticks\n", host.ticksRun());
        }
    }
    else if (! scriptPath.empty())
    {
        ScriptRunner::Options runOptions;
        runOptions.outputDirectory = outDir;
        runOptions.fastTicks = fast;
        runOptions.scriptName = scriptPath;
        ScriptRunner runner (host, runOptions, std::cout);
        const auto outcome = runner.run (script);
        // The runner writes through std::cout and the rest of this function through printf; the
        // flush keeps the runner's lines ahead of the summary.
        std::cout.flush();
        if (outcome.ok)
            std::printf ("script: all %d steps done\n", outcome.stepsRun);
        else
        {
            std::printf ("script: FAILED at line %d\n", outcome.failedLine);
            std::fprintf (stderr, "glanceway-host: %s\n", outcome.message.c_str());
            scriptStatus = 3;
        }
        // Printed after a failed script too, so the pictures taken up to that step can be found.
        std::printf ("snapshots written (%zu):\n", outcome.snapshots.size());
        for (const auto& f : outcome.snapshots)
            std::printf ("  %s\n", f.c_str());
    }
    else
    {
        // The host counts colour reads from its start, so each figure below is a difference. With
        // 4 background reads before the ticks, 10 at the switch and 16 at the end, the report says
        // 4 at start, 6 before the switch and 6 after it.
        const int bgBefore = host.colors().backgroundReads, idsBefore = host.colors().colorReads;
        int bgAtSwitch = 0, idsAtSwitch = 0;
        const std::string otherScheme = options.colorScheme == "dark" ? "light" : "dark";
        // Runs ahead of each tick, in a fixed order: selections, flyout commands, then the colour
        // switch, so a command due on the switch tick still meets the old scheme.
        auto beforeTick = [&] (int tick)
        {
            for (auto [it, end] = selections.equal_range (tick); it != end; ++it)
                selectNamed (it->second, tick);
            // The open panels are asked for again for each command, so a panel that one command
            // closed is not sent the next.
            for (auto [it, end] = flyoutCommands.equal_range (tick); it != end; ++it)
                for (const auto& name : openPanelNames())
                    std::printf ("tick %d: flyout command %ld to \"%s\": %d\n", tick, it->second, name.c_str(),
                                 (int) host.panelFlyoutCommand (name, (AEGP_FlyoutMenuCmdID) it->second));
            // The counters are taken before the scheme changes; reads that the change itself sets
            // off then count as after the switch.
            if (tick == switchAt)
            {
                bgAtSwitch = host.colors().backgroundReads;
                idsAtSwitch = host.colors().colorReads;
                host.setColorScheme (otherScheme);
            }
        };
        // Fast mode runs the ticks singly, because the work of beforeTick has to come between
        // them. In real time the host does the pacing and gets the same function as a callback.
        if (fast)
            for (long t = 0; t < ticks; ++t)
            {
                beforeTick ((int) t);
                host.runIdleTicks (1);
            }
        else
            host.runRealTime ((int) ticks, beforeTick);

        std::printf ("ran %ld idle ticks%s", ticks, fast ? " (fast)" : " (real time)");
        // Ticks run from 0 to ticks - 1, so with 90 ticks a switch set for 90 is never reached;
        // the report then takes the plain form, without the switch.
        if (switchAt >= 0 && switchAt < ticks)
            std::printf (", colour scheme switched to %s before tick %ld", otherScheme.c_str(), switchAt);
        std::printf ("\n");
        std::printf ("colours read at start: background %d times, colour ids %d times\n", bgBefore, idsBefore);
        if (switchAt >= 0 && switchAt < ticks)
            std::printf ("colours read before the switch: background %d, ids %d; after it: background %d, ids %d\n",
                         bgAtSwitch - bgBefore, idsAtSwitch - idsBefore, host.colors().backgroundReads - bgAtSwitch,
                         host.colors().colorReads - idsAtSwitch);
        else
            std::printf ("colours read while idle: background %d times, colour ids %d times\n",
                         host.colors().backgroundReads - bgBefore, host.colors().colorReads - idsBefore);

        if (printFlyout)
            for (const auto& name : openPanelNames())
            {
                const auto menu = host.panelFlyout (name);
                std::printf ("flyout of \"%s\" (result %d, %d entries):\n%s", name.c_str(), (int) menu.error, (int) menu.reportedCount,
                             MenuListing::fromFlyout (menu).text().c_str());
            }
        if (! snapshotPath.empty())
        {
            std::string error;
            const auto names = openPanelNames();
            // Having no open panel, or failing to write the picture, is only reported; the exit
            // code does not change.
            if (names.empty())
                std::printf ("snapshot: no open panel\n");
            else if (host.snapshotPanel (names.front(), snapshotPath, error))
                std::printf ("snapshot of \"%s\" written to %s\n", names.front().c_str(), snapshotPath.c_str());
            else
                std::printf ("snapshot: %s\n", error.c_str());
        }
    }

    // All three modes end here. The settings, faults and balance are read after the unload, so
    // they include what the module did in its death hook.
    const A_Err deathError = host.unload();
    std::printf ("unload: death hook returned %d, module closed\n", (int) deathError);

    std::printf ("settings stored (persistent data):\n");
    if (host.persistentData().sections().empty())
        std::printf ("  none\n");
    for (const auto& [section, keys] : host.persistentData().sections())
        for (const auto& [key, value] : keys)
            std::printf ("  [%s] %s = \"%s\"\n", section.c_str(), key.c_str(), printable (value).c_str());
    // The outcome of writing the file is known only after the unload; an empty problem text means
    // it was written.
    if (! options.persistentDataFile.empty())
        std::printf ("persistent data file: %s\n", host.persistentDataSaveProblem().empty()
                                                     ? ("written to " + options.persistentDataFile).c_str()
                                                     : ("NOT written: " + host.persistentDataSaveProblem()).c_str());

    if (! host.faults().empty())
        std::printf ("faults:\n%s", host.faults().text().c_str());
    // Taken last, when the module has had its chance to give back what it held; anything but a
    // clean balance turns an otherwise good run into exit code 2.
    const auto balance = host.balance();
    std::printf ("%s", balance.text().c_str());
    if (printLog)
        std::printf ("\ncall log:\n%s", host.callLog().text().c_str());
    // A failed script or window outranks the balance, so 3 or 1 is returned even if the unload
    // found trouble as well.
    if (scriptStatus != 0)
        return scriptStatus;
    return balance.ok() && deathError == A_Err_NONE ? 0 : 2;
}

#ifdef _WIN32
// Windows gives main its arguments in the ANSI code page, which cannot hold every file name; the
// wide ones are taken and passed on as UTF-8, as the host keeps all its texts (-municode).
int wmain (int argc, wchar_t** wideArgv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
    {
        // A lone surrogate becomes U+FFFD rather than ending the program.
        const int bytes = WideCharToMultiByte (CP_UTF8, 0, wideArgv[i], -1, nullptr, 0, nullptr, nullptr);
        // The length -1 makes Windows count the closing zero as well: L"ab" needs 3 bytes. A
        // failed conversion gives 0, and the minimum of 1 then leaves a single zero byte, which
        // ends up as an empty argument.
        std::string utf8 ((std::size_t) std::max (bytes, 1), '\0');
        WideCharToMultiByte (CP_UTF8, 0, wideArgv[i], -1, utf8.data(), bytes, nullptr, nullptr);
        // Cuts off the closing zero counted above, so the 3 bytes for "ab" become a string of
        // length 2.
        utf8.resize (std::strlen (utf8.c_str()));
        arguments.push_back (utf8);
    }

    // Filled only after the arguments are complete: another push_back could move the strings and
    // leave earlier pointers dangling. The arguments vector has to outlive runHost(), which reads
    // through these pointers.
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    // Keeps the C rule that argv[argc] is null; argc itself does not count this entry.
    argv.push_back (nullptr);
    return runHost (argc, argv.data());
}
#else
int main (int argc, char** argv)
{
    // Outside Windows the arguments are passed on byte for byte, without conversion.
    return runHost (argc, argv);
}
#endif

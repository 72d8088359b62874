// The module's unload while its update check is still looking up the service's name: the real
// module in the stand-in host (glanceway-host), with the system's name lookup held for 15 s for
// that name by a preloaded shim. The unload must return within its 2 s, end no thread by force,
// and the host must exit normally although the lookup is still held.
#include "QKStringTable.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace
{
    using Clock = std::chrono::steady_clock;

    struct Line
    {
        long long atMs;
        std::string text;
    };

    struct Run
    {
        std::vector<Line> lines;   // standard output and error, as they came
        int status = -1;           // wait status; -1 when it had to be killed
        long long exitedAtMs = -1;

        long long firstLineStarting (const std::string& prefix) const
        {
            for (const auto& l : lines)
                if (l.text.rfind (prefix, 0) == 0)
                    return l.atMs;
            return -1;
        }

        std::string text() const
        {
            std::string all;
            for (const auto& l : lines)
                all += std::to_string (l.atMs) + " ms: " + l.text + "\n";
            return all;
        }
    };

    /** Runs the program with extra environment entries, its output lines timed from the start. */
    Run runTimed (std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment, int timeoutMs)
    {
        std::vector<char*> argv;
        for (auto& a : arguments)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            const auto name = entry.substr (0, entry.find ('='));
            bool replaced = false;
            for (auto& extra : extraEnvironment)
                replaced = replaced || extra.substr (0, extra.find ('=')) == name;
            // No proxy: the lookup must be the service's own name.
            for (const char* proxy : { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy" })
                replaced = replaced || name == proxy;
            if (! replaced)
                environment.push_back (entry);
        }
        environment.insert (environment.end(), extraEnvironment.begin(), extraEnvironment.end());

        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        Run run;
        int pipeEnds[2];

        if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
            return run;

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init (&actions);
        ::posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], 1);
        ::posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], 2);

        const auto start = Clock::now();
        auto elapsed = [start] { return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count(); };

        pid_t pid = 0;
        const bool started = ::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        ::posix_spawn_file_actions_destroy (&actions);
        ::close (pipeEnds[1]);

        if (! started)
        {
            ::close (pipeEnds[0]);
            return run;
        }

        std::string partial;
        bool open = true;

        while (open && elapsed() < timeoutMs)
        {
            pollfd p { pipeEnds[0], POLLIN, 0 };

            if (::poll (&p, 1, 50) <= 0)
                continue;

            char buffer[4096];
            const auto n = ::read (pipeEnds[0], buffer, sizeof (buffer));

            if (n <= 0)
            {
                open = false;
                break;
            }

            partial.append (buffer, (size_t) n);

            for (size_t end; (end = partial.find ('\n')) != std::string::npos; partial.erase (0, end + 1))
                run.lines.push_back ({ elapsed(), partial.substr (0, end) });
        }

        ::close (pipeEnds[0]);

        while (elapsed() < timeoutMs)
        {
            int status = 0;

            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                run.status = status;
                run.exitedAtMs = elapsed();
                return run;
            }

            ::usleep (10000);
        }

        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        return run;
    }

    std::string serviceHostName()
    {
        return juce::URL (QKStringTable::get (QKStringTable::serviceBaseAddress)).getDomain().toStdString();
    }

    std::string sanitizerOptions()
    {
        // The shim is preloaded ahead of the sanitiser's runtime, which it would otherwise refuse.
        const char* given = ::getenv ("ASAN_OPTIONS");
        return std::string ("ASAN_OPTIONS=") + (given != nullptr ? std::string (given) + ":" : std::string()) + "verify_asan_link_order=0";
    }
}

TEST (UnloadDuringLookup, TheUnloadReturnsWithinTwoSecondsAndTheHostExitsNormally)
{
    const auto name = serviceHostName();
    ASSERT_FALSE (name.empty());

    // Two seconds of idle ticks with the panel open, whose first panel starts the check; then
    // the host unloads the module, with the lookup held for 15 s from its start.
    const auto run = runTimed ({ GLANCEWAY_HOST_PROGRAM, "--module", GLANCEWAY_MODULE_PATH, "--open-panels", "--ticks", "60" },
                               { std::string ("LD_PRELOAD=") + GLANCEWAY_LOOKUP_SHIM, "GLANCEWAY_HELD_NAME=" + name,
                                 "GLANCEWAY_HELD_MS=15000", sanitizerOptions() },
                               40000);
    SCOPED_TRACE (run.text());

    const auto held = run.firstLineStarting ("lookup-shim: holding " + name);
    const auto unloadStart = run.firstLineStarting ("ran 60 idle ticks");
    const auto unloadEnd = run.firstLineStarting ("unload: death hook returned 0");
    const auto released = run.firstLineStarting ("lookup-shim: released");

    // The check was looking the name up when the unload began, and still was when it ended.
    ASSERT_GE (held, 0);
    ASSERT_GE (unloadStart, held);
    ASSERT_GE (unloadEnd, 0);
    EXPECT_TRUE (released < 0 || released > unloadEnd);

    EXPECT_LT (unloadEnd - unloadStart, 2000);
    EXPECT_LT (run.firstLineStarting ("!! killing thread by force"), 0);   // JUCE's word when it does

    // A normal exit (a thread ended by force takes the process down with SIGABRT), soon after
    // the unload: the process does not wait for the held lookup either.
    ASSERT_TRUE (WIFEXITED (run.status)) << "wait status " << run.status;
    EXPECT_EQ (WEXITSTATUS (run.status), 0);
    EXPECT_LT (run.exitedAtMs - unloadEnd, 3000);
    EXPECT_LT (run.exitedAtMs, held + 15000);
}

// Starting the browser on Linux. JUCE's own launch forks the host process and runs a shell
// command line there; when that command cannot be started (an address longer than the system's
// argument limit) the forked copy of the host returns into the module and hangs in its static
// destructors. posix_spawn runs nothing of the module in the new process: it either starts the
// opener or reports why not, and leaves no process behind in that case.
#include "QKBrowserLauncher.h"

#if JUCE_LINUX

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

extern char** environ;

namespace
{
    /** Openers that were started and not yet waited for: each is reaped by a later launch once
        it has ended, so that none stays behind as a zombie for long. */
    std::vector<pid_t>& startedOpeners()
    {
        static std::vector<pid_t> pids;
        return pids;
    }

    void reapEndedOpeners()
    {
        auto& pids = startedOpeners();

        // 0: still running. Anything else (ended, or reaped by the host already) frees the entry.
        pids.erase (std::remove_if (pids.begin(), pids.end(),
                                    [] (pid_t pid) { return ::waitpid (pid, nullptr, WNOHANG) != 0; }),
                    pids.end());
    }

    /** The child gets a session of its own (it must not end with the host's terminal) and no
        signal blocked, whatever the host's thread had. */
    struct SpawnAttributes
    {
        SpawnAttributes()
        {
            ::posix_spawnattr_init (&attributes);
            sigset_t none;
            sigemptyset (&none);
            ::posix_spawnattr_setsigmask (&attributes, &none);
            ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
        }

        ~SpawnAttributes() { ::posix_spawnattr_destroy (&attributes); }

        posix_spawnattr_t attributes;
    };
}

bool QKBrowserLauncher::launch (const juce::String& safeAddress)
{
    reapEndedOpeners();

    SpawnAttributes spawn;
    std::string address (safeAddress.toRawUTF8());

    // The desktop's opener first, then the browsers JUCE would try, each looked up on PATH.
    for (const char* opener : { "xdg-open", "x-www-browser", "firefox", "mozilla", "google-chrome",
                                "chromium-browser", "opera", "konqueror" })
    {
        std::string program (opener);
        char* arguments[] = { program.data(), address.data(), nullptr };
        pid_t pid = 0;

        if (::posix_spawnp (&pid, opener, nullptr, &spawn.attributes, arguments, environ) == 0)
        {
            startedOpeners().push_back (pid);
            return true;
        }
    }

    return false;
}

#endif

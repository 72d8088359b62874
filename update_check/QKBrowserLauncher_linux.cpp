// Starting the browser on Linux. JUCE's own launch forks the host process and runs a shell
// command line there; when that command cannot be started (an address longer than the system's
// argument limit) the forked copy of the host returns into the module and hangs in its static
// destructors. posix_spawn runs nothing of the module in the new process: it either starts the
// opener or reports why not, and leaves no process behind in that case.
#include "QKBrowserLauncher.h"

#if JUCE_LINUX

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
    int openProcessDescriptor (pid_t pid)
    {
       #ifdef SYS_pidfd_open
        return (int) ::syscall (SYS_pidfd_open, pid, 0);   // close-on-exec already
       #else
        return -1;
       #endif
    }

    /** Reaps the openers that were started, each as soon as it ends, so that none stays behind as
        a zombie child of the host. A thread of its own waits while any opener runs and ends when
        none is left; the interface thread never waits. It waits for its own openers only, through
        a process descriptor of each (pidfd), which names that one process even if the host has
        reaped it and its number has been reused: another child's exit status is never taken.
        Where the system has no process descriptors, the thread looks every 100 ms instead. */
    class OpenerReaper
    {
    public:
        // At unload the thread stops at once: an opener still running then (a browser started
        // directly) is left to the host, since waiting for it would hold up the unload.
        ~OpenerReaper()
        {
            {
                const std::lock_guard<std::mutex> g (lock);
                stopping = true;
            }
            wake();

            if (waiter.joinable())
                waiter.join();

            for (const auto& opener : openers)
                if (opener.descriptor >= 0)
                    ::close (opener.descriptor);

            if (wakeDescriptor >= 0)
                ::close (wakeDescriptor);
        }

        void add (pid_t pid)
        {
            const std::lock_guard<std::mutex> g (lock);
            openers.push_back ({ pid, openProcessDescriptor (pid) });

            if (running)
            {
                wake();
                return;
            }

            if (waiter.joinable())
                waiter.join();   // it has ended, or is about to: it cleared `running` under the lock

            if (wakeDescriptor < 0)
                wakeDescriptor = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

            running = true;
            waiter = std::thread ([this] { waitForOpeners(); });
        }

    private:
        struct Opener { pid_t pid; int descriptor; };

        void wake()
        {
            if (wakeDescriptor >= 0)
            {
                const eventfd_t one = 1;
                [[maybe_unused]] const auto written = ::write (wakeDescriptor, &one, sizeof (one));
            }
        }

        /** True when the opener has ended and was reaped now, or was reaped by someone else. */
        static bool reap (const Opener& opener)
        {
            if (opener.descriptor >= 0)
            {
                siginfo_t info {};

                if (::waitid (P_PIDFD, (id_t) opener.descriptor, &info, WEXITED | WNOHANG) == 0)
                    return info.si_pid != 0;

                if (errno != EINVAL)   // EINVAL: a system that polls process descriptors but cannot wait on them
                    return true;
            }

            return ::waitpid (opener.pid, nullptr, WNOHANG) != 0;
        }

        void waitForOpeners()
        {
            std::vector<pollfd> descriptors;

            for (;;)
            {
                bool anyWithoutDescriptor = false;
                descriptors.clear();
                {
                    const std::lock_guard<std::mutex> g (lock);

                    openers.erase (std::remove_if (openers.begin(), openers.end(), [] (const Opener& o)
                    {
                        if (! reap (o))
                            return false;
                        if (o.descriptor >= 0)
                            ::close (o.descriptor);
                        return true;
                    }), openers.end());

                    if (openers.empty() || stopping)
                    {
                        running = false;
                        return;
                    }

                    for (const auto& o : openers)
                    {
                        if (o.descriptor >= 0)
                            descriptors.push_back ({ o.descriptor, POLLIN, 0 });
                        else
                            anyWithoutDescriptor = true;
                    }

                    descriptors.push_back ({ wakeDescriptor, POLLIN, 0 });
                }

                ::poll (descriptors.data(), (nfds_t) descriptors.size(), anyWithoutDescriptor || wakeDescriptor < 0 ? 100 : -1);

                eventfd_t ignored = 0;
                if (wakeDescriptor >= 0)
                    [[maybe_unused]] const auto read = ::read (wakeDescriptor, &ignored, sizeof (ignored));
            }
        }

        std::mutex lock;
        std::vector<Opener> openers;
        std::thread waiter;
        bool running = false, stopping = false;
        int wakeDescriptor = -1;
    };

    OpenerReaper& openerReaper()
    {
        static OpenerReaper reaper;
        return reaper;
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
            openerReaper().add (pid);
            return true;
        }
    }

    return false;
}

#endif

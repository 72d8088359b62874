// The real launch of the browser on Linux, against a stand-in opener on PATH: the address reaches
// the opener as one argument, an opener that ends is reaped at once (no zombie is left, and no
// other child's exit status is taken), and a launch that fails returns at once and leaves no
// process.
#include "BrowserLauncherInspector.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using updatetest::countThreads;
using updatetest::msSince;
using updatetest::threadsSettleAt;
using updatetest::waitUntil;

namespace
{
    struct Child { int pid; char state; };   // state 'Z': ended, not reaped yet

    /** Processes whose parent is this one. */
    std::vector<Child> childProcesses()
    {
        std::vector<Child> children;

        if (auto* dir = ::opendir ("/proc"))
        {
            while (auto* entry = ::readdir (dir))
            {
                if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                    continue;

                // A process may end and vanish while it is read.
                std::string text;
                try
                {
                    std::ifstream stat (std::string ("/proc/") + entry->d_name + "/stat");
                    text.assign (std::istreambuf_iterator<char> (stat), std::istreambuf_iterator<char>());
                }
                catch (const std::exception&)
                {
                    continue;
                }

                const auto afterName = text.rfind (')');

                if (afterName == std::string::npos)
                    continue;

                std::istringstream fields (text.substr (afterName + 1));
                char state = 0;
                int parent = 0;
                fields >> state >> parent;

                if (parent == (int) ::getpid())
                    children.push_back ({ std::atoi (entry->d_name), state });
            }

            ::closedir (dir);
        }

        return children;
    }

    struct BrowserLaunchProcess : ::testing::Test
    {
        void SetUp() override
        {
            QKBrowserLauncherInspector::setLaunchHook ({});
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (bin.createDirectory());

            if (auto* path = std::getenv ("PATH"))
                savedPath = path;

            // Nothing but the stand-in opener can be found, so no real browser is ever started.
            ::setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
            ASSERT_TRUE (childProcesses().empty());
            threadsAtStart = countThreads();
        }

        void TearDown() override
        {
            // The next test starts without this one's openers, nor the thread that waits for them.
            release.create();
            EXPECT_TRUE (waitUntil ([] { return childProcesses().empty(); }, 5000));
            EXPECT_TRUE (threadsSettleAt (threadsAtStart, 5000));
            ::setenv ("PATH", savedPath.c_str(), 1);
            ::unsetenv ("GLANCEWAY_TEST_BULK");
            folder.deleteRecursively();
        }

        /** An opener that writes its number of arguments and its first one. */
        void installOpener (const char* name)
        {
            // The script writes to a ".part" file and renames it, so a test that sees the output
            // file finds it complete. mv needs its full path because PATH holds nothing but the
            // bin folder. The last arguments ask for plain line feeds and no byte-order mark, so
            // that "#!/bin/sh" is recognised.
            const auto script = bin.getChildFile (name);
            ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > \""
                                                 + output.getFullPathName() + ".part\" && /bin/mv \""
                                                 + output.getFullPathName() + ".part\" \"" + output.getFullPathName() + "\"\n",
                                                 false, false, "\n"));
            ASSERT_TRUE (script.setExecutePermission (true));
        }

        /** An opener that keeps running until the test creates `release`. */
        void installWaitingOpener (const char* name)
        {
            const auto script = bin.getChildFile (name);
            ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nwhile [ ! -e \"" + release.getFullPathName()
                                                 + "\" ]; do /bin/sleep 0.05; done\n", false, false, "\n"));
            ASSERT_TRUE (script.setExecutePermission (true));
        }

        static char stateOf (int pid)
        {
            for (const auto& c : childProcesses())
                if (c.pid == pid)
                    return c.state;
            return 0;
        }

        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getNonexistentChildFile ("glanceway-launch", {}) };
        juce::File bin { folder.getChildFile ("bin") };
        juce::File output { folder.getChildFile ("opened.txt") };
        juce::File release { folder.getChildFile ("release") };
        std::string savedPath;
        int threadsAtStart = 0;
    };
}

TEST_F (BrowserLaunchProcess, TheOpenerGetsTheAddressAsItsOnlyArgument)
{
    installOpener ("xdg-open");
    const juce::String address ("https://updates.glanceway.example/d/1.2.0?a=1&b=(2);c=*#part");

    ASSERT_TRUE (QKBrowserLauncher::openInDefaultBrowser (address));
    ASSERT_TRUE (waitUntil ([&] { return output.existsAsFile(); }, 10000));
    EXPECT_EQ (output.loadFileAsString(), "1\n" + address + "\n");

    // The opener is reaped as soon as it has ended: no zombie stays behind, with no further launch.
    EXPECT_TRUE (waitUntil ([] { return childProcesses().empty(); }, 5000));

    // A later launch that fails leaves no process behind either.
    ASSERT_TRUE (bin.getChildFile ("xdg-open").deleteFile());
    EXPECT_FALSE (QKBrowserLauncher::openInDefaultBrowser (address));
    EXPECT_TRUE (childProcesses().empty());
}

TEST_F (BrowserLaunchProcess, AnOpenerThatKeepsRunningIsNotWaitedForAndIsReapedWhenItEnds)
{
    installWaitingOpener ("xdg-open");

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE (QKBrowserLauncher::openInDefaultBrowser ("https://updates.glanceway.example/d"));
    EXPECT_LT (msSince (start), 1000);

    juce::Thread::sleep (300);
    const auto children = childProcesses();
    ASSERT_EQ (children.size(), 1u);
    EXPECT_NE (children.front().state, 'Z');

    // Two at once: both are waited for.
    ASSERT_TRUE (QKBrowserLauncher::openInDefaultBrowser ("https://updates.glanceway.example/e"));
    ASSERT_TRUE (waitUntil ([] { return childProcesses().size() == 2; }, 5000));

    ASSERT_TRUE (release.create());
    EXPECT_TRUE (waitUntil ([] { return childProcesses().empty(); }, 5000));
}

TEST_F (BrowserLaunchProcess, ReapingTheOpenerLeavesTheHostsOwnChildrenAlone)
{
    installOpener ("xdg-open");

    // A child of the host's own that has ended and that the host has not waited for yet.
    pid_t own = 0;
    char shell[] = "/bin/sh", option[] = "-c", command[] = "exit 7";
    char* arguments[] = { shell, option, command, nullptr };
    ASSERT_EQ (::posix_spawn (&own, "/bin/sh", nullptr, nullptr, arguments, environ), 0);
    ASSERT_TRUE (waitUntil ([own] { return stateOf (own) == 'Z'; }, 5000));

    ASSERT_TRUE (QKBrowserLauncher::openInDefaultBrowser ("https://updates.glanceway.example/d"));
    ASSERT_TRUE (waitUntil ([&] { return output.existsAsFile(); }, 10000));
    ASSERT_TRUE (waitUntil ([] { return childProcesses().size() == 1; }, 5000));

    // The opener is gone; the host's child is still there for the host, with its exit status.
    EXPECT_EQ (stateOf (own), 'Z');
    int status = 0;
    ASSERT_EQ (::waitpid (own, &status, 0), own);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 7);
}

TEST_F (BrowserLaunchProcess, AFailedLaunchReturnsAtOnceAndLeavesNoProcess)
{
    struct Case { const char* name; bool withOpener; size_t environmentBytes; size_t addressBytes; };
    // 256 << 10 is 262144 bytes in one variable, more than the 128 KiB Linux allows for a single
    // string with 4 KiB pages, so starting a program fails although the opener exists. 4097 is one
    // character more than the longest address accepted.
    const Case cases[] {
        { "no opener can be found",                      false, 0,        40 },
        { "the environment is too large for any program", true,  256 << 10, 40 },
        { "an address of 900 KB",                         true,  0,        900 << 10 },
        { "an address just over 4 KB",                    true,  0,        4097 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears away the opener of the case before, so that each case has exactly what it asks
        // for.
        bin.deleteRecursively();
        ASSERT_TRUE (bin.createDirectory());

        if (c.withOpener)
            installOpener ("xdg-open");

        if (c.environmentBytes > 0)
            ::setenv ("GLANCEWAY_TEST_BULK", std::string (c.environmentBytes, 'e').c_str(), 1);

        const auto prefix = juce::String ("https://updates.glanceway.example/");
        // addressBytes is the whole length: the prefix has 34 characters, so 40 leaves room for
        // six letters.
        const auto address = prefix + juce::String::repeatedString ("a", (int) (c.addressBytes - (size_t) prefix.length()));

        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE (QKBrowserLauncher::openInDefaultBrowser (address));
        EXPECT_LT (msSince (start), 1000);

        // An opener started in spite of the false result gets time to write its file. The list
        // must then be fully empty, which rules out ended but unreaped children too.
        juce::Thread::sleep (300);
        EXPECT_TRUE (childProcesses().empty());
        EXPECT_FALSE (output.exists());

        ::unsetenv ("GLANCEWAY_TEST_BULK");
    }
}

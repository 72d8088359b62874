// The real launch of the browser on Linux, against a stand-in opener on PATH: the address reaches
// the opener as one argument, and a launch that fails returns at once and leaves no process.
#include "BrowserLauncherInspector.h"
#include "UpdateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using updatetest::msSince;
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
                // Process folders in /proc are named by their number; entries that do not start
                // with a digit are something else.
                if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                    continue;

                std::ifstream stat (std::string ("/proc/") + entry->d_name + "/stat");
                std::string text ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
                // The program name stands in parentheses and may itself hold spaces or brackets,
                // so the fields are counted from the last one. From "42 (a) b) S 7" the rest is "
                // S 7": state S, parent 7. A process that ended since the folder was listed gives
                // no text, finds no bracket and is skipped.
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
            // An empty hook brings back the real launch, which is what these tests are about.
            QKBrowserLauncherInspector::setLaunchHook ({});
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (bin.createDirectory());

            if (auto* path = std::getenv ("PATH"))
                savedPath = path;

            // Nothing but the stand-in opener can be found, so no real browser is ever started.
            ::setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
            // The tests later expect an empty list, so a child that was there before would be
            // taken for one left by the launch.
            ASSERT_TRUE (childProcesses().empty());
        }

        // Also runs after a failed ASSERT, so the changed PATH and the bulk variable do not reach
        // the next test.
        void TearDown() override
        {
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

        // The order of these members counts: bin and output are built from folder, so folder has
        // to be initialised first.
        juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getNonexistentChildFile ("glanceway-launch", {}) };
        juce::File bin { folder.getChildFile ("bin") };
        juce::File output { folder.getChildFile ("opened.txt") };
        std::string savedPath;
    };
}

TEST_F (BrowserLaunchProcess, TheOpenerGetsTheAddressAsItsOnlyArgument)
{
    installOpener ("xdg-open");
    // Unquoted in a shell, the "&", ";", brackets and "#" would split or cut this address. The "1"
    // expected below is the opener's argument count.
    const juce::String address ("https://updates.glanceway.example/d/1.2.0?a=1&b=(2);c=*#part");

    ASSERT_TRUE (QKBrowserLauncher::openInDefaultBrowser (address));
    ASSERT_TRUE (waitUntil ([&] { return output.existsAsFile(); }, 10000));
    EXPECT_EQ (output.loadFileAsString(), "1\n" + address + "\n");

    // Once the opener has ended, the next launch, even one that fails, leaves no process behind.
    ASSERT_TRUE (waitUntil ([]
    {
        const auto children = childProcesses();
        // all_of is true for an empty list as well, so it makes no difference whether the ended
        // opener has been reaped already.
        return std::all_of (children.begin(), children.end(), [] (const Child& c) { return c.state == 'Z'; });
    }, 5000));
    ASSERT_TRUE (bin.getChildFile ("xdg-open").deleteFile());
    EXPECT_FALSE (QKBrowserLauncher::openInDefaultBrowser (address));
    EXPECT_TRUE (childProcesses().empty());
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

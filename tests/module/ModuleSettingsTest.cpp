// The settings document in the host's persistent data, across runs of the host.
#include "ModuleTestSupport.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace moduletest;

namespace
{
    // Names a file after the process and the running test, so that neither parallel runs nor other
    // tests share it. It does not create the file; the destructor removes whatever the host left
    // there.
    struct TempFile
    {
        std::string path = "/tmp/glanceway-prefs-" + std::to_string (::getpid()) + "-"
                         + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        ~TempFile() { std::remove (path.c_str()); }
    };

    // One whole life of a host: the callback may seed the persistent data before the module reads
    // it, and the result is taken after unload because the settings are written during shutdown.
    std::string runOnce (const std::string& dataFile, const std::function<void (StandInHost&)>& before = {})
    {
        HostOptions o = headless();
        o.persistentDataFile = dataFile;
        StandInHost host (o);
        if (before) before (host);
        EXPECT_EQ (loadModule (host), A_Err_NONE);
        host.runIdleTicks (3);
        EXPECT_EQ (host.unload(), A_Err_NONE);
        expectBalanced (host);
        return storedSettings (host);
    }
}

TEST (ModuleSettings, AFirstRunStoresTheExactDefaultDocument)
{
    TempFile prefs;
    EXPECT_EQ (runOnce (prefs.path), defaultDocument);
}

TEST (ModuleSettings, StoredSettingsSurviveFromOneRunOfTheHostToTheNext)
{
    TempFile prefs;
    // All nine values differ from the defaults, so a setting that was dropped or reset on the way
    // would show.
    const std::string custom =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Glanceway>\r\n"
        "  <Settings backgroundType=\"2\" scalingMode=\"1\" soundMuted=\"1\" soundVolume=\"0.37\"\r\n"
        "            autoPlay=\"0\" loopPlayback=\"0\" showInfo=\"0\" startupUpdateCheck=\"0\"\r\n"
        "            backgroundColor=\"4281558681\"/>\r\n</Glanceway>\r\n";

    const auto first = runOnce (prefs.path, [&] (StandInHost& h) { h.persistentData().set (settingsSection, settingsKey, custom); });
    EXPECT_EQ (first, custom);

    // The second host knows nothing but the file the first one left.
    const auto second = runOnce (prefs.path);
    EXPECT_EQ (second, custom);
}

TEST (ModuleSettings, UnusableOrOutOfRangeStoredTextIsMendedOnTheWayOut)
{
    struct Case { std::string stored; std::string expected; };
    // A volume of 1.7 is cut to 1, which is also the default. In the last case the root's name
    // does not matter: "no" turns showInfo off, "nan" becomes volume 0 rather than the default 1,
    // and the absent attributes take their defaults.
    const Case cases[] =
    {
        { "this is not xml", defaultDocument },
        { "<Glanceway><Other/></Glanceway>", defaultDocument },
        { "<Glanceway><Settings soundVolume=\"1.7\"/></Glanceway>", defaultDocument },
        { "<X><Settings soundVolume=\"nan\" showInfo=\"no\"/></X>",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Glanceway>\r\n"
          "  <Settings backgroundType=\"1\" scalingMode=\"0\" soundMuted=\"0\" soundVolume=\"0\"\r\n"
          "            autoPlay=\"1\" loopPlayback=\"1\" showInfo=\"0\" startupUpdateCheck=\"1\"\r\n"
          "            backgroundColor=\"4278190080\"/>\r\n</Glanceway>\r\n" },
    };

    for (const auto& c : cases)
    {
        // Each round gets the same path, since the test's name does not change; the removal at the
        // end of a round keeps its data from the next.
        TempFile prefs;
        const auto stored = runOnce (prefs.path, [&] (StandInHost& h) { h.persistentData().set (settingsSection, settingsKey, c.stored); });
        EXPECT_EQ (stored, c.expected) << c.stored;
    }
}

#pragma once

#include <host/StandInHost.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moduletest
{
    using namespace glanceway_host;

    inline HostOptions headless (HostOptions o = {})
    {
        o.useWindows = false;
        return o;
    }

    /** Every suite acquired was released, and nothing else went wrong. */
    inline void expectBalanced (StandInHost& host)
    {
        const auto report = host.balance();
        EXPECT_TRUE (report.ok()) << report.text();
        EXPECT_TRUE (report.suitesStillHeld().empty()) << report.text();
    }

    inline const char* const settingsSection = "BrindlecoveGlanceway";
    inline const char* const settingsKey = "settings";

    inline std::string storedSettings (StandInHost& host)
    {
        return host.persistentData().get (settingsSection, settingsKey).value_or ("<none>");
    }

    inline const char* const defaultDocument =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Glanceway>\r\n"
        "  <Settings backgroundType=\"1\" scalingMode=\"0\" soundMuted=\"0\" soundVolume=\"1\"\r\n"
        "            autoPlay=\"1\" loopPlayback=\"1\" showInfo=\"1\" startupUpdateCheck=\"1\"\r\n"
        "            backgroundColor=\"4278190080\"/>\r\n"
        "</Glanceway>\r\n";
}

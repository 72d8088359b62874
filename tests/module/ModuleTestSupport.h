#pragma once

#include "SettingsDocuments.h"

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

    inline const char* const defaultDocument = testdocuments::defaultSettings;
}

#pragma once

#include "SettingsDocuments.h"

#include <host/StandInHost.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace moduletest
{
    using namespace glanceway_host;

    /** The module file for each load of a test program. A module whose entry point failed stays
        mapped for the rest of the process (the host's rule: After Effects never calls it again),
        and opening the same file once more hands back that image with whatever its failed start
        left in its static data (the settings it read, the start-up check's once-per-load flag).
        So after such a failure the next load takes a fresh copy of the file under a name of its
        own, and finds the module as a new run of the host would. */
    class ModuleFile
    {
    public:
        static A_Err load (StandInHost& host)
        {
            static ModuleFile file;
            return file.loadInto (host);
        }

    private:
        ModuleFile() = default;

        ~ModuleFile()
        {
            if (current != GLANCEWAY_MODULE_PATH)
                remove (current);
        }

        A_Err loadInto (StandInHost& host)
        {
            if (spent)
                takeFreshCopy();

            const A_Err result = host.loadModule (current);

            if (host.loadReport().stage == LoadReport::Stage::entryPointFailed)
            {
                spent = true;

                // The image stays mapped without its file; nothing reads the file again.
                if (current != GLANCEWAY_MODULE_PATH)
                    remove (current);
            }

            return result;
        }

        void takeFreshCopy()
        {
            namespace fs = std::filesystem;
            const auto folder = fs::temp_directory_path();
            const std::string prefix = "glanceway-module-";

            if (copies == 0)
            {
                // Copies left behind by test programs that were killed.
                for (const auto& entry : fs::directory_iterator (folder))
                {
                    const auto name = entry.path().filename().string();
                    if (name.rfind (prefix, 0) != 0)
                        continue;
                    const auto pid = std::atol (name.c_str() + prefix.size());
                    if (pid > 0 && ::kill ((pid_t) pid, 0) != 0 && errno == ESRCH)
                        remove (entry.path().string());
                }
            }

            current = (folder / (prefix + std::to_string (::getpid()) + "-" + std::to_string (++copies) + ".aex")).string();
            fs::copy_file (GLANCEWAY_MODULE_PATH, current, fs::copy_options::overwrite_existing);
            spent = false;
        }

        static void remove (const std::string& path)
        {
            std::error_code ignored;
            std::filesystem::remove (path, ignored);
        }

        std::string current = GLANCEWAY_MODULE_PATH;
        bool spent = false;
        int copies = 0;
    };

    /** Loads the module file into the host (see ModuleFile). */
    inline A_Err loadModule (StandInHost& host)
    {
        return ModuleFile::load (host);
    }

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

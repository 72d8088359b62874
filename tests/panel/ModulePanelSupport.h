/*
 * Loads the module into a StandInHost that has real windows, and gives tests ways to look at the
 * result from outside: the X window tree and PNG snapshots. SetUp stores the settings, loads the
 * module and then opens a second X connection for the queries. Tests act through the host, call
 * pump so that queued messages are handled, and then read sizes or pixels. TearDown unloads the
 * module, checks the balance, and drops the host before closing that connection.
 */
#pragma once

// The real module in the stand-in host, with windows: the fixture of the host-side panel tests.

#include "SettingsDocuments.h"

#include <host/PngCodec.h>
#include <host/StandInHost.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace glanceway_host;

namespace modulepaneltest
{
    const std::string match = "QK Glanceway Main Panel";

    const char* const quietSettings = testdocuments::settingsWithoutStartupCheck;

    struct ModulePanel : ::testing::Test
    {
        void SetUp() override
        {
            // A skip here leaves host and display null. TearDown still runs after it, which is why
            // it tests both.
            if (std::getenv ("DISPLAY") == nullptr)
                GTEST_SKIP() << "the panel's windows need a display";

            HostOptions o;
            o.useWindows = true;
            o.panelWidth = 480;
            o.panelHeight = 360;
            host = std::make_unique<StandInHost> (o);
            // No start-up update check: nothing here may reach for the network.
            host->persistentData().set ("BrindlecoveGlanceway", "settings", quietSettings);
            ASSERT_EQ (host->loadModule (GLANCEWAY_MODULE_PATH), A_Err_NONE) << host->loadReport().message;

            display = XOpenDisplay (nullptr);
            ASSERT_NE (display, nullptr);
        }

        void TearDown() override
        {
            // A test may already have unloaded the module itself; it then has to check the balance
            // on its own.
            if (host != nullptr && host->isLoaded())
            {
                EXPECT_EQ (host->unload(), A_Err_NONE);
                const auto report = host->balance();
                EXPECT_TRUE (report.ok()) << report.text();
            }

            host.reset();

            if (display != nullptr)
                XCloseDisplay (display);
        }

        // The panel must already be known to the host, because the result of find is dereferenced
        // directly.
        WorkspacePanels::Panel& panel() { return *host->panels().find (match); }

        // Works in whole rounds of 10 ms: 50 gives five rounds, 35 gives three, and anything below
        // 10 gives none.
        void pump (int ms)
        {
            for (int i = 0; i < ms / 10; ++i)
                host->pumpMessages (10);
        }

        /** The X children of a window and their sizes. */
        std::vector<std::pair<int, int>> childSizes (HWND window)
        {
            // Waits until the server has processed this connection's requests. False keeps queued
            // events.
            XSync (display, False);
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            std::vector<std::pair<int, int>> sizes;

            // A failed query gives the same empty list as a window without children.
            if (XQueryTree (display, (::Window) (uintptr_t) window, &root, &parent, &children, &n) == 0)
                return sizes;

            for (unsigned int i = 0; i < n; ++i)
            {
                XWindowAttributes a {};
                if (XGetWindowAttributes (display, children[i], &a) != 0)
                    sizes.push_back ({ a.width, a.height });
            }

            // XQueryTree allocates the list and the caller has to free it; it stays null when
            // there are no children.
            if (children != nullptr)
                XFree (children);
            return sizes;
        }

        PngCodec::Image snapshot()
        {
            // The process id keeps test processes that run side by side from overwriting each
            // other's file.
            const std::string path = ::testing::TempDir() + "glanceway-panel-snapshot-" + std::to_string (getpid()) + ".png";
            std::string error;
            PngCodec::Image image;
            // These are EXPECT checks because gtest's ASSERT macros cannot be used in a function
            // that returns a value.
            EXPECT_TRUE (host->snapshotPanel (match, path, error)) << error;
            EXPECT_TRUE (PngCodec::read (path, image, error)) << error;
            std::remove (path.c_str());
            return image;
        }

        static std::uint32_t argbAt (const PngCodec::Image& image, int x, int y)
        {
            // Four bytes a pixel, alpha first, with no padding between rows. At width 480, pixel
            // (2, 1) starts at byte (480 + 2) * 4 = 1928. The caller keeps x and y inside the
            // image.
            const auto* p = image.argb.data() + ((size_t) y * image.width + (size_t) x) * 4;
            return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
        }

        std::unique_ptr<StandInHost> host;
        Display* display = nullptr;
    };

}

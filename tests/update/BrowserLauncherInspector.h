#pragma once

// The browser launch, for tests that must see the addresses instead of opening a browser.
#include "QKBrowserLauncher.h"

class QKBrowserLauncherInspector
{
public:
    using LaunchHook = QKBrowserLauncher::LaunchHook;

    /** Receives the addresses that would be opened, instead of the browser; an empty hook
        restores the browser. */
    static void setLaunchHook (LaunchHook hook)
    {
        QKBrowserLauncher::setLaunchHook (std::move (hook));
    }
};

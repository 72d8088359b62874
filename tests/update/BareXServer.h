#pragma once

/** Makes the test run's bare X server (no window manager) safe for JUCE's windows: interns the
    window-manager atoms that JUCE reads before anything creates them, and replaces Xlib's default
    error handler, which would end the process on the first stale window id (other test processes
    create and destroy windows on the same server all the time). The host does the same for the
    module. False when there is no X server. */
bool prepareBareXServer();

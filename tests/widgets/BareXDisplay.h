#pragma once

/** Makes a bare X server (Xvfb without a window manager) safe for JUCE's first desktop window:
    JUCE looks up window-manager atoms that only a window manager would have created and passes
    the missing (0) ones to X, whose default error handler then ends the process. This interns those
    atoms and installs an error handler that ignores such requests. Call before addToDesktop;
    returns false when there is no display. */
bool prepareBareXDisplay();

#pragma once

/** Makes a bare X server (Xvfb without a window manager, as the test runs use) safe for JUCE's
    windows. JUCE looks up the window-manager atoms only if they exist, and a fresh server has none
    of them until some window manager or other client creates them: JUCE then names atom 0 in its
    first window properties, which X answers with BadAtom, and Xlib's default handler ends the
    process. This interns those atoms on a connection kept open for the life of the process, and
    replaces the default error handler, which would also end the process on the first stale
    window id (other test processes create and destroy windows on the same server all the time).
    The host does the same for the module.

    Call it before the process makes its first window (JUCE reads the atoms once, when its window
    system starts); calling it again does nothing. False when there is no X server. */
bool prepareBareXServer();

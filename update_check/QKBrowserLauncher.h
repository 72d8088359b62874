#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** Opens a web page that came from outside (the update service's download address) in the
    default browser, but only a plain absolute http or https address of at most maxAddressLength
    characters.

    An address is refused when it holds spaces, quotes, backslashes, back-quotes, angle brackets
    or control characters, and every other character that a shell or a URL parser could read
    specially is percent-encoded before it is passed on. On Windows the shell opens it
    (ShellExecute); on Linux the desktop's opener (xdg-open, else a browser found on PATH) is
    started with the address as its one argument, through no shell, and a launch that fails
    leaves no process behind. Message thread.
*/
class QKBrowserLauncher
{
public:
    /** The longest address handed to the browser: download addresses are far shorter, and a
        longer one cannot even be passed to a program everywhere. */
    static constexpr int maxAddressLength = 4096;

    /** The address in the form that is handed to the browser, or an empty string when it is not
        an absolute http(s) address with a host and only acceptable characters, or when that form
        would be longer than maxAddressLength. */
    static juce::String makeSafeAddress (const juce::String& address);

    /** Opens the address when it is acceptable; false when it was refused or the browser could
        not be started. */
    static bool openInDefaultBrowser (const juce::String& address);

private:
    using LaunchHook = std::function<bool (const juce::String& address)>;

    /** A test seam, not a setting: receives the addresses that would be opened, instead of the
        browser. An empty hook restores the browser. */
    static void setLaunchHook (LaunchHook hook);

    /** Starts the platform's browser with an address that makeSafeAddress produced. */
    static bool launch (const juce::String& safeAddress);

    friend class QKBrowserLauncherInspector;  // tests see the addresses instead of a browser
};

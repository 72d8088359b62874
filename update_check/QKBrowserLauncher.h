#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** Opens a web page that came from outside (the update service's download address) in the
    default browser, but only a plain absolute http or https address.

    On Linux JUCE hands the address to a shell command line, inside double quotes; so an address
    is refused when it holds spaces, quotes, backslashes, back-quotes, angle brackets or control
    characters, and every other character that the shell or a URL parser could read specially
    is percent-encoded before it is passed on. Message thread.
*/
class QKBrowserLauncher
{
public:
    using LaunchHook = std::function<bool (const juce::String& address)>;

    /** The address in the form that is handed to the browser, or an empty string when it is not
        an absolute http(s) address with a host and only acceptable characters. */
    static juce::String makeSafeAddress (const juce::String& address);

    /** Opens the address when it is acceptable; false when it was refused or the browser could
        not be started. */
    static bool openInDefaultBrowser (const juce::String& address);

    /** A test seam, not a setting: receives the addresses that would be opened, instead of the
        browser. An empty hook restores the browser. */
    static void setLaunchHookForTesting (LaunchHook hook);
};

// Starting the browser on Windows: JUCE hands the address to ShellExecute, which opens it with
// the user's default browser.
#include "QKBrowserLauncher.h"

#if JUCE_WINDOWS

bool QKBrowserLauncher::launch (const juce::String& safeAddress)
{
    // Unparsed, so that JUCE passes the checked text on unchanged.
    return juce::URL::createWithoutParsing (safeAddress).launchInDefaultBrowser();
}

#endif

#pragma once

// The web service's once-per-load state, for tests that play several loads of the module in one
// process (a real host loads the module once; each load starts with fresh static data), and the
// address of the service, which tests point at a loopback server.
#include "QKAppWebservice.h"

class QKAppWebserviceInspector
{
public:
    /** The full update-check address to use instead of the service's; empty restores it. */
    static void setServiceAddress (const juce::String& address)
    {
        QKAppWebservice::setServiceAddress (address);
    }

    /** As after a fresh load: the next start-up call may start a check. */
    static void rearmStartupCheck()
    {
        QKAppWebservice::instance().startupCheckPending = true;
    }
};

#pragma once

// The web service's once-per-load state, for tests that play several loads of the module in one
// process (a real host loads the module once; each load starts with fresh static data).
#include "QKAppWebservice.h"

class QKAppWebserviceInspector
{
public:
    /** As after a fresh load: the next start-up call may start a check. */
    static void rearmStartupCheck()
    {
        QKAppWebservice::instance().startupCheckPending = true;
    }
};

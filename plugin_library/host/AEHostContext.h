#pragma once

#include "AEGPInterface.h"

class AESuiteHandler;

/** The host context: written by the plug-in object's constructor, read across the library.

    They point at the live plug-in object's suite handler and held suite; clearHostGlobals()
    takes them back when that object goes, so nothing reaches a destroyed handler.
*/
extern AESuiteHandler*            hostSuiteHandler;
extern AEGP_WorkspacePanelSuite1* hostPanelSuite;
extern PF_AdvTimeSuite1*          hostAdvTimeSuite;
extern AEGP_PluginID              hostPluginId;
extern A_long                     hostMajorVersion;
extern A_long                     hostMinorVersion;
extern A_long                     hostVersionClass;

/** Fills the host context and switches the host's memory reporting off. */
void initHostGlobals (AESuiteHandler* suiteHandler, AEGP_WorkspacePanelSuite1* panelSuite,
                      PF_AdvTimeSuite1* advTimeSuite, AEGP_PluginID pluginId,
                      A_long majorVersion, A_long minorVersion);

/** Forgets the suite handler and the held suites (the plug-in object that owned them is going). */
void clearHostGlobals();

/** The host version class derived from its major version at start-up (0, 2 or 3). */
A_long getHostVersionClass();

/** True once the library has been given a suite handler. */
bool hasSuiteHandler();

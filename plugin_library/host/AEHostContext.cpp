/*
 * Holds the host pointers and version numbers that other code reads as plain globals.
 * initHostGlobals() fills them and works out the version class, and clearHostGlobals() drops the
 * pointers; nothing here is locked or owned.
 */
#include "AEHostContext.h"
#include "AESuiteHandler.h"
#include "QKException.h"

AESuiteHandler*            hostSuiteHandler = nullptr;
AEGP_WorkspacePanelSuite1* hostPanelSuite   = nullptr;
PF_AdvTimeSuite1*          hostAdvTimeSuite = nullptr;
AEGP_PluginID              hostPluginId     = 0;
A_long                     hostMajorVersion = 0;
A_long                     hostMinorVersion = 0;
// Majors 18 to 110 leave this as it was, which is 0 on the first start.
A_long                     hostVersionClass = 0;

void initHostGlobals (AESuiteHandler* suiteHandler, AEGP_WorkspacePanelSuite1* panelSuite,
                      PF_AdvTimeSuite1* advTimeSuite, AEGP_PluginID pluginId,
                      A_long majorVersion, A_long minorVersion)
{
    // Both checks come before the first assignment, so a refused call leaves the previous context
    // as it was. advTimeSuite may be null and is stored unchecked.
    if (suiteHandler == nullptr)
        throw QKException (4, "suiteHandler cannot be null");

    if (panelSuite == nullptr)
        throw QKException (4, "panelSuite cannot be null");

    hostSuiteHandler = suiteHandler;
    hostPanelSuite   = panelSuite;
    hostAdvTimeSuite = advTimeSuite;
    hostPluginId     = pluginId;
    hostMajorVersion = majorVersion;
    hostMinorVersion = minorVersion;

    // Only these majors say which colour ids the host has; anything between keeps the class.
    if (majorVersion <= 17)
        hostVersionClass = 0;
    else if (majorVersion == 111)
        hostVersionClass = 2;
    else if (majorVersion >= 112)
        hostVersionClass = 3;

    throwIfHostError (AESuiteHandler::getMemorySuite()->AEGP_SetMemReportingOn (false));
}

void clearHostGlobals()
{
    // The plug-in id and the version numbers stay, so getHostVersionClass() still answers
    // afterwards.
    hostSuiteHandler = nullptr;
    hostPanelSuite   = nullptr;
    hostAdvTimeSuite = nullptr;
}

A_long getHostVersionClass() { return hostVersionClass; }
bool hasSuiteHandler()       { return hostSuiteHandler != nullptr; }

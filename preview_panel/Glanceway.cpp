#include "Glanceway.h"
#include "GlancewayMainPanel.h"
#include "QKAppWebservice.h"

Glanceway::Glanceway (const SPBasicSuite* basicSuite, A_long majorVersion, A_long minorVersion, AEGP_PluginID pluginId)
    : AEPlugin (basicSuite, majorVersion, minorVersion, pluginId)
{
    registerPanel ("Glanceway", "Glanceway", "QK Glanceway Main Panel", &createMainPanel);
}

Glanceway::~Glanceway()
{
    // The update check's worker must be gone before anything it could touch is torn down.
    try { QKAppWebservice::instance().shutdown(); } catch (...) {}
}

std::shared_ptr<AEPanel> createMainPanel (HWND containerWindow, AEGP_PanelH panelHandle, const AEPanelInfo& info)
{
    return std::make_shared<GlancewayMainPanel> (panelHandle, containerWindow, info);
}

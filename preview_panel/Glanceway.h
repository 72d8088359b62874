#pragma once

#include "AEPlugin.h"

/** The product's plug-in object: the plug-in library's object plus the registration of the
    Glanceway panel. Made by EntryPointFunc, deleted by the host's death hook. */
class Glanceway : public AEPlugin
{
public:
    Glanceway (const SPBasicSuite* basicSuite, A_long majorVersion, A_long minorVersion, AEGP_PluginID pluginId);
    ~Glanceway() override;
};

/** The factory of the main panel. */
std::shared_ptr<AEPanel> createMainPanel (HWND containerWindow, AEGP_PanelH panelHandle, const AEPanelInfo& info);

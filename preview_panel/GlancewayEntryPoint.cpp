// The module's single export. The host finds its name in the registration resource.
#include "Glanceway.h"
#include "AEHostBoundary.h"

extern "C" __attribute__((visibility("default")))
A_Err EntryPointFunc (SPBasicSuite* basicSuite, A_long majorVersion, A_long minorVersion,
                      AEGP_PluginID pluginId, AEGP_GlobalRefcon* globalRefcon)
{
    return hostBoundary ([&]
    {
        auto* plugin = new Glanceway (basicSuite, majorVersion, minorVersion, pluginId);

        if (globalRefcon != nullptr)
            *globalRefcon = (AEGP_GlobalRefcon) plugin;
    });
}

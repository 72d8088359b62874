// The module's single export, and on Windows the module entry. The host finds the export's name
// in the registration resource.
#include "Glanceway.h"
#include "AEHostBoundary.h"

#ifdef _WIN32
 #define GLANCEWAY_EXPORT   // the module-definition file exports it, at ordinal 1
#else
 #define GLANCEWAY_EXPORT __attribute__((visibility("default")))
#endif

extern "C" GLANCEWAY_EXPORT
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

#ifdef _WIN32
// JUCE registers its window classes on the module's handle and takes the module's file as its
// current executable, so files beside the module (the private demultiplexer) are found there.
extern "C" BOOL WINAPI DllMain (HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        juce::Process::setCurrentModuleInstanceHandle (instance);

    return TRUE;
}
#endif

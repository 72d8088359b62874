#pragma once

#include <aegp/AEGP.h>

#include <string>
#include <utility>
#include <vector>

namespace glanceway_host
{

/** The table of every suite the host offers, by registered name and version, and the basic suite
    that acquires and releases them. The function tables themselves are spread over the
    Suites*.cpp files, one file per area. */
class HostSuites
{
public:
    static const void* find (const std::string& name, A_long version);
    static std::vector<std::pair<std::string, A_long>> all();
    static SPBasicSuite* basic();

    // The tables, one per suite.
    static const AEGP_WorkspacePanelSuite1* workspacePanel();
    static const PF_AdvTimeSuite1* advTime();
    static const AEGP_RegisterSuite6* registerSuite();
    static const AEGP_CommandSuite1* command();
    static const AEGP_MemorySuite1* memory();
    static const AEGP_ItemSuite13* item();
    static const AEGP_FootageSuite11* footage();
    static const AEGP_CompSuite15* comp();
    static const AEGP_RenderOptionsSuite3* renderOptions();
    static const AEGP_RenderSuite2* render();
    static const AEGP_WorldSuite3* world();
    static const AEGP_PersistentDataSuite3* persistentData();
    static const PF_AppSuite6* app();
};

} // namespace glanceway_host

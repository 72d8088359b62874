#include "HostSuites.h"
#include "SuiteCall.h"

namespace glanceway_host
{

namespace
{
    struct SuiteEntry
    {
        const char* name;
        A_long version;
        const void* (*table)();
    };

    template <typename T, const T* (*F)()>
    const void* erase() { return F(); }

    const SuiteEntry suiteTable[] =
    {
        { kAEGPWorkspacePanelSuite,   kAEGPWorkspacePanelSuiteVersion1,   erase<AEGP_WorkspacePanelSuite1, &HostSuites::workspacePanel> },
        { kPFAdvTimeSuite,            kPFAdvTimeSuiteVersion1,            erase<PF_AdvTimeSuite1, &HostSuites::advTime> },
        { kAEGPRegisterSuite,         kAEGPRegisterSuiteVersion6,         erase<AEGP_RegisterSuite6, &HostSuites::registerSuite> },
        { kAEGPCommandSuite,          kAEGPCommandSuiteVersion1,          erase<AEGP_CommandSuite1, &HostSuites::command> },
        { kAEGPMemorySuite,           kAEGPMemorySuiteVersion1,           erase<AEGP_MemorySuite1, &HostSuites::memory> },
        { kAEGPItemSuite,             kAEGPItemSuiteVersion13,            erase<AEGP_ItemSuite13, &HostSuites::item> },
        { kAEGPFootageSuite,          kAEGPFootageSuiteVersion11,         erase<AEGP_FootageSuite11, &HostSuites::footage> },
        { kAEGPCompSuite,             kAEGPCompSuiteVersion15,            erase<AEGP_CompSuite15, &HostSuites::comp> },
        { kAEGPRenderOptionsSuite,    kAEGPRenderOptionsSuiteVersion3,    erase<AEGP_RenderOptionsSuite3, &HostSuites::renderOptions> },
        { kAEGPRenderSuite,           kAEGPRenderSuiteVersion2,           erase<AEGP_RenderSuite2, &HostSuites::render> },
        { kAEGPWorldSuite,            kAEGPWorldSuiteVersion3,            erase<AEGP_WorldSuite3, &HostSuites::world> },
        { kAEGPPersistentDataSuite,   kAEGPPersistentDataSuiteVersion3,   erase<AEGP_PersistentDataSuite3, &HostSuites::persistentData> },
        { kPFAppSuite,                kPFAppSuiteVersion6,                erase<PF_AppSuite6, &HostSuites::app> },
    };

    SPErr acquireSuite (const char* name, A_long version, const void** suite)
    {
        SuiteCall call ("AcquireSuite", CallLogEntry::Kind::basicSuite);
        call.arg ("name=" + fmt::text (name)).arg ("version=" + fmt::num (version));
        if (const auto e = call.start())
        {
            if (suite != nullptr)
                *suite = nullptr;
            return e;
        }
        if (name == nullptr || suite == nullptr)
            return call.refuse ("null name or out-parameter");

        *suite = nullptr;
        if (call.host->faults().isSuiteMissing (name, version))
            return call.fail ("missing (injected)", A_Err_MISSING_SUITE);
        const void* table = HostSuites::find (name, version);
        if (table == nullptr)
            return call.fail ("the host has no such suite", A_Err_MISSING_SUITE);

        *suite = table;
        call.host->noteAcquire (name, version);
        call.out ("suite=" + fmt::ptr (table));
        return call.done();
    }

    SPErr releaseSuite (const char* name, A_long version)
    {
        SuiteCall call ("ReleaseSuite", CallLogEntry::Kind::basicSuite);
        call.arg ("name=" + fmt::text (name)).arg ("version=" + fmt::num (version));
        if (const auto e = call.start())
            return e;
        if (name == nullptr)
            return call.refuse ("null name");
        if (call.host->heldCount (name, version) <= 0)
        {
            call.host->noteRelease (name, version);
            return call.refuse (std::string ("\"") + name + "\" " + std::to_string (version) + " released but not held",
                                A_Err_MISSING_SUITE);
        }
        call.host->noteRelease (name, version);
        return call.done();
    }

    SPBasicSuite basicSuite { acquireSuite, releaseSuite };
}

const void* HostSuites::find (const std::string& name, A_long version)
{
    for (const auto& s : suiteTable)
        if (name == s.name && version == s.version)
            return s.table();
    return nullptr;
}

std::vector<std::pair<std::string, A_long>> HostSuites::all()
{
    std::vector<std::pair<std::string, A_long>> out;
    for (const auto& s : suiteTable)
        out.emplace_back (s.name, s.version);
    return out;
}

SPBasicSuite* HostSuites::basic()
{
    return &basicSuite;
}

} // namespace glanceway_host

/*
 * Answers requests for suites: finds function tables by name and version, and builds the basic
 * suite whose acquire and release slots serve those requests. Each acquire, release or unexpected
 * call is described in a SuiteCall and started; an error from start is returned at once, before
 * the call has any other effect on the host. Successful acquires are noted on the host, and
 * releases are checked against the count held there.
 */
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

    // F is a template argument, so the lambda captures nothing and converts to the plain function
    // pointer that SuiteEntry holds. Name and version come from the identity of the same T, so an
    // entry can't pair one suite's table with another's name.
    template <typename T, const T* (*F)()>
    constexpr SuiteEntry entry()
    {
        return { SuiteIdentity<T>::name, SuiteIdentity<T>::version, [] { return static_cast<const void*> (F()); } };
    }

    // Both find and all walk this array: a suite can be acquired and listed only if it has an
    // entry here.
    const SuiteEntry suiteTable[] =
    {
        entry<AEGP_WorkspacePanelSuite1, &HostSuites::workspacePanel>(),
        entry<PF_AdvTimeSuite1, &HostSuites::advTime>(),
        entry<AEGP_RegisterSuite6, &HostSuites::registerSuite>(),
        entry<AEGP_CommandSuite1, &HostSuites::command>(),
        entry<AEGP_MemorySuite1, &HostSuites::memory>(),
        entry<AEGP_ItemSuite13, &HostSuites::item>(),
        entry<AEGP_FootageSuite11, &HostSuites::footage>(),
        entry<AEGP_CompSuite15, &HostSuites::comp>(),
        entry<AEGP_RenderOptionsSuite3, &HostSuites::renderOptions>(),
        entry<AEGP_RenderSuite2, &HostSuites::render>(),
        entry<AEGP_WorldSuite3, &HostSuites::world>(),
        entry<AEGP_PersistentDataSuite3, &HostSuites::persistentData>(),
        entry<PF_AppSuite6, &HostSuites::app>(),
    };

    SPErr acquireSuite (const char* name, int32_t version, const void** suite)
    {
        SuiteCall call ("AcquireSuite", CallLogEntry::Kind::basicSuite);
        call.arg ("name=" + fmt::text (name)).arg ("version=" + fmt::num (version));
        if (const auto e = call.start())
        {
            // The out-parameter is cleared on this path too, so that the caller isn't left with an
            // old pointer beside an error.
            if (suite != nullptr)
                *suite = nullptr;
            return e;
        }
        // Must come before *suite is written and before the name becomes a std::string, which
        // can't be built from null.
        if (name == nullptr || suite == nullptr)
            return call.refuse ("null name or out-parameter");

        *suite = nullptr;
        // Asked before the table, so that a suite the host does offer can be made to look missing.
        if (call.host->faults().isSuiteMissing (name, version))
            return call.fail ("missing (injected)", A_Err_MISSING_SUITE);
        const void* table = HostSuites::find (name, version);
        if (table == nullptr)
            return call.fail ("the host has no such suite", A_Err_MISSING_SUITE);

        *suite = table;
        // Noted only once a table was found: a failed acquire adds nothing that would have to be
        // released.
        call.host->noteAcquire (name, version);
        call.out ("suite=" + fmt::ptr (table));
        return call.done();
    }

    SPErr releaseSuite (const char* name, int32_t version)
    {
        SuiteCall call ("ReleaseSuite", CallLogEntry::Kind::basicSuite);
        call.arg ("name=" + fmt::text (name)).arg ("version=" + fmt::num (version));
        if (const auto e = call.start())
            return e;
        if (name == nullptr)
            return call.refuse ("null name");
        if (call.host->heldCount (name, version) <= 0)
        {
            // An unmatched release is passed on to the host's record as well, and then refused.
            call.host->noteRelease (name, version);
            return call.refuse (std::string ("\"") + name + "\" " + std::to_string (version) + " released but not held",
                                A_Err_MISSING_SUITE);
        }
        call.host->noteRelease (name, version);
        return call.done();
    }

    // The basic suite's other slots: the module has no business with them.
    SPBasicSuite makeBasicSuite()
    {
        using Identity = SuiteIdentity<SPBasicSuite>;
        SPBasicSuite basic {};
        basic.AcquireSuite = acquireSuite;
        basic.ReleaseSuite = releaseSuite;
        GLANCEWAY_HOST_UNEXPECTED (basic, AllocateBlock);
        GLANCEWAY_HOST_UNEXPECTED (basic, FreeBlock);
        GLANCEWAY_HOST_UNEXPECTED (basic, ReallocateBlock);
        GLANCEWAY_HOST_UNEXPECTED (basic, Undefined);
        // IsEqual answers a truth value, not an error: "not equal" besides the report.
        basic.IsEqual = [] (const char*, const char*) -> SPBoolean
        {
            // The error code this returns is dropped, since the slot's return type has no room for
            // it.
            answerUnexpectedCall ("IsEqual", Identity::name, Identity::version,
                                  AEGP_SLOT_INDEX (SPBasicSuite, IsEqual), Identity::kind);
            return 0;
        };
        return basic;
    }
}

A_Err answerUnexpectedCall (const char* function, const char* suite, A_long version, std::size_t slot,
                            CallLogEntry::Kind kind)
{
    SuiteCall call (function, kind);
    const std::string where = kind == CallLogEntry::Kind::basicSuite
                                  ? "slot " + std::to_string (slot) + " of the basic suite"
                                  : "slot " + std::to_string (slot) + " of \"" + suite + "\" " + std::to_string (version);
    call.arg (where);
    // When start gives an error, the call is answered with it and not noted as unexpected.
    if (const auto e = call.start())
        return e;
    const std::string what = std::string ("unexpected call to ") + function;
    call.host->noteUnexpectedCall (what + " (" + where + ")");
    call.out (what + ": the host does not implement it");
    return call.done (A_Err_GENERIC);
}

const void* HostSuites::find (const std::string& name, A_long version)
{
    // Both must match exactly: asking for version 12 of a suite listed with 13 finds nothing.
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
    // Built on the first call and kept until the program ends, so each caller gets the same
    // pointer and it stays valid.
    static SPBasicSuite basicSuite = makeBasicSuite();
    return &basicSuite;
}

} // namespace glanceway_host

#pragma once

#include <host/StandInHost.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>

namespace glanceway_host
{

/** The frame of every suite function: finds the host, refuses calls from other threads, asks the
    fault injector, collects the call's key arguments and outputs, and writes one call-log line
    when the call ends. Lives on the stack of one suite call. */
class SuiteCall
{
public:
    explicit SuiteCall (const char* function, CallLogEntry::Kind kind = CallLogEntry::Kind::suite)
        : host (StandInHost::current())
    {
        entry.function = function;
        entry.kind = kind;
    }

    ~SuiteCall()
    {
        if (host != nullptr && commit)
            host->callLog().add (std::move (entry));
    }

    SuiteCall (const SuiteCall&) = delete;
    SuiteCall& operator= (const SuiteCall&) = delete;

    SuiteCall& arg (const std::string& text)
    {
        if (! entry.arguments.empty())
            entry.arguments += ", ";
        entry.arguments += text;
        return *this;
    }

    void out (const std::string& text)
    {
        if (! entry.outputs.empty())
            entry.outputs += " ";
        entry.outputs += text;
    }

    /** 0 when the body may run; otherwise the error to return at once. */
    A_Err start()
    {
        if (host == nullptr)
        {
            commit = false;
            return A_Err_GENERIC;
        }
        if (! host->onHostThread())
        {
            // The log and the host's state belong to the user-interface thread.
            commit = false;
            host->noteOtherThreadCall();
            return A_Err_GENERIC;
        }
        if (const auto e = host->faults().check (entry.function, entry.arguments))
        {
            entry.injected = true;
            entry.result = e;
            return e;
        }
        return A_Err_NONE;
    }

    A_Err done (A_Err e = A_Err_NONE)
    {
        entry.result = e;
        return e;
    }

    /** The host refuses the call as a misuse by the module; it is reported by the balance check. */
    A_Err refuse (const std::string& why, A_Err e = A_Err_GENERIC)
    {
        host->noteMisuse (entry.function + ": " + why);
        out ("refused: " + why);
        return done (e);
    }

    /** The call fails for a reason that is no fault of the module (a render that cannot be done). */
    A_Err fail (const std::string& why, A_Err e = A_Err_GENERIC)
    {
        out ("failed: " + why);
        return done (e);
    }

    StandInHost* host;

private:
    CallLogEntry entry;
    bool commit = true;
};

/** The registered name and version of each suite table the host serves, and how its calls are logged. */
template <typename Table> struct SuiteIdentity;

template <> struct SuiteIdentity<SPBasicSuite>
{
    static constexpr const char* name = "basic suite";
    static constexpr A_long version = 0;
    static constexpr CallLogEntry::Kind kind = CallLogEntry::Kind::basicSuite;
};

#define GLANCEWAY_HOST_SUITE(Table, suiteName, suiteVersion) \
    template <> struct SuiteIdentity<Table> \
    { \
        static constexpr const char* name = suiteName; \
        static constexpr A_long version = suiteVersion; \
        static constexpr CallLogEntry::Kind kind = CallLogEntry::Kind::suite; \
    }

GLANCEWAY_HOST_SUITE (AEGP_WorkspacePanelSuite1, kAEGPWorkspacePanelSuite, kAEGPWorkspacePanelSuiteVersion1);
GLANCEWAY_HOST_SUITE (PF_AdvTimeSuite1, kPFAdvTimeSuite, kPFAdvTimeSuiteVersion1);
GLANCEWAY_HOST_SUITE (AEGP_RegisterSuite6, kAEGPRegisterSuite, kAEGPRegisterSuiteVersion6);
GLANCEWAY_HOST_SUITE (AEGP_CommandSuite1, kAEGPCommandSuite, kAEGPCommandSuiteVersion1);
GLANCEWAY_HOST_SUITE (AEGP_MemorySuite1, kAEGPMemorySuite, kAEGPMemorySuiteVersion1);
GLANCEWAY_HOST_SUITE (AEGP_ItemSuite13, kAEGPItemSuite, kAEGPItemSuiteVersion13);
GLANCEWAY_HOST_SUITE (AEGP_FootageSuite11, kAEGPFootageSuite, kAEGPFootageSuiteVersion11);
GLANCEWAY_HOST_SUITE (AEGP_CompSuite15, kAEGPCompSuite, kAEGPCompSuiteVersion15);
GLANCEWAY_HOST_SUITE (AEGP_RenderOptionsSuite3, kAEGPRenderOptionsSuite, kAEGPRenderOptionsSuiteVersion3);
GLANCEWAY_HOST_SUITE (AEGP_RenderSuite2, kAEGPRenderSuite, kAEGPRenderSuiteVersion2);
GLANCEWAY_HOST_SUITE (AEGP_WorldSuite3, kAEGPWorldSuite, kAEGPWorldSuiteVersion3);
GLANCEWAY_HOST_SUITE (AEGP_PersistentDataSuite3, kAEGPPersistentDataSuite, kAEGPPersistentDataSuiteVersion3);
GLANCEWAY_HOST_SUITE (PF_AppSuite6, kPFAppSuite, kPFAppSuiteVersion6);
#undef GLANCEWAY_HOST_SUITE

/** What a slot the host does not implement does when it is called: nothing but an error, logged
    and reported as "unexpected call to <function>" (a module that reaches it meant another slot,
    or relies on something this host does not do). */
A_Err answerUnexpectedCall (const char* function, const char* suite, A_long version, std::size_t slot,
                            CallLogEntry::Kind kind = CallLogEntry::Kind::suite);

/** Fills a slot of a suite table the host does not implement, by the slot's own (SDK) name; its
    parameters, typed or not, are ignored. */
#define GLANCEWAY_HOST_UNEXPECTED(table, function) \
    (table).function = [] (auto...) -> A_Err \
    { \
        using Table = std::remove_reference_t<decltype (table)>; \
        return answerUnexpectedCall (#function, SuiteIdentity<Table>::name, SuiteIdentity<Table>::version, \
                                     AEGP_SLOT_INDEX (Table, function), SuiteIdentity<Table>::kind); \
    }

/** Readable argument values. */
namespace fmt
{
    inline std::string text (const char* s, std::size_t maxLength = 80)
    {
        if (s == nullptr)
            return "null";
        std::string v (s);
        std::string out = "\"";
        for (std::size_t i = 0; i < v.size() && i < maxLength; ++i)
        {
            const char c = v[i];
            if (c == '"' || c == '\\') { out += '\\'; out += c; }
            else if (c == '\n') out += "\\n";
            else if ((unsigned char) c < 0x20) { char b[8]; std::snprintf (b, sizeof b, "\\x%02X", (unsigned char) c); out += b; }
            else out += c;
        }
        if (v.size() > maxLength)
            out += "...";
        return out + "\"";
    }
    inline std::string text (const A_u_char* s, std::size_t maxLength = 80) { return text (reinterpret_cast<const char*> (s), maxLength); }
    inline std::string ptr (const void* p)
    {
        if (p == nullptr)
            return "null";
        char b[32];
        std::snprintf (b, sizeof b, "%p", p);
        return b;
    }
    inline std::string time (A_Time t)   { return std::to_string (t.value) + "/" + std::to_string (t.scale); }
    inline std::string flag (bool b)     { return b ? "1" : "0"; }
    inline std::string num (long long v) { return std::to_string (v); }
}

} // namespace glanceway_host

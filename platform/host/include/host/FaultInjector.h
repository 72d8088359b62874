#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include <aegp/AEGP.h>

namespace glanceway_host
{

/** Makes the host misbehave on purpose, so tests can show how the module copes: a suite can be made
    missing (AcquireSuite answers A_Err_MISSING_SUITE and a null suite), and any suite function can
    be made to return a chosen error instead of running. Calls are counted from the moment a fault
    is armed, so "the 3rd call" means the 3rd call after failFunctionOnCall. Owned by the StandInHost. */
class FaultInjector
{
public:
    /** Every call of the function (by its name, e.g. "AEGP_IsShown") returns `error`. */
    void failFunction (const std::string& function, A_Err error);
    /** Only the nth call (1-based, counted from now) returns `error`; the others run normally. */
    void failFunctionOnCall (const std::string& function, A_Err error, int nthCall);
    /** The nth call (counted from now) and every later one return `error`. */
    void failFunctionFromCall (const std::string& function, A_Err error, int nthCall);
    /** Only calls whose logged arguments contain the text fail, e.g. ("PF_AppGetColor", 5, "id=30"). */
    void failFunctionMatching (const std::string& function, A_Err error, const std::string& argumentsContaining);
    /** False when no fault was armed for the function. */
    bool restoreFunction (const std::string& function);

    void missingSuite (const std::string& name, A_long version);
    /** False when the suite was not made missing. */
    bool restoreSuite (const std::string& name, A_long version);
    bool isSuiteMissing (const std::string& name, A_long version) const;

    /** Removes every fault. */
    void clear();

    /** Called by the host before the body of a suite function runs, with the call's argument
        text: 0, or the error to return. */
    A_Err check (const std::string& function, const std::string& arguments = {});

    /** How many calls the injector has failed so far. */
    int injectedCount() const { return injected; }

    /** Whether anything is armed. */
    bool empty() const { return faults.empty() && missing.empty(); }

    /** One line per armed fault and missing suite, with the calls it saw and failed:
        `  AEGP_IsShown: error 7 from its 3rd call: 10 calls, 8 failed`; a function armed but
        never called says so (a misspelt name is never called). */
    std::string text() const;

private:
    enum class When { always, onlyNth, fromNth };
    struct Fault
    {
        A_Err error = A_Err_GENERIC;
        When  when = When::always;
        int   nth = 1;
        int   callsSinceArmed = 0;
        int   failed = 0;
        std::string argumentsContaining;
    };

    void arm (const std::string& function, A_Err error, When when, int nth);

    std::map<std::string, Fault> faults;
    std::set<std::pair<std::string, A_long>> missing;
    int injected = 0;
};

} // namespace glanceway_host

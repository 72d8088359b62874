/*
 * Keeps a table of planned failures by function name and a set of suites to be reported as
 * missing. The arming methods go through arm, and check, given a function name and the text of its
 * arguments, counts the call and returns either the planned error or A_Err_NONE. A fault stays
 * armed after it has fired, until it is restored, replaced or cleared. The counters that check
 * updates are what text later prints for each function.
 */
#include <host/FaultInjector.h>

#include <string>

namespace glanceway_host
{

void FaultInjector::arm (const std::string& function, A_Err error, When when, int nth)
{
    Fault f;
    f.error = error;
    f.when = when;
    f.nth = nth < 1 ? 1 : nth;
    // A function has one fault at a time: arming it again replaces the old one and starts its
    // counts afresh.
    faults[function] = f;
}

void FaultInjector::failFunction (const std::string& function, A_Err error)          { arm (function, error, When::always, 1); }
void FaultInjector::failFunctionOnCall (const std::string& function, A_Err error, int n)   { arm (function, error, When::onlyNth, n); }
void FaultInjector::failFunctionFromCall (const std::string& function, A_Err error, int n) { arm (function, error, When::fromNth, n); }
void FaultInjector::failFunctionMatching (const std::string& function, A_Err error, const std::string& argumentsContaining)
{
    // The filter is set after arm, since arm stores a new Fault that would wipe out a filter set
    // earlier.
    arm (function, error, When::always, 1);
    faults[function].argumentsContaining = argumentsContaining;
}

bool FaultInjector::restoreFunction (const std::string& function)                    { return faults.erase (function) > 0; }

void FaultInjector::missingSuite (const std::string& name, A_long version)   { missing.insert ({ name, version }); }
bool FaultInjector::restoreSuite (const std::string& name, A_long version)   { return missing.erase ({ name, version }) > 0; }

bool FaultInjector::isSuiteMissing (const std::string& name, A_long version) const
{
    return missing.count ({ name, version }) != 0;
}

void FaultInjector::clear()
{
    // The running total in injected is not reset here.
    faults.clear();
    missing.clear();
}

A_Err FaultInjector::check (const std::string& function, const std::string& arguments)
{
    auto it = faults.find (function);
    if (it == faults.end())
        return A_Err_NONE;

    auto& f = it->second;
    // Calls whose arguments do not match return before the counter, so callsSinceArmed holds
    // matching calls only.
    if (! f.argumentsContaining.empty() && arguments.find (f.argumentsContaining) == std::string::npos)
        return A_Err_NONE;
    const int call = ++f.callsSinceArmed;
    bool fail = false;
    switch (f.when)
    {
        case When::always:  fail = true; break;
        // With nth at 3, onlyNth fails call 3 alone, while fromNth fails calls 3, 4 and onwards.
        case When::onlyNth: fail = call == f.nth; break;
        case When::fromNth: fail = call >= f.nth; break;
    }
    if (! fail)
        return A_Err_NONE;
    ++f.failed;
    ++injected;
    return f.error;
}

std::string FaultInjector::text() const
{
    auto ordinal = [] (int n)
    {
        const int lastTwo = n % 100, last = n % 10;
        // The last two digits are looked at first because 11, 12 and 13 break the pattern: 21
        // gives 21st, but 112 gives 112th.
        const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
        return std::to_string (n) + suffix;
    };
    std::string out;
    for (const auto& [function, f] : faults)
    {
        out += "  " + function + ": error " + std::to_string (f.error);
        switch (f.when)
        {
            case When::always:  out += " on every call"; break;
            case When::onlyNth: out += " on its " + ordinal (f.nth) + " call"; break;
            case When::fromNth: out += " from its " + ordinal (f.nth) + " call"; break;
        }
        if (! f.argumentsContaining.empty())
            out += " with arguments containing \"" + f.argumentsContaining + "\"";
        if (f.callsSinceArmed == 0)
            out += ": never called\n";
        else
            out += ": " + std::to_string (f.callsSinceArmed) + (f.callsSinceArmed == 1 ? " call, " : " calls, ")
                   + std::to_string (f.failed) + " failed\n";
    }
    for (const auto& [name, version] : missing)
        out += "  suite \"" + name + "\" " + std::to_string (version) + ": missing\n";
    return out;
}

} // namespace glanceway_host

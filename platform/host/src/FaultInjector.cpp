#include <host/FaultInjector.h>

namespace glanceway_host
{

void FaultInjector::arm (const std::string& function, A_Err error, When when, int nth)
{
    Fault f;
    f.error = error;
    f.when = when;
    f.nth = nth < 1 ? 1 : nth;
    faults[function] = f;
}

void FaultInjector::failFunction (const std::string& function, A_Err error)          { arm (function, error, When::always, 1); }
void FaultInjector::failFunctionOnCall (const std::string& function, A_Err error, int n)   { arm (function, error, When::onlyNth, n); }
void FaultInjector::failFunctionFromCall (const std::string& function, A_Err error, int n) { arm (function, error, When::fromNth, n); }
void FaultInjector::failFunctionMatching (const std::string& function, A_Err error, const std::string& argumentsContaining)
{
    arm (function, error, When::always, 1);
    faults[function].argumentsContaining = argumentsContaining;
}

void FaultInjector::restoreFunction (const std::string& function)                    { faults.erase (function); }

void FaultInjector::missingSuite (const std::string& name, A_long version)   { missing.insert ({ name, version }); }
void FaultInjector::restoreSuite (const std::string& name, A_long version)   { missing.erase ({ name, version }); }

bool FaultInjector::isSuiteMissing (const std::string& name, A_long version) const
{
    return missing.count ({ name, version }) != 0;
}

void FaultInjector::clear()
{
    faults.clear();
    missing.clear();
}

A_Err FaultInjector::check (const std::string& function, const std::string& arguments)
{
    auto it = faults.find (function);
    if (it == faults.end())
        return A_Err_NONE;

    auto& f = it->second;
    if (! f.argumentsContaining.empty() && arguments.find (f.argumentsContaining) == std::string::npos)
        return A_Err_NONE;
    const int call = ++f.callsSinceArmed;
    bool fail = false;
    switch (f.when)
    {
        case When::always:  fail = true; break;
        case When::onlyNth: fail = call == f.nth; break;
        case When::fromNth: fail = call >= f.nth; break;
    }
    if (! fail)
        return A_Err_NONE;
    ++injected;
    return f.error;
}

} // namespace glanceway_host

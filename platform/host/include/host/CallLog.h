#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <aegp/AEGP.h>

namespace glanceway_host
{

/** One call that crossed the boundary between the host and the module. */
struct CallLogEntry
{
    enum class Kind { suite, basicSuite, hook, entryPoint, panelCallback };

    std::uint64_t sequence = 0;
    Kind          kind = Kind::suite;
    std::string   function;   // "AEGP_IsShown", "AcquireSuite", "idleHook", "EntryPointFunc", ...
    std::string   arguments;  // key arguments, readable: match="QK Glanceway Main Panel"
    std::string   outputs;    // what the callee handed back besides the error: shown=1 frontmost=0
    A_Err         result = A_Err_NONE;
    bool          injected = false;   // the result came from the fault injector, the body did not run

    /** The readable form: `AEGP_IsShown(match="x") -> 0 shown=1 frontmost=0`. */
    std::string line() const;
};

/** The host's record of every suite call and hook call, in order, for tests to query and for the
    program to print. Owned by the StandInHost; it only grows until cleared. */
class CallLog
{
public:
    void add (CallLogEntry entry);
    void clear();
    void setEnabled (bool shouldRecord) { enabled = shouldRecord; }
    bool isEnabled() const              { return enabled; }

    const std::vector<CallLogEntry>& entries() const { return log; }
    std::size_t size() const                         { return log.size(); }

    /** Position marker: entries at or after it are "since the mark". */
    std::size_t mark() const { return log.size(); }

    /** Number of calls to a function (by exact name), optionally only since a mark. */
    std::size_t count (const std::string& function, std::size_t since = 0) const;
    bool contains (const std::string& function, std::size_t since = 0) const { return count (function, since) > 0; }

    /** Index of the first call to the function at or after `from` whose argument text contains
        `argumentsContaining`; -1 when there is none. */
    long indexOf (const std::string& function, std::size_t from = 0, const std::string& argumentsContaining = {}) const;

    /** All calls to one function, in order. */
    std::vector<CallLogEntry> callsTo (const std::string& function, std::size_t since = 0) const;

    /** The readable lines, optionally only those containing a text. */
    std::vector<std::string> lines (const std::string& containing = {}, std::size_t since = 0) const;

    /** All lines joined with newlines. */
    std::string text (std::size_t since = 0) const;

private:
    std::vector<CallLogEntry> log;
    std::uint64_t nextSequence = 1;
    bool enabled = true;
};

} // namespace glanceway_host

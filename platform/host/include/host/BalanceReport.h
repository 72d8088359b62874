#pragma once

#include <string>
#include <utility>
#include <vector>

#include <aegp/AEGP.h>

namespace glanceway_host
{

/** What the module took from the host and gave back: suites acquired and released per name and
    version, memory handles allocated and freed, render options made and disposed, frames checked
    out and in, every misuse the host refused (unknown handles, double frees, releases of suites
    not held, calls from another thread) and every call of a slot the host does not implement.
    A snapshot made by StandInHost::balance(). */
struct BalanceReport
{
    struct SuiteCount
    {
        std::string name;
        A_long version = 0;
        int acquired = 0;
        int released = 0;
    };

    std::vector<SuiteCount> suites;
    std::size_t memoryAllocated = 0, memoryFreed = 0, memoryFreedWhileLocked = 0;
    std::vector<std::string> memoryLive;
    std::size_t renderOptionsMade = 0, renderOptionsDisposed = 0;
    std::size_t framesCheckedOut = 0, framesCheckedIn = 0;
    std::vector<std::string> misuses;
    /** "unexpected call to AEGP_GetFirstProjItem (slot 0 of "AEGP Item Suite" 13)", with its count. */
    std::vector<std::pair<std::string, int>> unexpectedCalls;
    int callsFromOtherThreads = 0;

    /** Suites still held (acquired more often than released). */
    std::vector<SuiteCount> suitesStillHeld() const;
    /** One line per imbalance or misuse; empty when everything balances. */
    std::vector<std::string> problems() const;
    bool ok() const { return problems().empty(); }
    /** A readable report of all counts and problems. */
    std::string text() const;
};

} // namespace glanceway_host

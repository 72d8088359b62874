/*
 * Turns paired counters for suites, memory handles, render options and frames into a verdict on
 * whether everything taken was given back. problems() compares each pair and writes a line for
 * each mismatch or misuse, while text() prints the totals and then lets problems() choose between
 * OK and a list. An empty result from problems() is what counts as balanced, so a new check
 * belongs there to reach both outputs. The methods are const and only read the fields.
 */
#include <host/BalanceReport.h>

namespace glanceway_host
{

// Keeps only suites with more acquires than releases. One released too often is left out here,
// although problems() does report it.
std::vector<BalanceReport::SuiteCount> BalanceReport::suitesStillHeld() const
{
    std::vector<SuiteCount> out;
    for (const auto& s : suites)
        if (s.acquired > s.released)
            out.push_back (s);
    return out;
}

std::vector<std::string> BalanceReport::problems() const
{
    std::vector<std::string> p;
    for (const auto& s : suites)
    {
        if (s.acquired > s.released)
            p.push_back ("suite \"" + s.name + "\" " + std::to_string (s.version) + " acquired "
                         + std::to_string (s.acquired) + " times, released " + std::to_string (s.released));
        else if (s.released > s.acquired)
            p.push_back ("suite \"" + s.name + "\" " + std::to_string (s.version) + " released "
                         + std::to_string (s.released) + " times, acquired only " + std::to_string (s.acquired));
    }
    // The live handles are named only when the totals differ, and all on the same line: 3
    // allocated and 2 freed gives "memory handles: 3 allocated, 2 freed; leaked: ...".
    if (memoryAllocated != memoryFreed)
    {
        std::string line = "memory handles: " + std::to_string (memoryAllocated) + " allocated, "
                           + std::to_string (memoryFreed) + " freed";
        for (const auto& l : memoryLive)
            line += "; leaked: " + l;
        p.push_back (line);
    }
    if (memoryFreedWhileLocked > 0)
        p.push_back (std::to_string (memoryFreedWhileLocked) + " memory handle(s) freed while locked");
    if (renderOptionsMade != renderOptionsDisposed)
        p.push_back ("render options: " + std::to_string (renderOptionsMade) + " made, "
                     + std::to_string (renderOptionsDisposed) + " disposed");
    if (framesCheckedOut != framesCheckedIn)
        p.push_back ("frames: " + std::to_string (framesCheckedOut) + " checked out, "
                     + std::to_string (framesCheckedIn) + " checked in");
    if (callsFromOtherThreads > 0)
        p.push_back (std::to_string (callsFromOtherThreads) + " suite call(s) from a thread other than the host's");
    for (const auto& m : misuses)
        p.push_back ("misuse: " + m);
    // The count is added only above one, so a single call yields just its text, and three yield
    // the text followed by ", 3 times".
    for (const auto& [what, count] : unexpectedCalls)
        p.push_back (what + (count > 1 ? ", " + std::to_string (count) + " times" : std::string()));
    return p;
}

std::string BalanceReport::text() const
{
    std::string t;
    t += "suites (acquired/released):\n";
    if (suites.empty())
        t += "  none\n";
    // The marker appears for a surplus in either direction, 2/1 as well as 1/2.
    for (const auto& s : suites)
        t += "  \"" + s.name + "\" " + std::to_string (s.version) + ": " + std::to_string (s.acquired) + "/"
             + std::to_string (s.released) + (s.acquired == s.released ? "" : "  <- unbalanced") + "\n";
    t += "memory handles: " + std::to_string (memoryAllocated) + " allocated, " + std::to_string (memoryFreed) + " freed\n";
    t += "render options: " + std::to_string (renderOptionsMade) + " made, " + std::to_string (renderOptionsDisposed) + " disposed\n";
    t += "frames: " + std::to_string (framesCheckedOut) + " checked out, " + std::to_string (framesCheckedIn) + " checked in\n";
    const auto p = problems();
    if (p.empty())
        t += "balance: OK\n";
    else
    {
        t += "balance: " + std::to_string (p.size()) + " problem(s)\n";
        for (const auto& line : p)
            t += "  " + line + "\n";
    }
    return t;
}

} // namespace glanceway_host

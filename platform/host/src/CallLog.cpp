/*
 * Keeps call entries in the order they were added and answers searches over them. The since and
 * from arguments, like the result of indexOf(), are positions in the current list and not sequence
 * numbers; a start at or past the end finds nothing.
 */
#include <host/CallLog.h>

namespace glanceway_host
{

std::string CallLogEntry::line() const
{
    std::string s = function + "(" + arguments + ") -> " + std::to_string (result);
    if (injected)
        s += " (injected)";
    if (! outputs.empty())
        s += " " + outputs;
    return s;
}

void CallLog::add (CallLogEntry entry)
{
    // An entry dropped while disabled uses up no sequence number, so recorded numbers have no gap
    // from it.
    if (! enabled)
        return;
    entry.sequence = nextSequence++;
    log.push_back (std::move (entry));
}

void CallLog::clear()
{
    // nextSequence is left alone, so numbering carries on while positions restart at 0; positions
    // taken earlier no longer fit.
    log.clear();
}

std::size_t CallLog::count (const std::string& function, std::size_t since) const
{
    std::size_t n = 0;
    for (std::size_t i = since; i < log.size(); ++i)
        if (log[i].function == function)
            ++n;
    return n;
}

// The result counts from the start of the log, not from the argument, so passing result + 1 finds
// the next match.
long CallLog::indexOf (const std::string& function, std::size_t from, const std::string& argumentsContaining) const
{
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].function == function
             && (argumentsContaining.empty() || log[i].arguments.find (argumentsContaining) != std::string::npos))
            return (long) i;
    return -1;
}

std::vector<CallLogEntry> CallLog::callsTo (const std::string& function, std::size_t since) const
{
    std::vector<CallLogEntry> out;
    for (std::size_t i = since; i < log.size(); ++i)
        if (log[i].function == function)
            out.push_back (log[i]);
    return out;
}

std::vector<std::string> CallLog::lines (const std::string& containing, std::size_t since) const
{
    std::vector<std::string> out;
    for (std::size_t i = since; i < log.size(); ++i)
    {
        // The filter sees the formatted line, so it can also match the result or "(injected)".
        auto l = log[i].line();
        if (containing.empty() || l.find (containing) != std::string::npos)
            out.push_back (std::move (l));
    }
    return out;
}

std::string CallLog::text (std::size_t since) const
{
    std::string out;
    for (std::size_t i = since; i < log.size(); ++i)
        out += log[i].line() + "\n";
    return out;
}

} // namespace glanceway_host

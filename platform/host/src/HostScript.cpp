/*
 * Turns a line-based script into a list of typed steps and a list of problems. parseFile reads the
 * bytes, turns away unreadable or binary content and hands the text to parse, which trims each
 * line, splits it into words and lets the first word choose how the rest is checked. A line that
 * isn't blank or a comment yields either one step or one problem, and parsing goes on after a
 * problem, so a single pass reports them all. problemText formats the problems for display.
 */
#include <host/HostScript.h>
#include <host/HostFiles.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace glanceway_host
{

namespace
{
    bool isSpace (char c) { return c == ' ' || c == '\t'; }

    std::string trim (const std::string& s)
    {
        // A carriage return counts as space at the ends, so scripts with CRLF line ends, which
        // parseFile reads in binary, parse like the others.
        std::size_t a = 0, b = s.size();
        while (a < b && (isSpace (s[a]) || s[a] == '\r'))
            ++a;
        while (b > a && (isSpace (s[b - 1]) || s[b - 1] == '\r'))
            --b;
        return s.substr (a, b - a);
    }

    std::vector<std::string> words (const std::string& s)
    {
        std::vector<std::string> out;
        std::size_t i = 0;
        while (i < s.size())
        {
            while (i < s.size() && isSpace (s[i]))
                ++i;
            const auto start = i;
            while (i < s.size() && ! isSpace (s[i]))
                ++i;
            // Spaces at the end of the text leave an empty run, which must not become a word.
            if (i > start)
                out.push_back (s.substr (start, i - start));
        }
        return out;
    }

    // A whole decimal number, nothing before or after it.
    bool whole (const std::string& s, long& out)
    {
        // strtol itself would skip leading white space and accept a plus sign, so the first
        // character is checked here. A lone "-" passes this test and fails below, where end has
        // not moved.
        if (s.empty() || ! (s[0] == '-' || (s[0] >= '0' && s[0] <= '9')))
            return false;
        // strtol sets errno on overflow but doesn't clear it, so an old value would make a good
        // number look bad.
        errno = 0;
        char* end = nullptr;
        out = std::strtol (s.c_str(), &end, 10);
        return errno == 0 && end != nullptr && *end == 0 && end != s.c_str();
    }

    bool endsWithPng (const std::string& name)
    {
        // At least one character must stand before the extension: ".png" alone has four and is
        // refused.
        if (name.size() < 5)
            return false;
        std::string tail = name.substr (name.size() - 4);
        for (auto& c : tail)
            c = (char) ((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
        return tail == ".png";
    }
}

HostScript HostScript::parse (const std::string& text)
{
    using Kind = Step::Kind;
    HostScript script;
    std::istringstream in (text);
    std::string raw;
    int lineNumber = 0;

    while (std::getline (in, raw))
    {
        ++lineNumber;
        const auto line = trim (raw);
        if (line.empty() || line[0] == '#')
            continue;

        // The trimmed line is not empty and starts with a non-space, so there is at least one word
        // and w[0] exists.
        const auto w = words (line);
        const auto& keyword = w[0];
        // What follows the keyword, as written: names may hold spaces.
        const auto rest = trim (line.substr (keyword.size()));

        Step step;
        step.line = lineNumber;
        step.source = line;
        std::string problem;

        // These helpers fill the step even when they set a problem; that does no harm, because a
        // step with a problem is dropped at the end of the loop.
        auto needsName = [&] (Kind k, const char* what)
        {
            step.kind = k;
            step.text = rest;
            if (rest.empty())
                problem = keyword + " needs " + what;
        };
        auto needsCount = [&] (Kind k, long limit, const char* what)
        {
            step.kind = k;
            // The order matters: the word count guards w[1], and whole must have filled
            // step.number before the range is tested.
            if (w.size() != 2 || ! whole (w[1], step.number) || step.number < 0 || step.number > limit)
                problem = keyword + " takes one number of " + what + " from 0 to " + std::to_string (limit);
        };

        if (keyword == "select")        needsName (Kind::select, "a project item's name");
        else if (keyword == "activate") needsName (Kind::activate, "a project item's name");
        else if (keyword == "menu")     needsName (Kind::menu, "a Window menu entry's name");
        else if (keyword == "deselect")
        {
            step.kind = Kind::deselect;
            if (w.size() != 1)
                problem = "deselect takes nothing after it";
        }
        else if (keyword == "ticks")    needsCount (Kind::ticks, maxTicks, "idle ticks");
        else if (keyword == "wait")     needsCount (Kind::wait, maxWaitMs, "milliseconds");
        else if (keyword == "flyout")
        {
            step.kind = Kind::flyout;
            // Where long has 64 bits, whole accepts 3000000000; the int limits refuse it here.
            if (w.size() != 2 || ! whole (w[1], step.number) || step.number < INT_MIN || step.number > INT_MAX)
                problem = "flyout takes one command id (a whole number)";
        }
        else if (keyword == "scheme")
        {
            step.kind = Kind::scheme;
            // A wrong number of words leaves the text empty, which then fails the test for the two
            // names.
            step.text = w.size() == 2 ? w[1] : "";
            if (step.text != "dark" && step.text != "light")
                problem = "scheme takes dark or light";
        }
        else if (keyword == "frontmost")
        {
            step.kind = Kind::frontmost;
            const std::string v = w.size() == 2 ? w[1] : "";
            if (v == "on" || v == "off")
                step.on = v == "on";
            else
                problem = "frontmost takes on or off";
        }
        else if (keyword == "resize")
        {
            step.kind = Kind::resize;
            long width = 0, height = 0;
            // "640x480" splits at the first x into "640" and "480". "640x480x2" leaves "480x2" for
            // the height, which whole refuses.
            const auto x = w.size() == 2 ? w[1].find ('x') : std::string::npos;
            if (x == std::string::npos || ! whole (w[1].substr (0, x), width) || ! whole (w[1].substr (x + 1), height)
                 || width < 1 || height < 1 || width > maxPanelSide || height > maxPanelSide)
                problem = "resize takes WIDTHxHEIGHT, each from 1 to " + std::to_string (maxPanelSide);
            // The casts may cut a value that was out of range, but then the problem is already set
            // and the step is not kept.
            step.width = (int) width;
            step.height = (int) height;
        }
        else if (keyword == "picker")
        {
            long c[3] = {};
            if (w.size() == 2 && w[1] == "cancel")
                step.kind = Kind::pickerCancel;
            else if (w.size() == 4 && whole (w[1], c[0]) && whole (w[2], c[1]) && whole (w[3], c[2])
                     && c[0] >= 0 && c[0] <= 255 && c[1] >= 0 && c[1] <= 255 && c[2] >= 0 && c[2] <= 255)
            {
                step.kind = Kind::pickerColor;
                step.red = (int) c[0];
                step.green = (int) c[1];
                step.blue = (int) c[2];
            }
            else
            {
                step.kind = Kind::pickerColor;
                problem = "picker takes RED GREEN BLUE (each 0 to 255) or cancel";
            }
        }
        else if (keyword == "snapshot")
        {
            needsName (Kind::snapshot, "a file name ending in .png");
            // An empty name already has its problem from needsName, which this test must not
            // replace.
            if (problem.empty() && ! endsWithPng (rest))
                problem = "snapshot takes a file name ending in .png";
        }
        else if (keyword == "print")
        {
            const std::string what = w.size() == 2 ? w[1] : "";
            if (what == "flyout")   step.kind = Kind::printFlyout;
            else if (what == "log") step.kind = Kind::printLog;
            else                    problem = "print takes flyout or log";
        }
        else if (keyword == "fail")
        {
            step.kind = Kind::failFunction;
            if (w.size() >= 2)
                step.text = w[1];
            // "fail NAME 4 from 2" has five words and gives error 4, nth 2 and fromNth. The
            // three-word form leaves nth and when at the step's defaults.
            const bool counted = w.size() == 5 && (w[3] == "on" || w[3] == "from");
            if ((w.size() != 3 && ! counted) || ! whole (w[2], step.number) || step.number == 0
                 || step.number < INT32_MIN || step.number > INT32_MAX
                 || (counted && (! whole (w[4], step.nth) || step.nth < 1 || step.nth > INT32_MAX)))
                problem = "fail takes FUNCTION ERROR [on N | from N]: a host function, a non-zero error number "
                          "and, for one call or from one call on, the call's number counted from 1";
            if (counted)
                step.when = w[3] == "on" ? Step::When::onlyNth : Step::When::fromNth;
        }
        else if (keyword == "missing" || (keyword == "restore" && w.size() >= 2 && w[1] == "suite"))
        {
            // The suite's name may hold spaces: everything up to the version, which is last.
            step.kind = keyword == "missing" ? Kind::missingSuite : Kind::restoreSuite;
            // rest starts with the word "suite" here, so dropping five characters leaves name and
            // version. "missing suite Some Suite 13" becomes "Some Suite 13", and the last space
            // parts "Some Suite" from 13.
            const auto nameAndVersion = w.size() >= 2 && w[1] == "suite" ? trim (rest.substr (5)) : std::string();
            const auto space = nameAndVersion.find_last_of (" \t");
            if (space != std::string::npos)
                step.text = trim (nameAndVersion.substr (0, space));
            // The empty text is tested first: without a space there is no version to cut out, and
            // the name has stayed empty.
            if (step.text.empty() || ! whole (nameAndVersion.substr (space + 1), step.number) || step.number < 0
                 || step.number > INT32_MAX)
                problem = keyword + " takes suite NAME VERSION: a suite's name and version";
        }
        else if (keyword == "restore")
        {
            // "restore suite" went to the branch above, so a function's name is all that can
            // follow here.
            step.kind = Kind::restoreFunction;
            step.text = w.size() == 2 ? w[1] : "";
            if (step.text.empty())
                problem = "restore takes a host function's name, or suite and a suite's name and version";
        }
        else
            problem = "unknown step \"" + keyword + "\"";

        // The single place where a line is sorted into steps or problems; each branch above only
        // fills step and problem.
        if (problem.empty())
            script.steps.push_back (step);
        else
            script.problems.push_back ({ lineNumber, problem });
    }
    return script;
}

HostScript HostScript::parseFile (const std::string& path)
{
    std::ifstream in (HostFiles::pathOf (path), std::ios::binary);
    if (! in)
    {
        HostScript script;
        script.problems.push_back ({ 0, "cannot read the script " + path });
        return script;
    }
    const std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    // A NUL byte is taken as the sign of a binary file, and nothing of it is parsed.
    if (text.find ('\0') != std::string::npos)
    {
        HostScript script;
        script.problems.push_back ({ 0, path + " is not a text file" });
        return script;
    }
    return parse (text);
}

std::string HostScript::problemText (const std::string& scriptName) const
{
    std::string out;
    // One line per problem: "name:12: message", or "name: message" when the line is 0.
    for (const auto& p : problems)
        out += scriptName + (p.line > 0 ? ":" + std::to_string (p.line) : std::string()) + ": " + p.message + "\n";
    return out;
}

} // namespace glanceway_host

/*
 * Stores text values by section and key and keeps them in a line-based file of [section] and
 * key=value lines. Escaping on the way out and unescaping on the way in let names and values hold
 * any byte, line breaks included. parse builds a separate table and swaps it in only when the
 * whole text is good. A file that exists but could not be loaded is remembered in protectedPath,
 * and saveToFile then refuses to overwrite it.
 */
#include <host/PersistentData.h>
#include <host/HostFiles.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace glanceway_host
{

namespace
{
    const char* const fileHeader = "# glanceway-host persistent data";

    // alsoEscape names the characters that would end the field early, and escapeLeadingMarkers is
    // for keys, which begin a line and could pass for a section or a comment. The key "#a=b"
    // becomes \x23a\x3Db. Bytes from 0x80 up are written unchanged.
    std::string escape (const std::string& s, const char* alsoEscape, bool escapeLeadingMarkers)
    {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i)
        {
            const auto c = (unsigned char) s[i];
            const bool leadingMarker = escapeLeadingMarkers && i == 0 && (c == '[' || c == '#');
            if (c == '\\')      out += "\\\\";
            else if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else if (c < 0x20 || c == 0x7F || leadingMarker || std::strchr (alsoEscape, (char) c) != nullptr)
            {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            else
                out += (char) c;
        }
        return out;
    }

    int hexValue (char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reverses escape and refuses any sequence it does not know. On failure out holds only the
    // part decoded so far.
    bool unescape (const std::string& s, std::string& out)
    {
        out.clear();
        for (std::size_t i = 0; i < s.size(); ++i)
        {
            if (s[i] != '\\')
            {
                out += s[i];
                continue;
            }
            if (++i >= s.size())
                return false;
            switch (s[i])
            {
                case '\\': out += '\\'; break;
                case 'n':  out += '\n'; break;
                case 'r':  out += '\r'; break;
                case 't':  out += '\t'; break;
                case 'x':
                {
                    // i stands on the x and both digits must exist. For \x3D, i is 1 and the size
                    // 4, so index 3 is still inside; 3 * 16 + 13 gives 61, the "=".
                    if (i + 2 >= s.size())
                        return false;
                    const int hi = hexValue (s[i + 1]), lo = hexValue (s[i + 2]);
                    if (hi < 0 || lo < 0)
                        return false;
                    out += (char) (hi * 16 + lo);
                    i += 2;
                    break;
                }
                default: return false;
            }
        }
        return true;
    }
}

// An empty optional means the entry is absent, which differs from an entry whose value is empty.
std::optional<std::string> PersistentData::get (const std::string& section, const std::string& key) const
{
    auto s = data.find (section);
    if (s == data.end())
        return std::nullopt;
    auto k = s->second.find (key);
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

void PersistentData::set (const std::string& section, const std::string& key, const std::string& value)
{
    data[section][key] = value;
}

bool PersistentData::remove (const std::string& section, const std::string& key)
{
    auto s = data.find (section);
    if (s == data.end() || s->second.erase (key) == 0)
        return false;
    // Drops a section with its last key, so serialise does not write a bare heading for it.
    if (s->second.empty())
        data.erase (s);
    return true;
}

std::string PersistentData::serialise() const
{
    std::string out = std::string (fileHeader) + "\n";
    for (const auto& [section, keys] : data)
    {
        out += "[" + escape (section, "]", false) + "]\n";
        for (const auto& [key, value] : keys)
            out += escape (key, "=", true) + "=" + escape (value, "", false) + "\n";
    }
    return out;
}

// Stops at the first bad line and leaves the present data as it was.
PersistentData::LoadOutcome PersistentData::parse (const std::string& text)
{
    LoadOutcome outcome;
    Sections parsed;
    std::string current;
    bool haveSection = false;

    auto fail = [&] (int line, const std::string& why)
    {
        outcome.status = LoadOutcome::Status::malformed;
        outcome.line = line;
        outcome.message = "line " + std::to_string (line) + ": " + why;
        return outcome;
    };

    std::size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size())
    {
        auto end = text.find ('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr (pos, end - pos);
        // May point one past the end after a last line without a newline; the loop condition then
        // ends the reading.
        pos = end + 1;
        ++lineNumber;

        // The writer escapes every carriage return, so a raw one can only be a line ending
        // left by an editor.
        if (! line.empty() && line.back() == '\r')
            line.pop_back();

        // Comments and blank lines are not kept, so the next save leaves them out.
        if (line.empty() || line[0] == '#')
            continue;

        if (line[0] == '[')
        {
            // Also catches a lone "[", whose last character is not "]", so the substr below has at
            // least two characters to strip.
            if (line.back() != ']')
                return fail (lineNumber, "a section line must end with ]");
            if (! unescape (line.substr (1, line.size() - 2), current))
                return fail (lineNumber, "bad escape in section name");
            haveSection = true;
            // Creates the section even if no keys follow. A heading that occurs twice continues
            // the same section, and a key repeated across both parts is still refused.
            parsed[current];
            continue;
        }

        // The first "=" divides the line, since one inside a key is written as \x3D. A value may
        // hold it raw: a=b=c gives key "a" and value "b=c".
        const auto eq = line.find ('=');
        if (eq == std::string::npos)
            return fail (lineNumber, "expected key=value");
        if (! haveSection)
            return fail (lineNumber, "key before any [section]");
        std::string key, value;
        if (! unescape (line.substr (0, eq), key) || ! unescape (line.substr (eq + 1), value))
            return fail (lineNumber, "bad escape");
        auto& keys = parsed[current];
        if (keys.count (key) != 0)
            return fail (lineNumber, "key given twice");
        keys[key] = value;
    }

    data = std::move (parsed);
    outcome.status = LoadOutcome::Status::loaded;
    return outcome;
}

PersistentData::LoadOutcome PersistentData::loadFromFile (const std::string& path)
{
    LoadOutcome outcome;
    std::error_code ec;
    const auto status = std::filesystem::status (HostFiles::pathOf (path), ec);
    // A missing file is the normal first run: the path is not protected, so a later save can
    // create it.
    if (status.type() == std::filesystem::file_type::not_found)
    {
        outcome.status = LoadOutcome::Status::noFile;
        outcome.message = "no file yet";
        return outcome;
    }

    std::ifstream in (HostFiles::pathOf (path), std::ios::binary);
    std::stringstream buffer;
    if (in)
        buffer << in.rdbuf();
    // The directory test is needed because on some systems opening a directory as a stream
    // succeeds.
    if (! in || in.bad() || std::filesystem::is_directory (status))
    {
        // Saving now would replace contents that never reached memory.
        protectedPath = path;
        outcome.status = LoadOutcome::Status::unreadable;
        outcome.message = "cannot read " + path;
        return outcome;
    }

    outcome = parse (buffer.str());
    if (! outcome.ok())
    {
        protectedPath = path;
        outcome.message = path + ": " + outcome.message;
    }
    return outcome;
}

// Writes a temporary file in full and then puts it in place of the old one, so a failed write
// leaves the old file untouched. whyNot may be null.
bool PersistentData::saveToFile (const std::string& path, std::string* whyNot) const
{
    if (! protectedPath.empty() && protectedPath == path)
    {
        if (whyNot != nullptr)
            *whyNot = path + " could not be read when it was loaded; it is left as it is";
        return false;
    }

    // Beside the target, with the process id in the name so that two running hosts do not write to
    // the same temporary file.
    const std::string temp = path + ".tmp" + std::to_string (HostFiles::processId());
    std::error_code ignored;
    {
        // The inner block closes the stream before the replacement, as Windows can refuse to move
        // a file that is still open.
        std::ofstream out (HostFiles::pathOf (temp), std::ios::binary | std::ios::trunc);
        out << serialise();
        // Output is buffered, so a full disk may show only at the flush; the stream is tested
        // after it.
        out.flush();
        if (! out)
        {
            std::filesystem::remove (HostFiles::pathOf (temp), ignored);
            if (whyNot != nullptr)
                *whyNot = "cannot write " + temp;
            return false;
        }
    }
    std::string replaceError;
    if (! HostFiles::replace (temp, path, replaceError))
    {
        std::filesystem::remove (HostFiles::pathOf (temp), ignored);
        if (whyNot != nullptr)
            *whyNot = replaceError;
        return false;
    }
    return true;
}

} // namespace glanceway_host

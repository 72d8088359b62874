#pragma once

#include <map>
#include <optional>
#include <string>

namespace glanceway_host
{

/** The host's application persistent data: sections of keys holding byte strings, which the module
    reaches through the application blob of "AEGP Persistent Data Suite" 3. It survives between runs
    in a text file of the host's own (see serialise()). Owned by the StandInHost. */
class PersistentData
{
public:
    struct LoadOutcome
    {
        enum class Status { loaded, noFile, unreadable, malformed };
        Status status = Status::noFile;
        int line = 0;            // for malformed: the first bad line (1-based)
        std::string message;     // readable reason

        bool ok() const { return status == Status::loaded || status == Status::noFile; }
    };

    std::optional<std::string> get (const std::string& section, const std::string& key) const;
    void set (const std::string& section, const std::string& key, const std::string& value);
    bool remove (const std::string& section, const std::string& key);
    void clear() { data.clear(); }

    using Sections = std::map<std::string, std::map<std::string, std::string>>;
    const Sections& sections() const { return data; }

    /** The file format: a comment line, then for each section a line "[name]" and for each key a
        line "key=value". Bytes that would break the format (backslash, control bytes, and "]" in
        section names, "=" in keys) are written as \\, \n, \r, \t or \xHH; all other bytes (UTF-8
        included) stand as they are. */
    std::string serialise() const;
    /** Replaces the data with the parsed text; on a malformed text the data is left unchanged. */
    LoadOutcome parse (const std::string& text);

    /** Reads the file. A missing file is a first run (empty data, ok); an unreadable or malformed
        file leaves the data unchanged and remembers not to overwrite that file (saveToFile refuses),
        so a broken file is never lost. */
    LoadOutcome loadFromFile (const std::string& path);
    /** Writes the data to the file through a temporary file renamed into place. False, with a
        reason, when the file cannot be written or its earlier load failed. */
    bool saveToFile (const std::string& path, std::string* whyNot = nullptr) const;

private:
    Sections data;
    std::string protectedPath;   // a file whose load failed: never overwritten
};

} // namespace glanceway_host

/*
 * Turns JSON text into a tree of JsonValue objects and offers lookup by member name and printable
 * type names. JsonValue::parse runs a parser over the text in a single forward pass: value picks a
 * reader by the first character, and the object and array readers call value again for their
 * contents. The readers share one read position, and each leaves it just past what it consumed.
 * The first failure records a message with its place, and false travels up through every caller,
 * so parsing stops there.
 */
#include <host/JsonValue.h>
#include <text/Utf8.h>

#include <cmath>
#include <cstdlib>

namespace glanceway_host
{

/** The recursive-descent reader behind JsonValue::parse. */
class JsonParser
{
public:
    // Keeps a reference to the text, not a copy, so the string must outlive the parser.
    JsonParser (const std::string& t, int depthLimit) : maxDepth (depthLimit), s (t) {}

    // Empty or blank input fails in value with "unexpected end of the document".
    bool document (JsonValue& out)
    {
        skipSpace();
        if (! value (out, 0))
            return false;
        skipSpace();
        // Readers stop where their own syntax ends, so this check is what rejects leftovers such
        // as the 1 in "01" or the x in "truex".
        if (pos != s.size())
            return fail ("unexpected text after the document");
        return true;
    }

    std::string error;

private:
    const int maxDepth;
    const std::string& s;
    std::size_t pos = 0;

    bool fail (const std::string& why)
    {
        int line = 1, column = 1;
        for (std::size_t i = 0; i < pos && i < s.size(); ++i)
        {
            if (s[i] == '\n') { ++line; column = 1; }
            else ++column;
        }
        error = "line " + std::to_string (line) + ", column " + std::to_string (column) + ": " + why;
        return false;
    }

    void skipSpace()
    {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\n' || s[pos] == '\r'))
            ++pos;
    }

    // Advances only on a full match, so value can try one word after another from the same
    // position. pos must not exceed the text's size, or compare throws.
    bool literal (const char* word)
    {
        const std::string w (word);
        if (s.compare (pos, w.size(), w) != 0)
            return false;
        pos += w.size();
        return true;
    }

    // Expects pos on the value's first character: callers skip white space beforehand.
    bool value (JsonValue& out, int depth)
    {
        // The outermost value has depth 0 and contents are one deeper than their container, which
        // bounds the recursion and so the stack. With a limit of 1, "[1]" and "[[]]" pass, but
        // "[[1]]" fails at the number, whose depth is 2.
        if (depth > maxDepth)
            return fail ("nested too deeply");
        if (pos >= s.size())
            return fail ("unexpected end of the document");
        const char c = s[pos];
        if (c == '{') return object (out, depth);
        if (c == '[') return arrayValue (out, depth);
        if (c == '"') { out.kind = JsonValue::Type::string; return stringValue (out.text); }
        if (c == '-' || (c >= '0' && c <= '9')) return numberValue (out);
        if (literal ("true"))  { out.kind = JsonValue::Type::boolean; out.flag = true; return true; }
        if (literal ("false")) { out.kind = JsonValue::Type::boolean; out.flag = false; return true; }
        if (literal ("null"))  { out.kind = JsonValue::Type::null; return true; }
        return fail ("unexpected character");
    }

    bool object (JsonValue& out, int depth)
    {
        out.kind = JsonValue::Type::object;
        ++pos;
        skipSpace();
        // The empty object is accepted only here. After a comma the loop insists on another name,
        // so "{"a":1,}" is refused.
        if (pos < s.size() && s[pos] == '}') { ++pos; return true; }
        for (;;)
        {
            skipSpace();
            if (pos >= s.size() || s[pos] != '"')
                return fail ("expected a member name");
            std::string key;
            if (! stringValue (key))
                return false;
            skipSpace();
            if (pos >= s.size() || s[pos] != ':')
                return fail ("expected ':'");
            ++pos;
            skipSpace();
            JsonValue v;
            if (! value (v, depth + 1))
                return false;
            // Must run before key is moved into fields. The scan is linear per member, so the cost
            // grows with the square of an object's member count.
            for (const auto& f : out.fields)
                if (f.first == key)
                    return fail ("member \"" + key + "\" given twice");
            out.fields.emplace_back (std::move (key), std::move (v));
            skipSpace();
            if (pos < s.size() && s[pos] == ',') { ++pos; continue; }
            if (pos < s.size() && s[pos] == '}') { ++pos; return true; }
            return fail ("expected ',' or '}'");
        }
    }

    bool arrayValue (JsonValue& out, int depth)
    {
        out.kind = JsonValue::Type::array;
        ++pos;
        skipSpace();
        // As with objects, only a bracket right after the opening one may stand without a value;
        // in "[1,]" value meets the ']' and fails.
        if (pos < s.size() && s[pos] == ']') { ++pos; return true; }
        for (;;)
        {
            skipSpace();
            JsonValue v;
            if (! value (v, depth + 1))
                return false;
            out.elements.push_back (std::move (v));
            skipSpace();
            if (pos < s.size() && s[pos] == ',') { ++pos; continue; }
            if (pos < s.size() && s[pos] == ']') { ++pos; return true; }
            return fail ("expected ',' or ']'");
        }
    }

    // Reads exactly four hex digits of either case, most significant first, and leaves pos behind
    // them: "00e9" gives 0xE9.
    bool hex4 (char32_t& out)
    {
        if (pos + 4 > s.size())
            return fail ("short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = s[pos++];
            int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (v < 0)
                return fail ("bad \\u escape");
            out = out * 16 + (char32_t) v;
        }
        return true;
    }

    // Serves both member names and string values; pos must be on the opening quote. Bytes outside
    // escapes are copied unchanged, without a check that they form valid UTF-8.
    bool stringValue (std::string& out)
    {
        ++pos;   // opening quote
        out.clear();
        while (pos < s.size())
        {
            const char c = s[pos++];
            if (c == '"')
                return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // non-ASCII text would be refused as control characters.
            if ((unsigned char) c < 0x20)
                return fail ("control character in a string");
            if (c != '\\')
            {
                out += c;
                continue;
            }
            // A backslash as the very last character leaves the loop and is reported as an
            // unterminated string.
            if (pos >= s.size())
                break;
            const char e = s[pos++];
            switch (e)
            {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                {
                    char32_t cp = 0;
                    if (! hex4 (cp))
                        return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF)
                    {
                        char32_t low = 0;
                        if (pos + 1 < s.size() && s[pos] == '\\' && s[pos + 1] == 'u')
                        {
                            pos += 2;
                            if (! hex4 (low))
                                return false;
                        }
                        if (low < 0xDC00 || low > 0xDFFF)
                            return fail ("unpaired surrogate in \\u escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    else if (cp >= 0xDC00 && cp <= 0xDFFF)
                        return fail ("unpaired surrogate in \\u escape");
                    Utf8::appendCodePoint (out, cp);
                    break;
                }
                default: return fail ("bad escape");
            }
        }
        return fail ("unterminated string");
    }

    // Checks the JSON grammar by hand first, because strtod also accepts forms JSON forbids, such
    // as hexadecimal or a bare trailing point.
    bool numberValue (JsonValue& out)
    {
        const std::size_t start = pos;
        if (s[pos] == '-') ++pos;
        if (pos >= s.size() || ! (s[pos] >= '0' && s[pos] <= '9'))
            return fail ("bad number");
        // A leading zero ends the integer part, so no further digits are taken after it.
        if (s[pos] == '0') ++pos;
        else while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
        if (pos < s.size() && s[pos] == '.')
        {
            ++pos;
            if (pos >= s.size() || ! (s[pos] >= '0' && s[pos] <= '9'))
                return fail ("bad number");
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
        }
        if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E'))
        {
            ++pos;
            if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
            if (pos >= s.size() || ! (s[pos] >= '0' && s[pos] <= '9'))
                return fail ("bad number");
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
        }
        out.kind = JsonValue::Type::number;
        out.value = std::strtod (s.substr (start, pos - start).c_str(), nullptr);
        // An overflowing number such as 1e999 comes back from strtod as infinity and is refused.
        if (! std::isfinite (out.value))
            return fail ("number out of range");
        return true;
    }
};

// Returns null when no member has that name. The pointer refers into fields, so it is valid only
// while this value lives and its fields are not changed.
const JsonValue* JsonValue::find (const std::string& key) const
{
    for (const auto& f : fields)
        if (f.first == key)
            return &f.second;
    return nullptr;
}

JsonValue::ParseResult JsonValue::parse (const std::string& text, int maxDepth)
{
    ParseResult r;
    JsonParser p (text, maxDepth);
    r.ok = p.document (r.value);
    if (! r.ok)
    {
        r.error = p.error;
        // Drops the partly built tree, so a failed parse hands back a default value along with the
        // error.
        r.value = JsonValue {};
    }
    return r;
}

// The names carry their article so that they fit into a sentence; "?" is left for a value outside
// the enumeration.
const char* JsonValue::typeName (Type t)
{
    switch (t)
    {
        case Type::null:    return "null";
        case Type::boolean: return "a boolean";
        case Type::number:  return "a number";
        case Type::string:  return "a string";
        case Type::array:   return "an array";
        case Type::object:  return "an object";
    }
    return "?";
}

} // namespace glanceway_host

#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace glanceway_host
{

/** A parsed JSON value: null, boolean, number, string (UTF-8), array or object (keys in order of
    appearance). Parsing is strict (RFC 8259, no trailing commas or comments) with a nesting limit
    (64 unless the reader of a format asks for more), so a hostile file fails with a line and
    column instead of exhausting the stack. */
class JsonValue
{
public:
    enum class Type { null, boolean, number, string, array, object };

    Type type() const { return kind; }
    bool isNull() const   { return kind == Type::null; }
    bool isBool() const   { return kind == Type::boolean; }
    bool isNumber() const { return kind == Type::number; }
    bool isString() const { return kind == Type::string; }
    bool isArray() const  { return kind == Type::array; }
    bool isObject() const { return kind == Type::object; }

    bool boolean() const              { return flag; }
    double number() const             { return value; }
    const std::string& string() const { return text; }
    const std::vector<JsonValue>& array() const { return elements; }
    const std::vector<std::pair<std::string, JsonValue>>& members() const { return fields; }

    /** The member with this key, or null when absent (or this is no object). */
    const JsonValue* find (const std::string& key) const;

    struct ParseResult;
    static ParseResult parse (const std::string& text, int maxDepth = 64);

    static const char* typeName (Type t);

private:
    friend class JsonParser;
    Type kind = Type::null;
    bool flag = false;
    double value = 0;
    std::string text;
    std::vector<JsonValue> elements;
    std::vector<std::pair<std::string, JsonValue>> fields;
};

struct JsonValue::ParseResult
{
    bool ok = false;
    JsonValue value;
    std::string error;   // "line 3, column 7: ..."
};

} // namespace glanceway_host

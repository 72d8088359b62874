// The stand-ins' one UTF-8 encoder (platform/text), over its cases: the expected bytes are the
// Unicode standard's encodings, written out by hand.
#include <text/Utf8.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Takes unsigned char because a braced 0xC3 would be a narrowing error for a signed char. The
    // length comes from the list, so a zero byte would not cut the string short.
    std::string bytes (std::initializer_list<unsigned char> list)
    {
        return std::string (list.begin(), list.end());
    }

    // One row: the 16-bit units to encode, the UTF-8 expected for them, and a name that is printed
    // when the row fails.
    struct Utf16Case
    {
        const char* name;
        std::u16string units;
        std::string utf8;
    };

    // Built on the first call and shared by the tests that walk it. No row may hold a zero unit,
    // since the zero-terminated test runs the same rows and would stop there.
    const std::vector<Utf16Case>& utf16Cases()
    {
        // A pair joins as 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner becomes EF BF BD
        // (U+FFFD), one for each lone unit. In the last row only the first high is replaced, as
        // the second still pairs with the low.
        static const std::vector<Utf16Case> cases {
            { "empty",                       u"",                                 "" },
            { "ascii",                       u"Az~",                              "Az~" },
            { "last one-byte U+007F",        { 0x007F },                          bytes ({ 0x7F }) },
            { "first two-byte U+0080",       { 0x0080 },                          bytes ({ 0xC2, 0x80 }) },
            { "two-byte U+00E9",             { 0x00E9 },                          bytes ({ 0xC3, 0xA9 }) },
            { "last two-byte U+07FF",        { 0x07FF },                          bytes ({ 0xDF, 0xBF }) },
            { "first three-byte U+0800",     { 0x0800 },                          bytes ({ 0xE0, 0xA0, 0x80 }) },
            { "three-byte U+20AC",           { 0x20AC },                          bytes ({ 0xE2, 0x82, 0xAC }) },
            { "last three-byte U+FFFF",      { 0xFFFF },                          bytes ({ 0xEF, 0xBF, 0xBF }) },
            { "pair: first four-byte",       { 0xD800, 0xDC00 },                  bytes ({ 0xF0, 0x90, 0x80, 0x80 }) },
            { "pair: U+1F600",               { 0xD83D, 0xDE00 },                  bytes ({ 0xF0, 0x9F, 0x98, 0x80 }) },
            { "pair: last, U+10FFFF",        { 0xDBFF, 0xDFFF },                  bytes ({ 0xF4, 0x8F, 0xBF, 0xBF }) },
            { "pair amid text",              { 'a', 0xD83D, 0xDE00, 'b' },        bytes ({ 'a', 0xF0, 0x9F, 0x98, 0x80, 'b' }) },
            { "lone high at the end",        { 'a', 0xD83D },                     bytes ({ 'a', 0xEF, 0xBF, 0xBD }) },
            { "lone high before a letter",   { 0xD83D, 'b' },                     bytes ({ 0xEF, 0xBF, 0xBD, 'b' }) },
            { "lone low",                    { 'a', 0xDE00, 'b' },                bytes ({ 'a', 0xEF, 0xBF, 0xBD, 'b' }) },
            { "low before high: two lone",   { 0xDE00, 0xD83D },                  bytes ({ 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD }) },
            { "two highs, then a low",       { 0xD83D, 0xD83D, 0xDE00 },          bytes ({ 0xEF, 0xBF, 0xBD, 0xF0, 0x9F, 0x98, 0x80 }) },
        };
        return cases;
    }

    // Copies unit by unit without joining surrogates, so D83D DE00 stays two units in the wider
    // type.
    template <typename Unit>
    std::basic_string<Unit> widen (const std::u16string& units)
    {
        return std::basic_string<Unit> (units.begin(), units.end());
    }
}

TEST (Utf8Encoder, Utf16UnitsInEachWidth)
{
    for (const auto& c : utf16Cases())
    {
        EXPECT_EQ (Utf8::fromUnits (c.units), c.utf8) << c.name;
        // UTF-16 text held in 32-bit units (as on Linux, where wchar_t is 32 bits) keeps its pairs.
        EXPECT_EQ (Utf8::fromUnits (widen<char32_t> (c.units)), c.utf8) << c.name << " (char32_t)";
        EXPECT_EQ (Utf8::fromUnits (widen<wchar_t> (c.units)), c.utf8) << c.name << " (wchar_t)";
    }
}

TEST (Utf8Encoder, ZeroTerminatedTextStopsAtItsZero)
{
    for (const auto& c : utf16Cases())
    {
        EXPECT_EQ (Utf8::fromTerminated (c.units.c_str()), c.utf8) << c.name;
        EXPECT_EQ (Utf8::fromTerminated (widen<wchar_t> (c.units).c_str()), c.utf8) << c.name << " (wchar_t)";
    }

    // Four units, with both zeros written out because a braced list adds no terminator.
    const char16_t withZero[] = { 'a', 0, 'b', 0 };
    EXPECT_EQ (Utf8::fromTerminated (withZero), "a");
    // The count of 3 takes in the zero and the b after it. The expected string needs its length
    // too, or it would end at the zero.
    EXPECT_EQ (Utf8::fromUnits (withZero, 3), std::string ("a\0b", 3));
    // The cast gives the null pointer a unit type; null reads as empty text.
    EXPECT_EQ (Utf8::fromTerminated ((const wchar_t*) nullptr), "");
}

TEST (Utf8Encoder, Utf32UnitsAndCodePoints)
{
    struct Case { char32_t cp; std::string utf8; };
    const Case cases[] = {
        { 0x41,     "A" },
        { 0xE9,     bytes ({ 0xC3, 0xA9 }) },
        { 0x20AC,   bytes ({ 0xE2, 0x82, 0xAC }) },
        { 0x1F600,  bytes ({ 0xF0, 0x9F, 0x98, 0x80 }) },
        { 0x10FFFF, bytes ({ 0xF4, 0x8F, 0xBF, 0xBF }) },
        { 0x110000, bytes ({ 0xEF, 0xBF, 0xBD }) },      // beyond Unicode
        { 0xD800,   bytes ({ 0xEF, 0xBF, 0xBD }) },      // a surrogate is no code point
        { 0xDFFF,   bytes ({ 0xEF, 0xBF, 0xBD }) },
    };

    for (const auto& c : cases)
    {
        // Starts non-empty to show that the encoder appends and keeps what was there.
        std::string appended ("x");
        Utf8::appendCodePoint (appended, c.cp);
        EXPECT_EQ (appended, "x" + c.utf8) << std::hex << (unsigned) c.cp;

        // The same value as a one-unit string: 0xD800 has no partner here, so both routes must
        // give the replacement bytes.
        const std::u32string one (1, c.cp);
        EXPECT_EQ (Utf8::fromUnits (one), c.utf8) << std::hex << (unsigned) c.cp;
    }
}

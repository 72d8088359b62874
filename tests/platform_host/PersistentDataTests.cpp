// The application's persistent data: the suite's string calls and the file between runs.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    // Checks the store behind the persistent data suite at three levels: the text format by
    // itself, the file a host reads at its start and writes at unload, and the string calls a
    // module makes. The values in this table each contain something the format also uses as
    // syntax, or something that could be lost on the way, such as line breaks, control bytes,
    // outer spaces or no text at all. Host tests that share a file run one host after the other,
    // so that whatever the second one knows must have come from disk.
    const std::pair<std::string, std::string> awkwardValues[] =
    {
        { "settings", "<?xml version=\"1.0\"?>\n<Glanceway>\n  <Settings a=\"1\"/>\n</Glanceway>\n" },
        { "empty", "" },
        { "backslashes", "C:\\Users\\x\\n is not a newline" },
        { "controls", std::string ("tab\there\rcr\x01\x7F") },
        { "=starts with equals", "a=b=c" },
        { "[looks like a section]", "[x]" },
        { "#looks like a comment", "# not a comment" },
        { "utf8", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC" },
        { "  spaces  ", "  kept  " },
    };
}

TEST (PersistentData, EveryValueSurvivesTheFileRoundTrip)
{
    TempDir dir;
    PersistentData written;
    for (const auto& [key, value] : awkwardValues)
        written.set ("BrindlecoveGlanceway", key, value);
    // A closing bracket ends a section header in the file, so inside a name it has to be escaped.
    written.set ("Section ] with bracket", "k", "v");
    ASSERT_TRUE (written.saveToFile (dir.file ("prefs.txt")));

    PersistentData read;
    const auto outcome = read.loadFromFile (dir.file ("prefs.txt"));
    ASSERT_EQ (outcome.status, PersistentData::LoadOutcome::Status::loaded) << outcome.message;
    // Comparing whole maps also catches keys that were added or split, which looking up the known
    // keys would miss.
    EXPECT_EQ (read.sections(), written.sections());

    // The file stays one line per key, readable.
    const auto text = readText (dir.file ("prefs.txt"));
    EXPECT_NE (text.find ("[BrindlecoveGlanceway]\n"), std::string::npos);
    // The line break inside the value is written as a backslash and an n, which is what keeps the
    // value on one line.
    EXPECT_NE (text.find ("settings=<?xml version=\"1.0\"?>\\n<Glanceway>\\n"), std::string::npos) << text;
}

TEST (PersistentData, TheHostReadsTheFileAtStartAndWritesItAtUnload)
{
    TempDir dir;
    auto options = windowlessOptions();
    options.persistentDataFile = dir.file ("data.txt");
    for (int run = 1; run <= 2; ++run)
    {
        StandInHost host (options);
        // On the first run the file does not exist yet, and that counts as a good load with no
        // data.
        EXPECT_TRUE (host.persistentDataLoad().ok());
        ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE);
        host.unload();
        EXPECT_EQ (host.persistentDataSaveProblem(), "");
        // The fixture adds one to its counter per load: "1" after the first run, "2" after the
        // second, which had to read the first one's file.
        EXPECT_EQ (host.persistentData().get ("FixtureSection", "runs"), std::optional<std::string> (std::to_string (run)));
    }
    EXPECT_NE (readText (dir.file ("data.txt")).find ("runs=2"), std::string::npos);
}

TEST (PersistentData, AMalformedFileIsReportedAndNeverOverwritten)
{
    // Each text breaks one rule: a key before any section, a line without an equals sign, an
    // unknown escape, an escape with one hex digit instead of two, an unclosed header, and a key
    // given twice.
    const char* broken[] =
    {
        "key-before-section=1\n",
        "[s]\nno equals sign here\n",
        "[s]\nk=bad escape \\q\n",
        "[s]\nk=cut escape \\x4\n",
        "[s\nk=v\n",
        "[s]\nk=1\nk=2\n",
    };
    for (const char* text : broken)
    {
        TempDir dir;
        const auto path = dir.file ("data.txt");
        writeText (path, text);
        auto options = windowlessOptions();
        options.persistentDataFile = path;
        {
            StandInHost host (options);
            EXPECT_EQ (host.persistentDataLoad().status, PersistentData::LoadOutcome::Status::malformed) << text;
            EXPECT_GT (host.persistentDataLoad().line, 0) << text;
            // Nothing read before the bad line is kept: with the doubled key, the good k=1 is
            // dropped as well.
            EXPECT_TRUE (host.persistentData().sections().empty());
            // The module still loads and stores its values in memory. At unload the host declines
            // to save and keeps the reason.
            ASSERT_EQ (host.loadModule (HOST_FIXTURE), A_Err_NONE);
            host.unload();
            EXPECT_NE (host.persistentDataSaveProblem(), "") << text;
        }
        // Read after the host is gone, so a late write from its destructor would be caught too.
        EXPECT_EQ (readText (path), text);
    }
}

TEST (PersistentData, CarriageReturnLineEndingsAreRead)
{
    PersistentData d;
    EXPECT_TRUE (d.parse ("# comment\r\n[s]\r\nk=v\r\n").ok());
    // The carriage return belongs to the line ending, so it must not end up in the value.
    EXPECT_EQ (d.get ("s", "k"), std::optional<std::string> ("v"));
}

TEST (PersistentDataSuite, GetStringCopiesAtMostTheBufferAndReportsTheFullSize)
{
    StandInHost host (windowlessOptions());
    auto* pd = acquireSuite<AEGP_PersistentDataSuite3> (host, kAEGPPersistentDataSuite, 3);
    AEGP_PersistentBlobH blob = nullptr;
    ASSERT_EQ (pd->AEGP_GetApplicationBlob (&blob), A_Err_NONE);
    ASSERT_EQ (pd->AEGP_SetString (blob, "S", "K", "abcdefgh"), A_Err_NONE);

    struct Case { A_u_long max; std::string expected; };
    // The value needs 9 bytes with its terminator. A limit of 9 holds it whole, 8 leaves room for
    // 7 characters, and 1 for the terminator alone.
    for (const auto& c : { Case { 100, "abcdefgh" }, Case { 9, "abcdefgh" }, Case { 8, "abcdefg" }, Case { 5, "abcd" }, Case { 1, "" } })
    {
        char buf[16];
        // The filler makes any byte written beyond the limit visible.
        std::memset (buf, '#', sizeof buf);
        A_u_long full = 0;
        ASSERT_EQ (pd->AEGP_GetString (blob, "S", "K", "", c.max, buf, &full), A_Err_NONE);
        EXPECT_EQ (std::string (buf), c.expected) << c.max;
        // The size is that of the stored value, 8 characters and the terminator, whatever the
        // limit was.
        EXPECT_EQ (full, 9u) << c.max;
        // Looks at the first byte after the limit: for 5 that is buf[5], which must still be the
        // filler. The index is held at 15 to stay inside the array.
        EXPECT_EQ (buf[std::min<std::size_t> (c.max, 15)], c.max < 15 ? '#' : buf[15]) << "wrote past the buffer at " << c.max;
    }

    // A missing key gives the default; the size pointer may be left out.
    char buf[16] = {};
    EXPECT_EQ (pd->AEGP_GetString (blob, "S", "absent", "dflt", sizeof buf, buf, nullptr), A_Err_NONE);
    EXPECT_STREQ (buf, "dflt");
    // Handing out a default does not store it.
    EXPECT_FALSE (host.persistentData().get ("S", "absent").has_value());

    // Only the application blob exists.
    EXPECT_NE (pd->AEGP_GetString ((AEGP_PersistentBlobH) &host, "S", "K", "", sizeof buf, buf, nullptr), A_Err_NONE);
    EXPECT_NE (pd->AEGP_SetString (blob, "S", "K", nullptr), A_Err_NONE);
    // The refused null value left the earlier one in place.
    EXPECT_EQ (host.persistentData().get ("S", "K"), std::optional<std::string> ("abcdefgh"));
}

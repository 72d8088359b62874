// Reading a module's registration resource from its ELF section, and checking it, without ever
// running the module.
#include "TestSupport.h"

#include <host/ElfSectionReader.h>
#include <host/RegistrationResource.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>

using namespace glanceway_host;
using namespace host_tests;

namespace
{
    // Exercises the two stages of reading a registration resource: ElfSectionReader takes the
    // bytes of a named section out of an ELF64 image, and RegistrationResource checks and decodes
    // them. readFromModule goes through both from a path. The failure tests mostly take good
    // fixture bytes, alter a copy in memory and expect a particular status or message. The helpers
    // rd and wr handle little-endian fields for that and do no range checks, so offsets must lie
    // inside the buffer.
    std::uint64_t rd (const std::vector<std::uint8_t>& b, std::size_t at, int width)
    {
        std::uint64_t v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | b[at + (std::size_t) i];
        return v;
    }

    // Stores the low byte first, the reverse of rd: 0x1234 with width 2 becomes 34 12. Bits above
    // the width are dropped and the buffer is never grown.
    void wr (std::vector<std::uint8_t>& b, std::size_t at, int width, std::uint64_t v)
    {
        for (int i = 0; i < width; ++i)
            b[at + (std::size_t) i] = (std::uint8_t) (v >> (8 * i));
    }

    // Offset of the section header named `name` in an ELF64 image (test-side, independent walk).
    std::size_t sectionHeaderOf (const std::vector<std::uint8_t>& f, const std::string& name)
    {
        // In the ELF64 header these are the file offset of the section headers, their count, and
        // the index of the section that holds the section names.
        const auto shoff = rd (f, 0x28, 8), shnum = rd (f, 0x3C, 2), shstrndx = rd (f, 0x3E, 2);
        // Section headers are 64 bytes each, and the field at 0x18 is the section's offset in the
        // file.
        const auto strOff = rd (f, shoff + shstrndx * 64 + 0x18, 8);
        for (std::uint64_t i = 0; i < shnum; ++i)
        {
            const auto h = shoff + i * 64;
            // A header begins with the offset of its name in the name table. Names there are
            // zero-terminated, which is where the std::string stops.
            if (std::string (reinterpret_cast<const char*> (f.data() + strOff + rd (f, h, 4))) == name)
                return (std::size_t) h;
        }
        // Zero can mean "not found" because the ELF header itself occupies offset 0, so no section
        // header starts there.
        return 0;
    }

    std::vector<std::uint8_t> fixtureResource()
    {
        // The EXPECT only records a failure and the bytes are returned regardless, so the caller
        // asserts the size before it indexes into them.
        auto r = ElfSectionReader::readSectionFromFile (HOST_FIXTURE, ".pipl");
        EXPECT_TRUE (r.ok()) << r.message;
        return r.bytes;
    }
}

TEST (RegistrationResource, IsReadFromTheFileWithoutOpeningTheModule)
{
    // A copy of its own: the fixture file itself may still be mapped by another test's load that
    // failed (such a module stays mapped), which would say nothing about this read.
    TempDir dir;
    const auto module = dir.file ("Unopened.aex");
    writeBytes (module, readBytes (HOST_FIXTURE));

    // The dlopen call at the end uses RTLD_NOLOAD, which maps nothing and gives a handle only for
    // an object that is already loaded. A null result therefore shows that this read left the
    // module unloaded.
    const auto r = RegistrationResource::readFromModule (module);
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (r.resource.size, 142u);
    EXPECT_EQ (r.resource.kind, "AEgx");
    EXPECT_EQ (r.resource.name, "Fixture");
    EXPECT_EQ (r.resource.category, "General Plugin");
    EXPECT_EQ (r.resource.entryPoint, "EntryPointFunc");
    // The packed version carries the major number from bit 19 and the stage from bit 9, where 3
    // reads as release; the remaining fields are zero, hence 1.0.0 and build 0.
    EXPECT_EQ (r.resource.version, (1u << 19) | (3u << 9));
    EXPECT_EQ (r.resource.versionText(), "1.0.0 (release, build 0)");
    // Reading the resource must not have loaded the file.
    EXPECT_EQ (dlopen (module.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST (RegistrationResource, EntryPointNameIsTheResourcesOwn)
{
    // This second fixture names a different entry point, so a reader that assumed a fixed name
    // would fail here.
    const auto r = RegistrationResource::readFromModule (HOST_FIXTURE_ALT);
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (r.resource.entryPoint, "FixtureAltEntry");
}

TEST (ElfSectionReader, DamagedFilesFailClearly)
{
    const auto good = readBytes (HOST_FIXTURE);
    ASSERT_GT (good.size(), 4096u);
    const auto pipl = sectionHeaderOf (good, ".pipl");
    ASSERT_NE (pipl, 0u);

    struct Case
    {
        const char* what;
        std::function<std::vector<std::uint8_t>()> make;
        ElfSectionReader::Status expected;
    };
    // The header patches work as follows. Byte 4 set to 1 marks a 32-bit file. A name table index
    // equal to the section count is one past the last. An offset 10 bytes before the end leaves
    // too little room for the section. A size of ~0 - 4 makes offset plus size wrap round 64 bits,
    // so a plain sum would look small. Type 8 is a section that occupies no file bytes. Name
    // offset 0 gives an empty name, so the lookup finds nothing.
    const std::vector<Case> cases =
    {
        { "truncated before its section headers", [&] { return std::vector<std::uint8_t> (good.begin(), good.begin() + (long) (good.size() * 3 / 4)); },
          ElfSectionReader::Status::damaged },
        { "truncated inside the ELF header", [&] { return std::vector<std::uint8_t> (good.begin(), good.begin() + 40); },
          ElfSectionReader::Status::notElf64 },
        { "empty", [] { return std::vector<std::uint8_t>(); }, ElfSectionReader::Status::notElf64 },
        { "not an ELF file", [] { std::string t = "#!/bin/sh\necho this is not a module\n" + std::string (100, ' ');
                                  // The padding makes the text longer than the 64-byte ELF header,
                                  // so it has to be refused for its content and not for its
                                  // length.
                                  return std::vector<std::uint8_t> (t.begin(), t.end()); }, ElfSectionReader::Status::notElf64 },
        { "a 32-bit ELF file", [&] { auto b = good; b[4] = 1; return b; }, ElfSectionReader::Status::notElf64 },
        { "name table index out of range", [&] { auto b = good; wr (b, 0x3E, 2, rd (b, 0x3C, 2)); return b; },
          ElfSectionReader::Status::damaged },
        { "section offset beyond the file", [&] { auto b = good; wr (b, pipl + 0x18, 8, b.size() - 10); return b; },
          ElfSectionReader::Status::damaged },
        { "section size beyond the file", [&] { auto b = good; wr (b, pipl + 0x20, 8, ~0ull - 4); return b; },
          ElfSectionReader::Status::damaged },
        { "section without file bytes", [&] { auto b = good; wr (b, pipl + 0x04, 4, 8); return b; },
          ElfSectionReader::Status::sectionEmpty },
        { "section renamed", [&] { auto b = good; wr (b, pipl, 4, 0); return b; }, ElfSectionReader::Status::sectionMissing },
    };
    for (const auto& c : cases)
    {
        const auto r = ElfSectionReader::readSection (c.make(), ".pipl");
        EXPECT_EQ (r.status, c.expected) << c.what << ": " << r.message;
        // A failed read hands back no partial bytes and always explains itself in the message.
        EXPECT_TRUE (r.bytes.empty()) << c.what;
        EXPECT_FALSE (r.message.empty()) << c.what;
    }
}

TEST (ElfSectionReader, MissingSectionAndMissingFile)
{
    EXPECT_EQ (ElfSectionReader::readSectionFromFile (HOST_FIXTURE_NOPIPL, ".pipl").status, ElfSectionReader::Status::sectionMissing);
    EXPECT_EQ (ElfSectionReader::readSectionFromFile ("/nonexistent/module.aex", ".pipl").status, ElfSectionReader::Status::unreadable);
    const auto r = RegistrationResource::readFromModule (HOST_FIXTURE_NOPIPL);
    EXPECT_FALSE (r.ok);
    // resourceMissing is set in addition to the failure when the module has no such section at
    // all.
    EXPECT_TRUE (r.resourceMissing);
}

TEST (ElfSectionReader, SectionOfWrongSizeIsRefusedAsAResource)
{
    // The section header claims 140 bytes: the file is still readable, the resource is not.
    TempDir dir;
    auto bytes = readBytes (HOST_FIXTURE);
    const auto pipl = sectionHeaderOf (bytes, ".pipl");
    // Only the size field in the section header changes, from 142 to 140; the file's length and
    // contents stay. The reader returns the 140 bytes as asked, and the parser then finds the last
    // property reaching past them.
    wr (bytes, pipl + 0x20, 8, 140);
    writeBytes (dir.file ("short.aex"), bytes);

    const auto section = ElfSectionReader::readSectionFromFile (dir.file ("short.aex"), ".pipl");
    ASSERT_TRUE (section.ok());
    EXPECT_EQ (section.bytes.size(), 140u);
    const auto r = RegistrationResource::readFromModule (dir.file ("short.aex"));
    EXPECT_FALSE (r.ok);
    EXPECT_NE (r.message.find ("runs past the end"), std::string::npos) << r.message;
}

TEST (RegistrationResource, EveryBrokenRuleIsNamed)
{
    const auto good = fixtureResource();
    ASSERT_EQ (good.size(), 142u);
    // The unchanged bytes must parse first, so that each failure below comes from its one change.
    ASSERT_TRUE (RegistrationResource::parse (good).ok);

    // Offsets in the fixture's resource: properties at 10 (kind), 30 (name), 54 (catg), 86 (vers), 106 (8664).
    struct Case
    {
        const char* what;
        std::function<void (std::vector<std::uint8_t>&)> change;
        const char* messagePart;
    };
    // The header is 10 bytes, with the property count at 6. Each property has its vendor at +0,
    // key at +4, id at +8, data length at +12 and data from +16. The name property, 30 to 54, has
    // 8 data bytes, so a leading length of 12 overruns it. Entry point data fills 122 to 142, so
    // twenty 'A's leave no terminator. Keys are stored reversed: "eman" turns the category into a
    // second name.
    const std::vector<Case> cases =
    {
        { "version 2", [] (auto& b) { b[0] = 2; }, "resource version 2" },
        { "reserved field set", [] (auto& b) { b[3] = 1; }, "reserved" },
        { "four properties", [] (auto& b) { b[6] = 4; }, "4 properties, expected 5" },
        { "foreign vendor", [] (auto& b) { b[10] = 'X'; }, "vendor" },
        { "effect plug-in kind", [] (auto& b) { b[26] = 'f'; }, "not a general plug-in" },
        { "property id 1", [] (auto& b) { b[30 + 8] = 1; }, "has id 1" },
        { "length not a multiple of 4", [] (auto& b) { b[54 + 12] = 15; }, "multiple of 4" },
        { "name longer than its property", [] (auto& b) { b[30 + 16] = 12; }, "longer than the property" },
        { "entry point not terminated", [] (auto& b) { for (int i = 0; i < 20; ++i) b[122 + i] = 'A'; }, "not zero-terminated" },
        { "no entry point name", [] (auto& b) { b[122] = 0; }, "names no entry point" },
        { "a property twice", [] (auto& b) { b[54 + 4] = 'e'; b[54 + 5] = 'm'; b[54 + 6] = 'a'; b[54 + 7] = 'n'; }, "appears twice" },
        { "an unknown property", [] (auto& b) { b[86 + 4] = 'x'; }, "unexpected property" },
        { "trailing bytes", [] (auto& b) { b.insert (b.end(), 4, 0); }, "properties end at byte 142" },
        { "cut short", [] (auto& b) { b.resize (140); }, "runs past the end" },
        { "only a header", [] (auto& b) { b.resize (6); }, "too short" },
    };
    for (const auto& c : cases)
    {
        // The changes edit in place and some resize, so each case needs a fresh copy.
        auto bytes = good;
        c.change (bytes);
        const auto r = RegistrationResource::parse (bytes);
        EXPECT_FALSE (r.ok) << c.what;
        EXPECT_NE (r.message.find (c.messagePart), std::string::npos) << c.what << ": " << r.message;
    }
}

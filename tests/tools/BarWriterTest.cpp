/*
 * Checks that `ArchiveWriter` lays out the index and entry data byte for byte, and that the reader
 * finds each entry again under its lookup rules. When a name is added, one leading slash is
 * dropped, and duplicates are rejected ignoring ASCII case. Names longer than 65535 encoded bytes,
 * empty names and names with NUL are refused. `addUnchecked` skips these checks so that tests can
 * build archives with unreachable entries. `layout()` reports each entry's name, offset and size
 * in insertion order, and `finish()` can be called repeatedly with the same result.
 */
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

using namespace tools;
using tools::test::ascii;
using tools::test::bytes;
using tools::test::concat;

namespace {

std::vector<uint8_t> filler(size_t size, uint8_t seed)
{
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

}

// A worked example: two entries, the index ends at byte 42.
TEST(ArchiveWriter, WritesTheWorkedExampleIndexExactly)
{
    auto constants = filler(778, 1);
    auto jad = filler(67, 2);
    ArchiveWriter w;
    w.add("constants.bin", constants);
    w.add("app.jad", jad);
    auto bar = w.finish();

    // Index size is 2 + (2 + 13 + 8) + (2 + 7 + 8) = 42 (0x2A); "constants.bin" starts there with
    // 778 (0x30A) bytes, and "app.jad" starts at 42 + 778 = 820 (0x334) with 67 (0x43) bytes.
    auto expectedIndex = concat({
        bytes({ 0x00, 0x02 }),
        bytes({ 0x00, 0x0D }), ascii("constants.bin"), bytes({ 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x03, 0x0A }),
        bytes({ 0x00, 0x07 }), ascii("app.jad"), bytes({ 0x00, 0x00, 0x03, 0x34, 0x00, 0x00, 0x00, 0x43 }),
    });
    ASSERT_EQ(expectedIndex.size(), 42u);
    EXPECT_EQ(bar, concat({ expectedIndex, constants, jad }));
    EXPECT_EQ(bar.size(), 42u + 778u + 67u);

    auto layout = w.layout();
    ASSERT_EQ(layout.size(), 2u);
    EXPECT_EQ(layout[0].offset, 42);
    EXPECT_EQ(layout[0].size, 778);
    EXPECT_EQ(layout[1].offset, 820);
    EXPECT_EQ(layout[1].size, 67);
}

// A one-entry archive holding a three-string pool.
TEST(ArchiveWriter, WritesTheOneEntryExampleWithItsPool)
{
    ArchiveWriter w;
    w.add("/constants.bin", writeConstants({ u"c0", u"/s1", u"/s2" }));
    // The stored name loses its slash, so the index is 2 + 2 + 13 + 8 = 25 (0x19) bytes. The pool
    // is a 4-byte count and three length-prefixed strings, 4 + 4 + 5 + 5 = 18 (0x12) bytes.
    auto expected = concat({
        bytes({ 0x00, 0x01, 0x00, 0x0D }), ascii("constants.bin"),
        bytes({ 0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00, 0x12 }),
        bytes({ 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x63, 0x30, 0x00, 0x03, 0x2F, 0x73, 0x31, 0x00, 0x03, 0x2F, 0x73, 0x32 }),
    });
    EXPECT_EQ(w.finish(), expected);
}

TEST(ArchiveWriter, RoundTripsThroughTheReaderWithTheLookupRules)
{
    ArchiveWriter w;
    w.add("constants.bin", filler(778, 1));
    w.add("app.jad", filler(67, 2));
    w.add("empty.bin", {});
    w.add(u"n\u00E4me", bytes({ 9 }));
    auto bar = w.finish();

    ArchiveIndex index = readArchiveIndex(bar);
    ASSERT_TRUE(index.ok()) << index.errors.front();
    EXPECT_TRUE(index.warnings.empty());
    EXPECT_EQ(index.count, 4);
    ASSERT_EQ(index.records.size(), 4u);
    // Entry data starts right after the index with no gap.
    EXPECT_EQ(index.indexEnd, static_cast<size_t>(index.records[0].offset));

    struct Lookup {
        const char* request;
        const char* found; // nullptr: no match
    };
    // A lookup drops at most one leading slash and folds ASCII case, and the name must match in
    // full, not as a prefix.
    const Lookup table[] = {
        { "/constants.bin", "constants.bin" },
        { "constants.bin", "constants.bin" },
        { "/CONSTANTS.BIN", "constants.bin" },
        { "Constants.Bin", "constants.bin" },
        { "//constants.bin", nullptr },
        { "constants.bi", nullptr },
        { "constants.binx", nullptr },
        { "/app.jad", "app.jad" },
        { "APP.JAD", "app.jad" },
        { "EMPTY.BIN", "empty.bin" },
        { "n\xC3\xA4me", "n\xC3\xA4me" },
        { "N\xC3\xA4ME", "n\xC3\xA4me" },     // ASCII letters fold
        { "n\xC3\x84me", nullptr },           // U+00C4 is not U+00E4: only ASCII folds
        { "", nullptr },
        { "/", nullptr },
    };
    for (const auto& lookup : table) {
        SCOPED_TRACE(lookup.request);
        const ArchiveRecord* record = index.find(std::string_view(lookup.request));
        if (!lookup.found) {
            EXPECT_EQ(record, nullptr);
            continue;
        }
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name, utf8ToUtf16(lookup.found));
    }

    EXPECT_EQ(readArchiveEntry(bar, "/constants.bin"), filler(778, 1));
    EXPECT_EQ(readArchiveEntry(bar, "app.jad"), filler(67, 2));
    EXPECT_TRUE(readArchiveEntry(bar, "empty.bin").empty());
    EXPECT_THROW(readArchiveEntry(bar, "missing"), FormatError);
}

TEST(ArchiveWriter, AnEmptyArchiveIsTwoZeroBytes)
{
    ArchiveWriter w;
    EXPECT_EQ(w.finish(), bytes({ 0, 0 }));
    // Calling `finish` a second time still yields a readable archive.
    ArchiveIndex index = readArchiveIndex(w.finish());
    EXPECT_TRUE(index.ok());
    EXPECT_TRUE(index.records.empty());
}

TEST(ArchiveWriter, DropsExactlyOneLeadingSlash)
{
    ArchiveWriter w;
    w.add("/a/b", bytes({ 1 }));
    auto layout = w.layout();
    EXPECT_EQ(layout[0].name, u"a/b");
    EXPECT_TRUE(w.contains("a/b"));
    EXPECT_TRUE(w.contains("/A/B"));
}

TEST(ArchiveWriter, RejectsBadNames)
{
    struct Bad {
        const char* what;
        std::u16string name;
    };
    const Bad table[] = {
        { "empty", u"" },
        { "only a slash", u"/" },
        { "two leading slashes", u"//x" },
        { "NUL inside", std::u16string(u"a\0b", 3) },
        { "longer than 65535 bytes", std::u16string(65536, u'x') },
        { "65535 bytes after two-byte units", std::u16string(32768, u'\u00E9') },
    };
    for (const auto& bad : table) {
        SCOPED_TRACE(bad.what);
        ArchiveWriter w;
        EXPECT_THROW(w.add(std::u16string_view(bad.name), bytes({ 1 })), FormatError);
        // A rejected `add` leaves the writer without a new entry.
        EXPECT_EQ(w.entryCount(), 0u);
    }
    ArchiveWriter w;
    // 0xC3 starts a two-byte sequence that never gets its second byte.
    EXPECT_THROW(w.add(std::string_view("bad\xC3"), bytes({})), FormatError); // not UTF-8
    // The longest name that fits is accepted.
    EXPECT_NO_THROW(w.add(std::u16string_view(std::u16string(65535, u'x')), bytes({})));
}

TEST(ArchiveWriter, RejectsDuplicatesIgnoringAsciiCase)
{
    ArchiveWriter w;
    w.add("Data.bin", bytes({ 1 }));
    EXPECT_THROW(w.add("data.bin", bytes({ 2 })), FormatError);
    EXPECT_THROW(w.add("/DATA.BIN", bytes({ 2 })), FormatError);
    EXPECT_THROW(w.add("Data.bin", bytes({ 2 })), FormatError);
    EXPECT_NO_THROW(w.add("data.bin2", bytes({ 2 })));
    EXPECT_NO_THROW(w.add(u"D\u00C4ta.bin", bytes({ 2 })));
    EXPECT_NO_THROW(w.add(u"D\u00E4ta.bin", bytes({ 2 }))); // differs outside ASCII: a different name
    // The accepted names are Data.bin, data.bin2 and the two names with non-ASCII vowels.
    EXPECT_EQ(w.entryCount(), 4u);
}

TEST(ArchiveWriter, UncheckedEntriesBuildBrokenFixtures)
{
    ArchiveWriter w;
    w.add("dup", bytes({ 1 }));
    w.addUnchecked(u"DUP", bytes({ 2 }));
    w.addUnchecked(u"/lead", bytes({ 3 }));
    auto bar = w.finish();
    ArchiveIndex index = readArchiveIndex(bar);
    EXPECT_TRUE(index.ok());
    // "DUP" folds to the same name as "dup", and "/lead" cannot be reached because a lookup strips
    // its slash.
    EXPECT_EQ(index.warnings.size(), 2u); // unreachable DUP, unreachable /lead
    ASSERT_NE(index.find(std::string_view("dup")), nullptr);
    EXPECT_EQ(index.find(std::string_view("DUP"))->number, 0u); // the first match wins
    EXPECT_EQ(index.find(std::string_view("/lead")), nullptr);
    // Dropping one of the two slashes leaves "/lead", which matches entry 2 as stored.
    EXPECT_EQ(index.find(std::string_view("//lead"))->number, 2u);
}

TEST(ArchiveWriter, CheckedNamesCannotShadowUncheckedOnes)
{
    ArchiveWriter w;
    w.addUnchecked(u"Twin", bytes({ 1 }));
    // Checked adds compare against all stored names, including unchecked ones, under the same case
    // folding.
    EXPECT_THROW(w.add("twin", bytes({ 2 })), FormatError);
    EXPECT_TRUE(w.contains("TWIN"));
    w.addUnchecked(u"/hidden", bytes({ 3 }));
    EXPECT_FALSE(w.contains("/hidden")); // a lookup drops the '/' and misses it
    // The checked name is stored as "hidden", which does not collide with the stored "/hidden".
    EXPECT_NO_THROW(w.add("/hidden", bytes({ 4 })));
}

TEST(ArchiveWriter, OutputIsDeterministicAndFinishIsRepeatable)
{
    auto build = [] {
        ArchiveWriter w;
        w.add("b", bytes({ 1, 2 }));
        w.add("a", bytes({ 3 }));
        return w;
    };
    ArchiveWriter first = build();
    ArchiveWriter second = build();
    EXPECT_EQ(first.finish(), second.finish());
    EXPECT_EQ(first.finish(), first.finish());
    // Manifest order, not name order.
    EXPECT_EQ(first.layout()[0].name, u"b");
}

TEST(ArchiveWriter, HoldsAtMost32767Entries)
{
    ArchiveWriter w;
    for (int i = 0; i < kMaxArchiveEntries; ++i)
        w.add(std::to_string(i), {});
    EXPECT_THROW(w.add("one more", {}), FormatError);
    // The limit of 32767, the largest positive signed 16-bit count, holds for unchecked adds too.
    EXPECT_THROW(w.addUnchecked(u"one more", {}), FormatError);
    auto bar = w.finish();
    ArchiveIndex index = readArchiveIndex(bar);
    EXPECT_TRUE(index.ok());
    EXPECT_EQ(index.count, 32767);
    EXPECT_EQ(index.records.size(), 32767u);
}

TEST(ArchiveWriter, IndexSizeIsTwoPlusRecords)
{
    EXPECT_EQ(archiveIndexSize({}), 2);
    EXPECT_EQ(archiveIndexSize({ u"constants.bin", u"app.jad" }), 42);
    // A single NUL unit counts as two name bytes, matching the two-byte encoding modified UTF-8
    // uses for NUL.
    EXPECT_EQ(archiveIndexSize({ std::u16string(1, u'\0') }), 2 + 2 + 2 + 8);
}

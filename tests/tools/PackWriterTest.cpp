/*
 * Checks the bytes the pack writer lays out and the inputs it refuses. Entries are added in order,
 * may be split into sub-pack files at chosen entry indexes, and are finished into a base file plus
 * sub-packs. The base file starts with 16-bit little-endian fields: the entry count E, the file
 * count S, and each file's first entry index F. Every file then lists 32-bit offsets, counted from
 * its own start, for its entries and its end, followed by each entry's format byte and payload.
 */
#include "tools/formats/FormatError.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/PackWriter.h"
#include "tests/tools/TestBytes.h"

#include <gtest/gtest.h>

using namespace tools;
using tools::test::bytes;

namespace {

// Spans are views, so the result holds the base file, then each sub-pack in file order, only while
// files lives.
std::vector<std::span<const uint8_t>> spansOf(const PackFiles& files)
{
    std::vector<std::span<const uint8_t>> out;
    for (size_t i = 0; i < files.fileCount(); ++i)
        out.push_back(files.file(i));
    return out;
}

}

TEST(PackWriter, WorkedExampleBytes)
{
    PackWriter pack;
    pack.add(0x00, bytes({ 0xAA, 0xBB }));
    pack.add(0x07, bytes({ 0xCC }));
    PackFiles files = pack.finish();
    // The header is 2+2+2+3*4 = 18 bytes, so entry 0 (format 00, then AA BB) runs from 18 to 21
    // and entry 1 (07 CC) runs from 21 to the end at 23.
    EXPECT_EQ(files.base, bytes({ 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x17, 0x00,
                                  0x00, 0x00, 0x00, 0xAA, 0xBB, 0x07, 0xCC }));
    EXPECT_TRUE(files.subPacks.empty());
}

TEST(PackWriter, SubPackFilesCarryTheirOwnOffsets)
{
    PackWriter pack;
    pack.add(1, bytes({ 1, 1 }));
    // addEmpty writes no bytes, not even a format byte, so entry 1 starts and ends at 25 and
    // readPack reports it without a format.
    pack.addEmpty();
    pack.splitAt(2);
    pack.add(3, {});
    pack.add(4, bytes({ 4 }));
    pack.splitAt(4);
    pack.add(5, bytes({ 5, 5, 5 }));
    PackFiles files = pack.finish();
    ASSERT_EQ(files.fileCount(), 3u);
    // Base: E = 5, S = 3, F = {0, 2, 4}, then offsets of entries 0 and 1 from the file start.
    EXPECT_EQ(files.base, bytes({ 5, 0, 3, 0, 0, 0, 2, 0, 4, 0, 22, 0, 0, 0, 25, 0, 0, 0, 25, 0, 0, 0, 1, 1, 1 }));
    // Sub-pack 1: entries 2 (format only) and 3; offsets count from its own start.
    EXPECT_EQ(files.subPacks[0], bytes({ 12, 0, 0, 0, 13, 0, 0, 0, 15, 0, 0, 0, 3, 4, 4 }));
    EXPECT_EQ(files.subPacks[1], bytes({ 8, 0, 0, 0, 12, 0, 0, 0, 5, 5, 5, 5 }));

    PackContents contents = readPack(spansOf(files));
    EXPECT_EQ(contents.entryCount, 5);
    EXPECT_EQ(contents.firstEntries, (std::vector<int32_t> { 0, 2, 4 }));
    ASSERT_EQ(contents.entries.size(), 5u);
    EXPECT_FALSE(contents.entries[1].format.has_value());
    EXPECT_EQ(contents.entries[2].file, 1);
    EXPECT_EQ(*contents.entries[2].format, 3);
    EXPECT_TRUE(contents.entries[2].payload.empty());
    EXPECT_EQ(contents.entries[4].file, 2);
    EXPECT_EQ(std::vector<uint8_t>(contents.entries[4].payload.begin(), contents.entries[4].payload.end()), bytes({ 5, 5, 5 }));

    EXPECT_EQ(subPackName(u"/sprite.pk", u".", 2), u"/sprite.pk.2");
    EXPECT_EQ(subPackName(u"p", u"_", 17), u"p_17");
}

TEST(PackWriter, RefusesWhatThePackCannotHold)
{
    PackWriter pack;
    EXPECT_THROW(pack.splitAt(0), FormatError);
    EXPECT_THROW(pack.splitAt(32768), FormatError);
    pack.splitAt(3);
    // A split index that is already used, or that lies below the last split, is refused.
    EXPECT_THROW(pack.splitAt(3), FormatError);
    EXPECT_THROW(pack.splitAt(2), FormatError);
    pack.add(0, {});
    pack.add(0, {});
    pack.add(0, {});
    // After this throw the same writer stays usable: one more entry gives the last sub-pack
    // something, and finish then succeeds.
    EXPECT_THROW(pack.finish(), FormatError) << "the sub-pack from entry 3 would have no entries";
    pack.add(0, {});
    EXPECT_NO_THROW(pack.finish());

    PackWriter full;
    for (int32_t i = 0; i < kMaxPackEntries; ++i)
        full.addEmpty();
    EXPECT_THROW(full.addEmpty(), FormatError);
}

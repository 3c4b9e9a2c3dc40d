/*
 * Checks how `readArchiveIndex` copes with damaged archives, building inputs either with
 * `ArchiveWriter` or byte by byte with `ByteWriter`. As the hand-built inputs show, the index is a
 * big-endian 16-bit count followed by records, each a 2-byte name length, the name, a 32-bit
 * offset and a 32-bit size. Truncated or invalid records become errors, and the reader keeps every
 * record read before the damage. Entries whose offset and size fall outside the archive stay in
 * the index but are flagged and cannot be read.
 */
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ByteWriter.h"
#include "tools/formats/FormatError.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

using namespace tools;
using tools::test::bytes;

namespace {

// Seven entries with payloads, so the index has records to lose.
std::vector<uint8_t> sevenEntries()
{
    // Payloads differ in length (10 to 16 bytes) and fill byte, so each entry's data is distinct.
    ArchiveWriter w;
    for (int i = 0; i < 7; ++i)
        w.add("entry" + std::to_string(i), std::vector<uint8_t>(static_cast<size_t>(10 + i), static_cast<uint8_t>(i)));
    return w.finish();
}

// Substring match, so tests can check an error or warning without depending on its full wording.
bool mentions(const std::vector<std::string>& messages, const std::string& needle)
{
    for (const auto& m : messages) {
        if (m.find(needle) != std::string::npos)
            return true;
    }
    return false;
}

}

TEST(ArchiveReader, TruncatedIndexKeepsTheRecordsBeforeTheDamage)
{
    auto full = sevenEntries();
    ArchiveIndex complete = readArchiveIndex(full);
    ASSERT_TRUE(complete.ok());
    ASSERT_EQ(complete.records.size(), 7u);

    // Cut the file at every byte inside the index: the reader never reads past the cut, reports
    // an error and keeps exactly the records that end before it.
    for (size_t cut = 0; cut < complete.indexEnd; ++cut) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> truncated(full.begin(), full.begin() + static_cast<long>(cut));
        ArchiveIndex index = readArchiveIndex(truncated);
        EXPECT_FALSE(index.ok());
        size_t whole = 0;
        for (const auto& record : complete.records) {
            // A record is the 2-byte name length, the name bytes and the two 32-bit fields; the
            // ASCII names make the name's unit count equal its byte count.
            size_t end = record.recordAt + 2 + record.name.size() + 8;
            if (end <= cut)
                ++whole;
        }
        EXPECT_EQ(index.records.size(), whole);
    }
}

TEST(ArchiveReader, IndexEndingInTheMiddleOfRecordFive)
{
    auto full = sevenEntries();
    ArchiveIndex complete = readArchiveIndex(full);
    // Four bytes into record 5: past its length field and two bytes into its name, so records 0 to
    // 4 are whole.
    size_t cut = complete.records[5].recordAt + 4;
    std::vector<uint8_t> truncated(full.begin(), full.begin() + static_cast<long>(cut));
    ArchiveIndex index = readArchiveIndex(truncated);
    ASSERT_EQ(index.records.size(), 5u);
    EXPECT_TRUE(mentions(index.errors, "index truncated: record 5 of 7")) << index.errors.front();
    EXPECT_NE(index.find(std::string_view("entry4")), nullptr);
    EXPECT_EQ(index.find(std::string_view("entry5")), nullptr);
    // Records 0..4 point past the cut now.
    EXPECT_FALSE(index.records[0].inBounds);
}

TEST(ArchiveReader, TooShortForTheCount)
{
    // Neither input holds the two bytes of the count.
    for (auto data : { bytes({}), bytes({ 0x01 }) }) {
        ArchiveIndex index = readArchiveIndex(data);
        EXPECT_FALSE(index.ok());
        EXPECT_TRUE(index.records.empty());
    }
}

TEST(ArchiveReader, ZeroOrNegativeCountMeansNoEntries)
{
    // The trailing 0xAA is never read once the count says there are no entries.
    ArchiveIndex zero = readArchiveIndex(bytes({ 0x00, 0x00, 0xAA }));
    EXPECT_TRUE(zero.ok());
    EXPECT_TRUE(zero.records.empty());
    // 0xFFFE is -2 as a signed 16-bit count; the bytes after it look like a record but are not
    // parsed, and the count only raises a warning.
    ArchiveIndex negative = readArchiveIndex(bytes({ 0xFF, 0xFE, 0x00, 0x01, 'x' }));
    EXPECT_TRUE(negative.ok());
    EXPECT_EQ(negative.count, -2);
    EXPECT_TRUE(negative.records.empty());
    EXPECT_FALSE(negative.warnings.empty());
}

TEST(ArchiveReader, OffsetsAndSizesOutsideTheArchiveAreErrors)
{
    struct Case {
        const char* what;
        int32_t offset;
        int32_t size;
        const char* message;
    };
    // The archive is the index (2 + 2 + 1 + 8 = 13 bytes) plus 4 bytes of data: 17 bytes.
    const Case table[] = {
        { "offset past the end", 100, 1, "runs past the end" },
        { "size runs past the end (short entry)", 13, 5, "runs past the end" },
        { "offset + size overflows 32 bits", 13, 0x7FFFFFFF, "runs past the end" },
        { "negative offset", -1, 1, "negative offset" },
        { "negative size", 13, -4, "negative size" },
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        ByteWriter w;
        w.i16be(1);
        w.utf(u"x");
        w.i32be(c.offset);
        w.i32be(c.size);
        w.bytes(bytes({ 1, 2, 3, 4 }));
        auto data = w.take();
        ASSERT_EQ(data.size(), 17u);
        ArchiveIndex index = readArchiveIndex(data);
        // An out-of-bounds record is still kept in the index; only its data is refused.
        ASSERT_EQ(index.records.size(), 1u);
        EXPECT_FALSE(index.records[0].inBounds);
        EXPECT_TRUE(mentions(index.errors, c.message)) << (index.errors.empty() ? "" : index.errors.front());
        EXPECT_FALSE(entryData(data, index.records[0]).has_value());
        EXPECT_THROW(readArchiveEntry(data, "x"), FormatError);
    }
}

TEST(ArchiveReader, EntryEndingExactlyAtTheEndIsFine)
{
    ByteWriter w;
    w.i16be(2);
    w.utf(u"a");
    // The index is 2 + 2 × (2 + 1 + 8) = 24 bytes, so "a" covers bytes 24 to 27 and ends exactly
    // at the 28-byte end.
    w.i32be(24);
    w.i32be(4);
    w.utf(u"z");
    // An offset equal to the archive size is accepted when the size is zero.
    w.i32be(28);
    w.i32be(0); // a zero-size entry at the very end
    w.bytes(bytes({ 1, 2, 3, 4 }));
    auto data = w.take();
    ArchiveIndex index = readArchiveIndex(data);
    EXPECT_TRUE(index.ok());
    EXPECT_EQ(readArchiveEntry(data, "a"), bytes({ 1, 2, 3, 4 }));
    EXPECT_TRUE(readArchiveEntry(data, "z").empty());
}

TEST(ArchiveReader, BadModifiedUtf8NameStopsTheIndex)
{
    ByteWriter w;
    w.i16be(2);
    w.utf(u"ok");
    w.i32be(0);
    w.i32be(0);
    w.u16be(2);
    // The length field says 2 and supplies exactly 2 bytes, so the failure comes from the
    // encoding, not from truncation.
    w.bytes(bytes({ 0xF0, 0x80 })); // four-byte lead: readUTF rejects it
    w.i32be(0);
    w.i32be(0);
    auto data = w.take();
    ArchiveIndex index = readArchiveIndex(data);
    EXPECT_EQ(index.records.size(), 1u);
    EXPECT_TRUE(mentions(index.errors, "not valid modified UTF-8"));
}

TEST(ArchiveReader, OverlapWithTheIndexIsAWarning)
{
    ByteWriter w;
    w.i16be(1);
    w.utf(u"x");
    // Offset 0 points back into the 13-byte index itself.
    w.i32be(0);
    w.i32be(4);
    auto data = w.take();
    ArchiveIndex index = readArchiveIndex(data);
    EXPECT_TRUE(index.ok());
    EXPECT_TRUE(mentions(index.warnings, "overlaps the index"));
    // The entry's bytes are the count (1) followed by the first name's length (1).
    EXPECT_EQ(readArchiveEntry(data, "x"), bytes({ 0x00, 0x01, 0x00, 0x01 }));
}

// The archive tools' pack reader reads a pack as the game's pack reader does: the pack is refused
// whole only where the game cannot open it, and every other oddity is the matter of the one entry
// it touches, refused with the game's reason or read as a whole read gives it. So the archive
// check condemns no archive for an entry the game never seeks.

#include "runtime/StringConstants.h"
#include "tests/tools/IssueText.h"
#include "tests/tools/TestBytes.h"
#include "tools/builder/ArchiveCheck.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/PackWriter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tools;
using tools::test::bytes;
using tools::test::rawPack;
using tools::test::withZeros;

// In a namespace of its own: the test program is built from files joined together.
namespace pack_contents_test {


std::vector<uint8_t> payloadOf(const PackEntryView& entry) { return std::vector<uint8_t>(entry.payload.begin(), entry.payload.end()); }

// The pack with entry `number`'s end offset (in the base file of a one-file pack) set to `end`.
std::vector<uint8_t> withEnd(std::vector<uint8_t> base, int32_t number, uint32_t end)
{
    const size_t at = 6 + 4 * static_cast<size_t>(number + 1);
    for (size_t i = 0; i < 4; ++i)
        base.at(at + i) = static_cast<uint8_t>(end >> (8 * i));
    return base;
}

const std::vector<uint8_t>& demoArchive()
{
    static const std::vector<uint8_t> bar = tools::test::builtDemoArchive();
    return bar;
}

std::vector<std::u16string> demoPool() { return readConstants(readArchiveEntry(demoArchive(), "constants.bin")); }

// The demo archive with the entry `name` replaced.
std::vector<uint8_t> withReplaced(std::u16string_view name, const std::vector<uint8_t>& replacement)
{
    const ArchiveIndex index = readArchiveIndex(demoArchive());
    const std::u16string wanted = foldAsciiCase(storedEntryName(name));
    ArchiveWriter writer;
    for (const ArchiveRecord& record : index.records) {
        auto data = entryData(demoArchive(), record);
        if (foldAsciiCase(record.name) == wanted)
            writer.add(std::u16string_view(record.name), replacement);
        else
            writer.add(std::u16string_view(record.name), std::vector<uint8_t>(data->begin(), data->end()));
    }
    return writer.finish();
}

TEST(PackContents, RefusesWholeOnlyAPackTheGameCannotOpen)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> base;
        const char* message;
    };
    const Case table[] = {
        { "header cut short", bytes({ 1, 0 }), "pack base file" },
        { "no files", bytes({ 1, 0, 0, 0 }), "0 files" },
        { "a first-entry table cut short", bytes({ 1, 0, 2, 0, 0, 0 }), "pack base file" },
        // File 0's entries would be 1 - 3 = -2.
        { "a base file ending two entries before it starts", rawPack(3, 2, { 3, 1 }, { 12, 13 }, bytes({ 1 })), "before they start" },
        { "a lone file starting two past the entry count", rawPack(3, 1, { 5 }, { 10, 11 }, bytes({ 1 })), "before they start" },
        { "a base offset table cut short", rawPack(3, 1, { 0 }, { 22, 23 }), "pack base file" },
    };
    EXPECT_EQ(packFileCount(rawPack(3, 3, { 0, 2, 1 }, {})), 3);
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        try {
            readPack({ std::span<const uint8_t>(c.base) });
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(PackContents, ReadsEachEntryAsTheGameReadsIt)
{
    struct Read {
        int32_t entry;
        int32_t format; // -1: refused, with a reason holding `text`
        std::vector<uint8_t> payload;
        const char* text = "";
        uint32_t pastFile = 0; // bytes of it behind the end of its file
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> base;
        std::vector<std::vector<uint8_t>> subPacks; // an empty one: that file is not given
        std::vector<Read> reads;
    };
    const std::vector<uint8_t> twoEntries = rawPack(2, 1, { 0 }, { 18, 20, 22 }, bytes({ 4, 0x44, 5, 0x55 }));
    const Case table[] = {
        { "a plain pack", twoEntries, {}, { { 0, 4, { 0x44 } }, { 1, 5, { 0x55 } } } },
        // Entry 1 claims bytes 20..29 of a file of 22: its last 8 bytes read as 0.
        { "an entry running past its file", withEnd(twoEntries, 1, 30), {}, { { 0, 4, { 0x44 } }, { 1, 5, withZeros({ 0x55 }, 8), "", 8 } } },
        { "an entry ending 1,000 bytes past its file", withEnd(twoEntries, 1, 1022), {}, { { 1, 5, withZeros({ 0x55 }, 1000), "", 1000 } } },
        { "an entry ending before it starts", withEnd(twoEntries, 1, 19), {}, { { 0, 4, { 0x44 } }, { 1, -1, {}, "entry 1 ends before it starts" } } },
        { "an entry starting past the file", withEnd(withEnd(twoEntries, 0, 23), 1, 24), {},
          { { 0, 4, { 0x44, 5, 0x55, 0 }, "", 1 }, { 1, -1, {}, "entry 1 starts past the end of the base file" } } },
        { "an empty entry at the end of the file", withEnd(withEnd(twoEntries, 0, 22), 1, 22), {}, { { 1, -1, {} }, { 0, 4, { 0x44, 5, 0x55 } } } },
        { "an entry at the end of the file", withEnd(withEnd(twoEntries, 0, 22), 1, 25), {}, { { 1, -1, {}, "its format byte is not there" } } },
        { "an offset of 2 GiB", withEnd(twoEntries, 1, 0x80000000u), {}, { { 0, 4, { 0x44 } }, { 1, -1, {}, "beyond 2 GiB" } } },
        { "an entry past its file larger than the game's heap", withEnd(twoEntries, 1, 20 + kMaxPaddedEntryBytes + 1), {},
          { { 0, 4, { 0x44 } }, { 1, -1, {}, "more than the game has room for" } } },
        // Entry 0 is bytes 2..5: the file count and the first entry.
        { "an entry inside the header", rawPack(1, 1, { 0 }, { 2, 6 }), {}, { { 0, 1, { 0, 0, 0 } } } },
        // F = {0, 2, 1}: entries 1 and 2 come from file 2, the last that starts at or below them;
        // file 1 would end before it starts, and is not needed.
        { "first entries descending", rawPack(3, 3, { 0, 2, 1 }, { 22, 24, 26 }, bytes({ 5, 0x11, 6, 0x22 })),
          { {}, bytes({ 12, 0, 0, 0, 14, 0, 0, 0, 16, 0, 0, 0, 7, 0x33, 8, 0x44 }) }, { { 0, 5, { 0x11 } }, { 1, 7, { 0x33 } }, { 2, 8, { 0x44 } } } },
        // Files 0, 1 (no entries) and 2.
        { "a file without entries", rawPack(2, 3, { 0, 1, 1 }, { 18, 20 }, bytes({ 7, 0xA0 })),
          { bytes({ 4, 0, 0, 0 }), bytes({ 8, 0, 0, 0, 10, 0, 0, 0, 9, 0xB1 }) }, { { 0, 7, { 0xA0 } }, { 1, 9, { 0xB1 } } } },
        // S = 2, F = {0, 5} with one entry: file 1 starts past it; file 0's table holds 6 offsets.
        { "a last file past the entry count", rawPack(1, 2, { 0, 5 }, { 32, 34, 34, 34, 34, 34 }, bytes({ 3, 0x33 })), {}, { { 0, 3, { 0x33 } } } },
        // File 0 starts at entry -1: its offsets hold three entries, the first of which no seek reaches.
        { "a first entry below 0", rawPack(2, 1, { 0xFFFF }, { 22, 22, 24, 26 }, bytes({ 5, 0x11, 6, 0x22 })), {},
          { { 0, 5, { 0x11 } }, { 1, 6, { 0x22 } } } },
        { "a first entry above 0", rawPack(2, 1, { 1 }, { 14, 16 }, bytes({ 2, 0x22 })), {},
          { { 0, -1, {}, "entry 0 lies in no file" }, { 1, 2, { 0x22 } } } },
        { "a missing sub-pack", rawPack(2, 2, { 0, 1 }, { 16, 17 }, bytes({ 7 })), {},
          { { 0, 7, {} }, { 1, -1, {}, "sub-pack file 1, is missing" } } },
        { "a sub-pack offset table cut short", rawPack(2, 2, { 0, 1 }, { 16, 17 }, bytes({ 7 })), { bytes({ 8, 0, 0 }) },
          { { 0, 7, {} }, { 1, -1, {}, "pack sub-pack file 1" } } },
        { "a sub-pack entry past its file", rawPack(2, 2, { 0, 1 }, { 16, 17 }, bytes({ 7 })), { bytes({ 8, 0, 0, 0, 40, 0, 0, 0, 1, 0x66 }) },
          { { 1, 1, withZeros({ 0x66 }, 30), "", 30 } } },
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        std::vector<std::span<const uint8_t>> files { c.base };
        for (const auto& sub : c.subPacks)
            files.push_back(sub);
        PackContents pack;
        try {
            pack = readPack(files);
        } catch (const FormatError& error) {
            ADD_FAILURE() << error.what();
            continue;
        }
        ASSERT_EQ(pack.entries.size(), static_cast<size_t>(pack.entryCount));
        for (const Read& r : c.reads) {
            SCOPED_TRACE("entry " + std::to_string(r.entry));
            const PackEntryView& entry = pack.entries.at(static_cast<size_t>(r.entry));
            EXPECT_EQ(entry.number, r.entry);
            if (r.format < 0) {
                EXPECT_FALSE(entry.format.has_value());
                if (*r.text == '\0') {
                    EXPECT_TRUE(entry.refusal.empty()) << entry.refusal;
                } else {
                    EXPECT_NE(entry.refusal.find(r.text), std::string::npos) << entry.refusal;
                }
                continue;
            }
            EXPECT_EQ(entry.refusal, "");
            ASSERT_TRUE(entry.format.has_value());
            EXPECT_EQ(*entry.format, r.format);
            EXPECT_EQ(payloadOf(entry), r.payload);
            EXPECT_EQ(entry.pastFile, r.pastFile);
        }
    }

    // The payloads read past their file stay where they are when the contents are copied.
    const std::vector<uint8_t> pastEnd = withEnd(twoEntries, 1, 30);
    PackContents copy;
    {
        const PackContents first = readPack({ std::span<const uint8_t>(pastEnd) });
        copy = first;
    }
    EXPECT_EQ(payloadOf(copy.entries[1]), withZeros({ 0x55 }, 8));
}

// The archive check reads the demo archive's packs with one damaged entry that no reader seeks
// as the game does: the archive holds everything the game reads. The same entry where a reader
// seeks it is a finding that names it.
TEST(PackContents, ArchiveCheckPassesEntriesNoReaderSeeks)
{
    ASSERT_FALSE(demoArchive().empty()) << "the demo archive has not been built";
    const std::vector<std::u16string> pool = demoPool();
    // The demo pack with one more entry, behind every entry the game reads, its end set by
    // `end` from its start and the file's size.
    auto withExtraEntry = [&](int32_t constant, auto end) {
        const std::vector<uint8_t> original = readArchiveEntry(demoArchive(), utf16ToUtf8(pool[static_cast<size_t>(constant)]));
        const PackContents contents = readPack({ std::span<const uint8_t>(original) });
        PackWriter writer;
        for (const PackEntryView& entry : contents.entries) {
            if (entry.format)
                writer.add(*entry.format, payloadOf(entry));
            else
                writer.addEmpty();
        }
        writer.add(0, bytes({ 1, 2, 3 }));
        std::vector<uint8_t> base = writer.finish().base;
        const int32_t extra = contents.entryCount;
        const uint32_t start = static_cast<uint32_t>(base.size()) - 4;
        return withEnd(base, extra, end(start, static_cast<uint32_t>(base.size())));
    };
    const Issues demo = checkArchive(demoArchive(), "data.bar");
    ASSERT_TRUE(demo.empty()) << test::joined(demo);

    // object.pk: the extra entry ends 1,000 bytes past the file.
    const std::vector<uint8_t> objects = withExtraEntry(tolv::sc::kTrackObjectPack, [](uint32_t, uint32_t size) { return size + 1000; });
    Issues issues = checkArchive(withReplaced(pool[tolv::sc::kTrackObjectPack], objects), "data.bar");
    EXPECT_TRUE(issues.empty()) << test::joined(issues);

    // sprite.pk: the extra entry ends a byte before it starts.
    const std::vector<uint8_t> sprites = withExtraEntry(tolv::sc::kSpritePack, [](uint32_t start, uint32_t) { return start - 1; });
    issues = checkArchive(withReplaced(pool[tolv::sc::kSpritePack], sprites), "data.bar");
    EXPECT_TRUE(issues.empty()) << test::joined(issues);

    // The same damage in entry 1 of the start-up pack, the square-root table the game reads.
    const std::vector<uint8_t> startup = readArchiveEntry(demoArchive(), utf16ToUtf8(pool[tolv::sc::kStartupPack]));
    const uint32_t rootStart = readPack({ std::span<const uint8_t>(startup) }).entries.at(1).offset;
    issues = checkArchive(withReplaced(pool[tolv::sc::kStartupPack], withEnd(startup, 1, rootStart - 1)), "data.bar");
    EXPECT_NE(test::joined(issues).find("entry 1 cannot be read: entry 1 ends before it starts"), std::string::npos) << test::joined(issues);
}

}

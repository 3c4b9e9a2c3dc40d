/*
 * Tests the archive entries read through ResourceInputStream. Each test builds an archive with
 * tools::ArchiveWriter or by hand, writes it as the data folder's data.bar and opens entries by
 * name. On whole archives the tests check lookup, block and byte reads, skip, mark and reset, and
 * that each stream keeps its own position. On damaged, cut or oddly pointing indexes they check
 * which entries still open, what is logged and which exception is left pending. The loaded index
 * lives in static members of the stream class, so tests that rewrite the archive after it was read
 * clear archiveFile to make the next open read it again.
 */
#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/DataInputStream.h"
#include "classlib/io/File.h"
#include "classlib/io/ResourceInputStream.h"
#include "runtime/ObjectManager.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/BarWriter.h"
#include "tools/formats/ByteWriter.h"
#include "tools/formats/ModifiedUtf8.h"

#include <filesystem>
#include <unistd.h>

using namespace io_test;
using Resource = javax_microedition_io_ResourceInputStream;

namespace {

std::vector<uint8_t> pattern(size_t n, uint8_t seed)
{
    // Byte i is seed + 7 * i modulo 256; for example pattern(3, 1) is 1, 8, 15, so entries with
    // different seeds or lengths differ.
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

Resource* openEntry(std::u16string_view name)
{
    return Resource::openArchiveEntry(text(name));
}

// Reads an entry whole through read(byte[],int,int) in chunks, as the pack reader does.
std::vector<uint8_t> readEntry(Resource* stream)
{
    std::vector<uint8_t> out;
    ByteArray* chunk = ByteArray::create(64);
    // available gates each read; the loop also ends on a pending exception or a count of 0 or
    // less, so a cut entry returns the bytes it had.
    while (stream->available() > 0) {
        int32_t n = stream->read(chunk);
        if (tolv::exceptionPending() || n <= 0)
            break;
        std::vector<uint8_t> part = bytesOf(chunk, n);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Where index record i starts, for the names of an archive in order.
size_t recordAt(const std::vector<std::u16string>& names, size_t i)
{
    // The index size of the first i names is where record i begins. The index is a 2-byte count,
    // then records of a 2-byte name length, the name, a 4-byte offset and a 4-byte size, so a
    // first name "x" puts record 1 at byte 13.
    return static_cast<size_t>(tools::archiveIndexSize(std::vector<std::u16string>(names.begin(), names.begin() + static_cast<long>(i))));
}

void patchI32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    // Big-endian: k = 0 writes the top byte, so 0x01020304 becomes 01 02 03 04.
    for (int k = 0; k < 4; ++k)
        bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (24 - 8 * k));
}

struct EightEntries {
    // Entry i holds pattern(20 + i, i), so e2 has 22 bytes and e5 has 25.
    std::vector<std::u16string> names { u"e0", u"e1", u"e2", u"e3", u"e4", u"e5", u"e6", u"e7" };
    std::vector<uint8_t> archive()
    {
        tools::ArchiveWriter writer;
        for (size_t i = 0; i < names.size(); ++i)
            writer.add(names[i], pattern(20 + i, static_cast<uint8_t>(i)));
        return writer.finish();
    }
};

}

class Archive : public FolderRuntimeTest { };

TEST_F(Archive, LookupByName)
{
    tools::ArchiveWriter writer;
    writer.add("constants.bin", pattern(30, 1));
    writer.add("app.jad", pattern(12, 2));
    writer.add("Packs/Level1.pk", pattern(300, 3));
    writer.add("a", pattern(1, 4));
    writeArchive(writer.finish());

    // One leading slash is dropped and ASCII letters fold, but a second slash, a trailing blank, a
    // prefix or a longer name does not match.
    struct Case {
        std::u16string request;
        const char* entry; // null: no match
    } cases[] = {
        { u"/constants.bin", "constants.bin" },
        { u"constants.bin", "constants.bin" },
        { u"/CONSTANTS.BIN", "constants.bin" },
        { u"//constants.bin", nullptr },
        { u"constants.bi", nullptr },
        { u"constants.bin2", nullptr },
        { u"/constants.bin ", nullptr },
        { u"packs/level1.PK", "Packs/Level1.pk" },
        { u"/A", "a" },
        { u"/", nullptr },
        { u"", nullptr },
        { u"\u00C1pp.jad", nullptr }, // only ASCII letters fold
    };
    for (const Case& c : cases) {
        Resource* stream = openEntry(c.request);
        if (!c.entry) {
            EXPECT_EQ(stream, nullptr) << tools::utf16ToUtf8(c.request);
            continue;
        }
        ASSERT_NE(stream, nullptr) << c.entry;
        // The expected bytes come from the tools reader on the same archive, so the stream must
        // agree with a reader of its own.
        std::vector<uint8_t> expected = tools::readArchiveEntry(writer.finish(), c.entry);
        EXPECT_EQ(stream->available(), static_cast<int32_t>(expected.size()));
        EXPECT_EQ(readEntry(stream), expected) << c.entry;
        stream->close();
    }
    // A null name gives null without leaving an exception pending.
    EXPECT_EQ(Resource::openArchiveEntry(nullptr), nullptr);
    EXPECT_EQ(takePending(), 0);
}

TEST_F(Archive, FirstOfNamesDifferingInCaseWins)
{
    tools::ArchiveWriter writer;
    writer.addUnchecked(u"Sound.pk", pattern(5, 10));
    writer.addUnchecked(u"sound.PK", pattern(6, 20));
    writeArchive(writer.finish());
    // All three spellings, the exact second name among them, find the earlier record's 5 bytes.
    for (const char16_t* request : { u"sound.pk", u"/SOUND.PK", u"sound.PK" }) {
        Resource* stream = openEntry(request);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(readEntry(stream), pattern(5, 10));
    }
}

TEST_F(Archive, EntryStreamEnds)
{
    tools::ArchiveWriter writer;
    writer.add("empty", {});
    writer.add("data", pattern(250, 9));
    writeArchive(writer.finish());

    Resource* empty = openEntry(u"empty");
    ASSERT_NE(empty, nullptr);
    // At the end the byte read returns -1 quietly, while the block read also raises EOFException;
    // the same holds below once all 250 bytes are read as 100, 100 and 50.
    EXPECT_EQ(empty->read(), -1);
    EXPECT_EQ(empty->available(), 0);
    EXPECT_EQ(empty->read(ByteArray::create(4), 0, 4), -1);
    EXPECT_EQ(takePending(), tolv::exc::EOFException) << "a block read at the end raises";

    Resource* data = openEntry(u"data");
    ByteArray* chunk = ByteArray::create(100);
    std::vector<int32_t> counts;
    for (int i = 0; i < 3; ++i)
        counts.push_back(data->read(chunk, 0, 100));
    EXPECT_EQ(counts, (std::vector<int32_t> { 100, 100, 50 }));
    const std::vector<uint8_t> whole = pattern(250, 9);
    // The last read filled only the first 50 bytes of the chunk, bytes 200 to 249 of the entry.
    EXPECT_EQ(bytesOf(chunk, 50), std::vector<uint8_t>(whole.begin() + 200, whole.end()));
    EXPECT_EQ(data->read(chunk, 0, 100), -1);
    EXPECT_EQ(takePending(), tolv::exc::EOFException);
    EXPECT_EQ(data->read(), -1) << "the byte read reports the end as -1";
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(data->skip(10), 0);
}

TEST_F(Archive, SkipIsClippedAndMarkRestoresThePosition)
{
    tools::ArchiveWriter writer;
    writer.add("a", pattern(10, 0));
    writer.add("b", pattern(100, 50));
    writer.add("c", pattern(10, 200));
    writeArchive(writer.finish());
    std::vector<uint8_t> b = pattern(100, 50);

    Resource* stream = openEntry(u"b");
    EXPECT_EQ(stream->skip(-1), 0);
    EXPECT_EQ(stream->skip(0), 0);
    EXPECT_EQ(stream->read(), b[0]) << "a negative skip moves nothing";
    // After b[0] the position is 1, and skipping 29 puts it at 30, which mark records; after
    // reading b[30], 69 of the 100 bytes are left, so an endless skip moves 69.
    EXPECT_EQ(stream->skip(29), 29);
    EXPECT_TRUE(stream->markSupported());
    stream->mark(0);
    EXPECT_EQ(stream->read(), b[30]);
    EXPECT_EQ(stream->skip(INT64_MAX), 69) << "clipped to the entry";
    EXPECT_EQ(stream->available(), 0);
    EXPECT_EQ(stream->read(), -1) << "never into the next entry";
    stream->reset();
    EXPECT_EQ(stream->available(), 70) << "reset restores the entry position with the file position";
    EXPECT_EQ(stream->read(), b[30]);
}

TEST_F(Archive, EachStreamHasItsOwnPosition)
{
    tools::ArchiveWriter writer;
    writer.add("x", pattern(40, 3));
    writeArchive(writer.finish());
    // Two streams on one entry: skipping in the first moves nothing in the second.
    Resource* first = openEntry(u"x");
    Resource* second = openEntry(u"x");
    EXPECT_EQ(first->skip(20), 20);
    EXPECT_EQ(second->read(), pattern(40, 3)[0]);
    EXPECT_EQ(first->read(), pattern(40, 3)[20]);
    first->close();
    EXPECT_EQ(second->read(), pattern(40, 3)[1]) << "closing one stream leaves the other open";
}

TEST_F(Archive, IndexesWithoutEntries)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> archive;
        const char* logged; // null: nothing to report
    } cases[] = {
        { "count 0", bytes({ 0, 0 }), nullptr },
        { "count -1", bytes({ 0xFF, 0xFF, 0, 1, 'x', 0, 0, 0, 13, 0, 0, 0, 1, 0x42 }), nullptr },
        { "one byte", bytes({ 0 }), "data.bar: the index count is missing" },
        { "empty file", {}, "data.bar: the index count is missing" },
    };
    // The bytes FF FF, named count -1, give an empty index like count 0, even with a record after
    // them; only a file too short for the count is logged.
    for (const Case& c : cases) {
        writeArchive(c.archive);
        Resource::archiveFile = nullptr; // load the index afresh
        tolv::LogCapture log;
        EXPECT_EQ(openEntry(u"x"), nullptr) << c.what;
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.what << ": " << log.text();
        }
        EXPECT_EQ(takePending(), 0) << c.what;
    }
}

TEST_F(Archive, MissingArchive)
{
    // No archive was written, so the open fails, the log names the full path and nothing is
    // raised.
    tolv::LogCapture log;
    EXPECT_EQ(openEntry(u"constants.bin"), nullptr);
    EXPECT_TRUE(log.contains("data.bar: cannot open " + m_data.file("data.bar"))) << log.text();
    EXPECT_EQ(takePending(), 0);
}

TEST_F(Archive, DamagedRecordEndsTheIndex)
{
    EightEntries eight;
    std::vector<uint8_t> archive = eight.archive();
    // Record 5's name becomes malformed modified UTF-8: its first byte is a lone continuation.
    archive[recordAt(eight.names, 5) + 2] = 0x80;
    writeArchive(archive);

    tolv::LogCapture log;
    // Records 0 to 4, before the damaged one, still open and read whole; record 5 and those behind
    // it do not.
    for (size_t i = 0; i < 8; ++i) {
        Resource* stream = openEntry(eight.names[i]);
        if (i < 5) {
            ASSERT_NE(stream, nullptr) << i;
            EXPECT_EQ(readEntry(stream), pattern(20 + i, static_cast<uint8_t>(i)));
        } else {
            EXPECT_EQ(stream, nullptr) << i;
        }
    }
    // The log gives the record number, the count, the byte the record starts at and how many
    // entries stay usable.
    EXPECT_TRUE(log.contains("data.bar: index record 5 of 8 at byte " + std::to_string(recordAt(eight.names, 5)) + ": a malformed name; 5 entries usable"))
        << log.text();
    EXPECT_EQ(takePending(), 0);
}

TEST_F(Archive, ArchiveCutInsideTheIndex)
{
    EightEntries eight;
    std::vector<uint8_t> archive = eight.archive();
    // The cut falls 3 bytes into record 5, after its 2-byte name length and one name byte.
    archive.resize(recordAt(eight.names, 5) + 3);
    writeArchive(archive);

    tolv::LogCapture log;
    // The records before the cut are read; their bytes went with the cut, so each entry ends at
    // once. The records after it are not.
    for (size_t i = 0; i < eight.names.size(); ++i) {
        Resource* stream = openEntry(eight.names[i]);
        if (i >= 5) {
            EXPECT_EQ(stream, nullptr) << i;
            continue;
        }
        ASSERT_NE(stream, nullptr) << i;
        EXPECT_EQ(readEntry(stream), std::vector<uint8_t> {}) << i;
        EXPECT_EQ(takePending(), tolv::exc::EOFException) << i;
    }
    EXPECT_TRUE(log.contains("data.bar: index record 5 of 8 at byte " + std::to_string(recordAt(eight.names, 5)) + ": the end of the file")) << log.text();
    // The line for e0: its 20 bytes lie wholly behind the cut, so it ends at byte 0.
    EXPECT_TRUE(log.contains("data.bar: the archive ends inside an entry at byte 0 of 20")) << log.text();
    EXPECT_EQ(takePending(), 0);
}

TEST_F(Archive, ADamagedIndexKeepsTablesOfItsCount)
{
    // The count says 32,767 records; the file holds one, an empty entry at its end, and 5 bytes
    // that end the next record inside its offset.
    tools::ByteWriter w;
    w.i16be(0x7FFF);
    w.utf(u"x");
    w.i32be(18);
    w.i32be(0);
    for (int i = 0; i < 5; ++i)
        w.u8(0);
    std::vector<uint8_t> archive = w.take();
    // 2 count bytes, 3 for "x", 4 + 4 for offset 18 and size 0, and 5 zeros: offset 18 is the
    // file's end, and the zeros are the next record's empty name and 3 of its offset bytes.
    ASSERT_EQ(archive.size(), 18u);
    writeArchive(archive);

    tolv::LogCapture log;
    Resource* stream = openEntry(u"x");
    ASSERT_NE(stream, nullptr) << "the record before the damage works: " << log.text();
    EXPECT_EQ(stream->available(), 0);
    EXPECT_TRUE(log.contains("data.bar: index record 1 of 32767 at byte 13: the end of the file; 1 entries usable")) << log.text();
    // The tables keep the count's length; the records behind the damage stay null and 0.
    ASSERT_NE(Resource::entryNames.get(), nullptr);
    // The count, not the number of usable records, sizes all three tables.
    ASSERT_EQ(Resource::entryNames->count(), 0x7FFF);
    ASSERT_EQ(Resource::entryOffsets->count(), 0x7FFF);
    ASSERT_EQ(Resource::entrySizes->count(), 0x7FFF);
    for (int32_t i : { 1, 2, 0x7FFE }) {
        EXPECT_EQ(Resource::entryNames->get(i), nullptr) << i;
        EXPECT_EQ(Resource::entryOffsets->get(i), 0) << i;
        EXPECT_EQ(Resource::entrySizes->get(i), 0) << i;
    }
    EXPECT_EQ(openEntry(u""), nullptr) << "a null name matches nothing";
    EXPECT_EQ(takePending(), 0);
}

TEST_F(Archive, AnIndexThatCannotBeReadLeavesItsFileOpen)
{
    EightEntries eight;
    std::vector<uint8_t> whole = eight.archive();
    std::vector<uint8_t> cut = whole;
    cut.resize(recordAt(eight.names, 5) + 3);
    struct Case {
        const char* what;
        std::vector<uint8_t> archive;
        // leftOpen is the number of descriptors an index load still holds afterwards: none for a
        // complete index, one for a failed load.
        size_t leftOpen;
    } cases[] = {
        { "whole index", whole, 0 },
        { "index cut in record 5", cut, 1 },
        { "no count", bytes({ 0 }), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeArchive(c.archive);
        Resource::archiveFile = nullptr;
        // A forced collection first closes the files of streams from earlier steps, so only the
        // load itself changes the count.
        objects().gc(ObjectManager::kFlagForce);
        const size_t before = openDescriptors();
        Resource::loadArchiveIndex();
        EXPECT_EQ(openDescriptors(), before + c.leftOpen);
        // A failed load may leave an exception pending; clearing it keeps the next case
        // independent.
        tolv::clearPendingException();
    }
}

// Every record is kept as read, wherever it points: an entry's bytes are read from its offset
// as far as the file has them. A negative offset reads from the start of the file, since a file
// stream's skip does not move backwards; a negative size is an empty entry.
TEST_F(Archive, RecordsAreKeptWhereverTheyPoint)
{
    EightEntries eight;
    const std::vector<uint8_t> good = eight.archive();
    const int64_t fileSize = static_cast<int64_t>(good.size());
    const size_t indexEnd = recordAt(eight.names, 8);
    // Record i's offset field follows its 2-byte name length and the name; the names are ASCII, so
    // their UTF-16 length is their byte length.
    auto offsetField = [&](size_t i) { return recordAt(eight.names, i) + 2 + eight.names[i].size(); };
    auto slice = [&](int64_t from, int64_t n) { return std::vector<uint8_t>(good.begin() + from, good.begin() + from + n); };

    struct Case {
        const char* what;
        int32_t offset;
        int32_t size;
        std::vector<uint8_t> bytes;
        bool truncated; // the file ends inside the entry
    } cases[] = {
        { "offset past the end", static_cast<int32_t>(fileSize + 10), 1, {}, true },
        { "size past the end", static_cast<int32_t>(fileSize - 5), 6, slice(fileSize - 5, 5), true },
        { "negative size", static_cast<int32_t>(indexEnd), -1, {}, false },
        { "negative offset", -8, 4, slice(0, 4), false },
        { "offset inside the index", 2, 4, slice(2, 4), false },
        { "offset plus size beyond 2 GiB", 0x7FFFFFF0, 0x7FFFFFF0, {}, true },
    };
    // Each case rewrites record 3's offset and size in a fresh copy of the archive; e4 must still
    // read its 24 bytes, so one odd record affects no other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> archive = good;
        patchI32(archive, offsetField(3), c.offset);
        patchI32(archive, offsetField(3) + 4, c.size);
        writeArchive(archive);
        Resource::archiveFile = nullptr;

        tolv::LogCapture log;
        Resource* stream = openEntry(u"e3");
        ASSERT_NE(stream, nullptr) << log.text();
        // A negative size reads as an empty entry, so available is never below 0.
        EXPECT_EQ(stream->available(), std::max(c.size, 0));
        EXPECT_EQ(readEntry(stream), c.bytes);
        // Only the cases whose bytes run past the file's end leave EOFException pending and log
        // the cut; this includes the case whose offset plus size lies beyond the int32 range.
        EXPECT_EQ(takePending(), c.truncated ? tolv::exc::EOFException : 0);
        EXPECT_EQ(log.contains("the archive ends inside an entry"), c.truncated) << log.text();
        EXPECT_EQ(stream->read(), -1);
        stream->close();
        Resource* neighbour = openEntry(u"e4");
        ASSERT_NE(neighbour, nullptr);
        EXPECT_EQ(readEntry(neighbour), pattern(24, 4));
        EXPECT_EQ(takePending(), 0);
    }
}

TEST_F(Archive, ArchiveCutShortUnderAnOpenIndex)
{
    EightEntries eight;
    std::vector<uint8_t> archive = eight.archive();
    std::vector<tools::ArchiveEntryInfo> layout;
    {
        tools::ArchiveWriter writer;
        for (size_t i = 0; i < eight.names.size(); ++i)
            writer.add(eight.names[i], pattern(20 + i, static_cast<uint8_t>(i)));
        layout = writer.layout();
    }
    writeArchive(archive);
    ASSERT_NE(openEntry(u"e0"), nullptr) << "the index is loaded while the archive is whole";
    // The file loses its tail: entry 2 keeps 7 of its 22 bytes.
    ASSERT_EQ(truncate(m_data.file("data.bar").c_str(), layout[2].offset + 7), 0);

    tolv::LogCapture log;
    Resource* blocks = openEntry(u"e2");
    ASSERT_NE(blocks, nullptr);
    ByteArray* chunk = ByteArray::create(100);
    // The block read returns the 7 bytes left, then -1 with EOFException, and logs where the entry
    // ended.
    EXPECT_EQ(blocks->read(chunk, 0, 100), 7);
    EXPECT_EQ(blocks->read(chunk, 0, 100), -1);
    EXPECT_EQ(takePending(), tolv::exc::EOFException);
    EXPECT_TRUE(log.contains("data.bar: the archive ends inside an entry at byte 7 of 22")) << log.text();
    EXPECT_EQ(blocks->available(), 0) << "the entry counts as used up, so no loop waits for more";

    Resource* bytesOneByOne = openEntry(u"e2");
    int32_t n = 0;
    // Byte reads stop after the same 7 bytes with -1.
    while (bytesOneByOne->read() >= 0)
        ++n;
    EXPECT_EQ(n, 7);
    EXPECT_EQ(bytesOneByOne->available(), 0);

    EXPECT_EQ(javax_microedition_io_File::readAll(openEntry(u"e2")), nullptr);
    EXPECT_EQ(takePending(), tolv::exc::EOFException) << "readAll stops instead of looping on a short entry";

    java_io_DataInputStream* data = java_io_DataInputStream::create(openEntry(u"e5"));
    // e5 starts behind the cut, so readFully of its 25 bytes gets none of them.
    data->readFully(ByteArray::create(25));
    EXPECT_EQ(takePending(), tolv::exc::EOFException) << "an entry wholly behind the cut";
}

TEST_F(Archive, DroppedStreamsReleaseTheirFiles)
{
    tools::ArchiveWriter writer;
    writer.add("x", pattern(10, 0));
    writeArchive(writer.finish());
    ASSERT_NE(openEntry(u"x"), nullptr);
    objects().gc(ObjectManager::kFlagForce);
    size_t before = openDescriptors();
    ObjectArray* held = ObjectArray::create(200);
    for (int i = 0; i < 200; ++i) {
        held->set(i, openEntry(u"x"));
        ASSERT_NE(held->get(i), nullptr);
    }
    // Each open stream holds one descriptor of its own.
    EXPECT_EQ(openDescriptors(), before + 200);
    for (int i = 0; i < 200; ++i)
        held->set(i, nullptr);
    // With the array's references gone, the collection releases the streams and their files.
    objects().gc(ObjectManager::kFlagForce);
    // A few streams may stay reachable from stale stack words of the conservative scan.
    EXPECT_LE(openDescriptors(), before + 4);
}

// The resource pack reader: packs written with the tools' PackWriter into a temporary archive,
// read back in every order, and damaged packs that must end with IOException or EOFException and
// a log line, never a read outside the data.

#include "classlib/io/ByteArrayInputStream.h"
#include "game/base/PackReader.h"
#include "game/base/RiderParams.h"
#include "game/base/Util.h"
#include "tests/game/GameDataFixture.h"
#include "tests/tools/TestBytes.h"
#include "runtime/StringConstants.h"
#include "tools/builder/RiderParamsSource.h"
#include "tools/formats/ByteWriter.h"

#include <algorithm>
#include <optional>
#include <random>

using game_test::bytes;
using game_test::bytesOf;
using game_test::takePending;

namespace {

struct EntryContent {
    std::optional<uint8_t> format; // nullopt: an empty entry
    std::vector<uint8_t> payload;
};

// Payload bytes that differ from entry to entry and from position to position.
std::vector<uint8_t> payloadOf(int32_t entry, size_t size)
{
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(entry * 37 + i * 11 + (i >> 8));
    return out;
}

tools::PackFiles writePack(const std::vector<EntryContent>& entries, std::initializer_list<int32_t> splits)
{
    tools::PackWriter writer;
    for (const EntryContent& entry : entries) {
        if (entry.format)
            writer.add(*entry.format, entry.payload);
        else
            writer.addEmpty();
    }
    for (int32_t split : splits)
        writer.splitAt(split);
    return writer.finish();
}

// A counting stream: every read(byte[], int, int) records its length.
std::vector<int32_t> g_blockReads;

class CountingStream : public java_io_ByteArrayInputStream {
public:
    using java_io_ByteArrayInputStream::read;
    int32_t read(ByteArray* b, int32_t off, int32_t len) override
    {
        g_blockReads.push_back(len);
        return java_io_ByteArrayInputStream::read(b, off, len);
    }
};

class PackReaderTest : public GameDataTest {
protected:
    String* packName() { return tolv::newString("/data.pk"); }

    void writeOnePack(const tools::PackFiles& files)
    {
        tools::ArchiveWriter archive;
        addPack(archive, u"data.pk", files);
        writeArchive(archive);
    }

    // A raw pack "data.pk" with its sub-packs "data.pk.1", "data.pk.2", ... as they are given.
    void writeRawPack(const std::vector<uint8_t>& base, const std::vector<std::vector<uint8_t>>& subPacks)
    {
        tools::ArchiveWriter archive;
        archive.add(u"data.pk", base);
        for (size_t i = 0; i < subPacks.size(); ++i)
            if (!subPacks[i].empty()) // an empty one stands for a file the archive does not have
                archive.add(tools::subPackName(u"data.pk", u".", static_cast<int32_t>(i + 1)), subPacks[i]);
        writeArchive(archive);
    }

    // Every entry of the pack read in `order`, compared byte for byte.
    void expectEntries(const std::vector<EntryContent>& entries, const std::vector<int32_t>& order)
    {
        int32_t lastFormat = -1;
        for (int32_t entry : order) {
            SCOPED_TRACE("entry " + std::to_string(entry));
            const EntryContent& wanted = entries[static_cast<size_t>(entry)];
            ByteArray* data = PackReader::packReadEntry(entry);
            ASSERT_EQ(tolv::exceptionPending(), nullptr);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(bytesOf(data), wanted.payload);
            if (wanted.format) {
                EXPECT_EQ(PackReader::packEntryFormat, *wanted.format);
                lastFormat = *wanted.format;
            } else if (lastFormat >= 0) {
                EXPECT_EQ(PackReader::packEntryFormat, lastFormat) << "an empty entry keeps the format byte";
            }
        }
    }
};

// Entries of many sizes: empty, format byte only, and long enough to skip in several chunks.
std::vector<EntryContent> mixedEntries()
{
    const size_t sizes[] = { 3, 0, 700, 1, 256, 257, 0, 40, 513, 2, 1000, 0, 9, 300, 5 };
    std::vector<EntryContent> entries;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const int32_t n = static_cast<int32_t>(i);
        if (i == 1 || i == 11)
            entries.push_back({ std::nullopt, {} }); // empty: no format byte either
        else
            entries.push_back({ static_cast<uint8_t>(n * 17), payloadOf(n, sizes[i]) });
    }
    return entries;
}

}

TEST_F(PackReaderTest, ThreeSubPacksRoundTripInEveryOrder)
{
    // The base file and three sub-pack files.
    const auto entries = mixedEntries();
    writeOnePack(writePack(entries, { 4, 8, 11 }));
    PackReader::packOpen(packName());
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(PackReader::packEntryCount, 15);
    EXPECT_EQ(PackReader::packSubPackCount, 4);

    std::vector<int32_t> forward(entries.size());
    for (size_t i = 0; i < forward.size(); ++i)
        forward[i] = static_cast<int32_t>(i);
    std::vector<int32_t> backward(forward.rbegin(), forward.rend());
    expectEntries(entries, forward);
    expectEntries(entries, backward);

    std::mt19937 random(20240611);
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<int32_t> order = forward;
        for (size_t i = order.size() - 1; i > 0; --i)
            std::swap(order[i], order[random() % (i + 1)]);
        // Each entry twice in a row as well: a seek onto the entry just read goes backward.
        order.insert(order.begin() + 3, order[2]);
        expectEntries(entries, order);
    }
    PackReader::packClose();
}

TEST_F(PackReaderTest, SeeksMoveForwardAndReopenOnlyToGoBack)
{
    const auto entries = mixedEntries();
    writeOnePack(writePack(entries, { 5, 11 }));
    PackReader::packOpen(packName());
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ShortArray* header = PackReader::packFirstEntry;

    // Entry 3, then 4 in the same file: one stream, read forward.
    EXPECT_EQ(PackReader::packSeekEntry(3), 1);
    java_io_InputStream* stream = PackReader::packStream;
    EXPECT_EQ(PackReader::packSeekEntry(4), 256);
    EXPECT_EQ(PackReader::packStream.get(), stream);

    // Entry 2 lies behind: the file is reopened and read from offset 0 up to entry 2.
    EXPECT_EQ(PackReader::packSeekEntry(2), 700);
    EXPECT_NE(PackReader::packStream.get(), stream);
    IntArray* offsets = PackReader::packOffsets;
    EXPECT_EQ(PackReader::packPos, offsets->get(2) + 1);

    // Entry F[1] switches to sub-pack file 1, and an entry below F[1] reopens the base file and
    // reads its header again.
    PackReader::packSeekEntry(5);
    EXPECT_EQ(PackReader::packSubPack, 1);
    EXPECT_EQ(PackReader::packOffsets->count(), 7); // entries 5..10 and the end
    PackReader::packSeekEntry(0);
    EXPECT_EQ(PackReader::packSubPack, 0);
    EXPECT_NE(PackReader::packFirstEntry.get(), header);
    EXPECT_EQ(PackReader::packOffsets->count(), 6);

    // An empty entry: size 0, no format byte read, a byte[0].
    PackReader::packSeekEntry(0);
    const int32_t format = PackReader::packEntryFormat;
    EXPECT_EQ(PackReader::packSeekEntry(1), 0);
    EXPECT_EQ(PackReader::packEntryFormat, format);
    ByteArray* empty = PackReader::packReadEntry(1);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0);

    // packOpen of the current pack after packClose does nothing; the next seek reopens.
    PackReader::packClose();
    PackReader::packOpen(packName());
    EXPECT_EQ(PackReader::packStream.get(), nullptr);
    EXPECT_EQ(PackReader::packPos, 0);
    EXPECT_EQ(bytesOf(PackReader::packReadEntry(13)), entries[13].payload);
    EXPECT_EQ(PackReader::packSubPack, 2);
    PackReader::packClose();
    EXPECT_EQ(bytesOf(PackReader::packReadEntry(12)), entries[12].payload);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(PackReaderTest, OneFilePackHoldsAllOffsets)
{
    std::vector<EntryContent> entries;
    for (int32_t i = 0; i < 4; ++i)
        entries.push_back({ static_cast<uint8_t>(i), payloadOf(i, static_cast<size_t>(10 * i)) });
    writeOnePack(writePack(entries, {}));
    PackReader::packOpen(packName());
    EXPECT_EQ(PackReader::packSubPackCount, 1);
    ASSERT_NE(PackReader::packOffsets.get(), nullptr);
    EXPECT_EQ(PackReader::packOffsets->count(), 5);
    expectEntries(entries, { 3, 0, 2, 1 });
}

TEST_F(PackReaderTest, SkipReadsWholeChunksThenTheRest)
{
    struct Case {
        int32_t n;
        std::vector<int32_t> reads;
    };
    const Case table[] = {
        { 0, {} },
        { -5, {} },
        { 1, { 1 } },
        { 256, { 256 } },
        { 257, { 256, 1 } },
        { 512, { 256, 256 } },
        { 700, { 256, 256, 188 } },
    };
    for (const Case& c : table) {
        auto* stream = tolv::allocObject<CountingStream>(java_io_ByteArrayInputStream::kClassId);
        ASSERT_NE(stream, nullptr);
        stream->buf = ByteArray::create(1024);
        stream->count = 1024;
        PackReader::packStream = stream;
        PackReader::packPos = 0;
        PackReader::packEntryEnd = -1;
        g_blockReads.clear();
        PackReader::packSkip(c.n);
        EXPECT_EQ(g_blockReads, c.reads) << "packSkip(" << c.n << ")";
        EXPECT_EQ(PackReader::packPos, std::max(c.n, 0));
        EXPECT_EQ(stream->pos, std::max(c.n, 0));
    }
    PackReader::packStream = nullptr;
}

TEST_F(PackReaderTest, UtilReadersCombineBytesAndStopAtTheEntryEnd)
{
    std::vector<EntryContent> entries = {
        { 9, bytes({ 0x01, 0x02, 0x01, 0x02, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01, 0xFF, 0xFF }) },
        { 4, bytes({ 0xAA, 0xBB, 0xCC }) },
    };
    writeOnePack(writePack(entries, {}));
    PackReader::packOpen(packName());
    EXPECT_EQ(PackReader::packSeekEntry(0), 12);
    EXPECT_EQ(Util::readPackU16BE(), 258);
    EXPECT_EQ(Util::readPackU16LE(), 513);
    EXPECT_EQ(Util::readPackS16BEGuarded(), -2);
    EXPECT_EQ(Util::readPackS32BE(), static_cast<int32_t>(0x80000001));
    EXPECT_EQ(Util::readPackU8(), 0xFF);
    EXPECT_EQ(Util::readPackByte(), 0xFF);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);

    // The entry is used up: the next byte belongs to entry 1, and reading it is an error.
    {
        tolv::LogCapture log;
        EXPECT_EQ(Util::readPackU16LE(), 0);
        EXPECT_EQ(takePending(), tolv::exc::EOFException);
        EXPECT_TRUE(log.contains("past the end of entry 0")) << log.text();
    }
    EXPECT_EQ(PackReader::packPos, PackReader::packEntryEnd);
    ByteArray* buffer = ByteArray::create(8);
    EXPECT_EQ(PackReader::packRead(buffer, 0, 8), 0);
    EXPECT_EQ(takePending(), tolv::exc::EOFException);

    // The reader is still good: the next entry reads whole.
    EXPECT_EQ(bytesOf(PackReader::packReadEntry(1)), entries[1].payload);

    // A block read that asks for more than the entry has gets what the entry has, then raises.
    EXPECT_EQ(PackReader::packSeekEntry(1), 3);
    EXPECT_EQ(PackReader::packRead(buffer, 0, 8), 3);
    EXPECT_EQ(takePending(), tolv::exc::EOFException);
    EXPECT_EQ(bytesOf(buffer), bytes({ 0xAA, 0xBB, 0xCC, 0, 0, 0, 0, 0 }));
}

TEST_F(PackReaderTest, ArrayEntryKeepsThePositionTrue)
{
    tools::ByteWriter array;
    array.u8(0x11); // short[], two bytes each
    array.u8(3);
    array.i16le(-2);
    array.i16le(300);
    array.i16le(7);
    std::vector<EntryContent> entries = {
        { 0, array.take() },
        { 1, payloadOf(1, 50) },
    };
    writeOnePack(writePack(entries, {}));
    PackReader::packOpen(packName());
    Object* table = PackReader::packReadArrayEntry(0);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->classId, ShortArray::kClassId);
    auto* shorts = static_cast<ShortArray*>(table);
    EXPECT_EQ(shorts->get(0), -2);
    EXPECT_EQ(shorts->get(1), 300);
    EXPECT_EQ(shorts->get(2), 7);
    IntArray* offsets = PackReader::packOffsets;
    EXPECT_EQ(PackReader::packPos, offsets->get(1));
    // The next entry is read forward from the true position.
    java_io_InputStream* stream = PackReader::packStream;
    EXPECT_EQ(bytesOf(PackReader::packReadEntry(1)), entries[1].payload);
    EXPECT_EQ(PackReader::packStream.get(), stream);
}

namespace {

using tools::test::rawPack;
using tools::test::withZeros;

struct DamageCase {
    const char* what;
    std::vector<uint8_t> base;
    std::vector<std::vector<uint8_t>> subPacks;
    int32_t entry;        // -2: only open the pack
    int32_t exception;    // expected class id
    const char* logLine;  // expected part of the log
};

}

TEST_F(PackReaderTest, DamagedPacksEndWithAnExceptionAndALogLine)
{
    using tolv::exc::EOFException;
    using tolv::exc::IOException;
    // Header size for S files: 4 + 2S; a one-file pack of one entry has its table end at 14.
    const DamageCase table[] = {
        { "header cut short", bytes({ 0x01, 0x00, 0x01 }), {}, -2, IOException, "ends inside the counts" },
        { "no files", rawPack(1, 0, {}, {}), {}, -2, IOException, "file count" },
        { "negative file count", rawPack(1, 0xFFFF, {}, {}), {}, -2, IOException, "file count" },
        { "more files than bytes", rawPack(3, 0x7FFF, { 0 }, {}), {}, -2, IOException, "more files than the header" },
        // File 0's entries would be 1 - 3 = -2: no offset table has that many offsets.
        { "a base file ending two entries before it starts", rawPack(3, 2, { 3, 1 }, { 12, 13 }, bytes({ 1 })), {}, -2, IOException,
          "the base file's entries end before they start" },
        { "a lone file starting two past the entry count", rawPack(3, 1, { 5 }, { 10, 11 }, bytes({ 1 })), {}, -2, IOException,
          "the base file's entries end before they start" },
        { "an entry that ends before it starts", rawPack(2, 1, { 0 }, { 18, 17, 19 }, bytes({ 1, 2, 3 })), {}, 0, IOException,
          "entry 0 ends before it starts" },
        { "an entry at the end of the file", rawPack(1, 1, { 0 }, { 15, 99 }, bytes({ 1 })), {}, 0, EOFException,
          "past the end of file 0" },
        { "offset beyond 2 GiB", rawPack(1, 1, { 0 }, { 14, 0x80000000u }, bytes({ 1 })), {}, 0, IOException, "beyond 2 GiB" },
        { "offset table cut short", rawPack(3, 1, { 0 }, { 22, 23 }), {}, -2, IOException, "offset table" },
        { "65,535 entries in a few bytes", rawPack(65535, 1, { 0 }, { 14 }), {}, -2, IOException, "longer than the file" },
        { "entry beyond the count", rawPack(1, 1, { 0 }, { 14, 15 }, bytes({ 7 })), {}, 1, IOException, "no entry 1" },
        { "negative entry", rawPack(1, 1, { 0 }, { 14, 15 }, bytes({ 7 })), {}, -1, IOException, "no entry -1" },
        { "missing sub-pack", rawPack(2, 2, { 0, 1 }, { 16, 17 }, bytes({ 7 })), {}, 1, IOException, "missing sub-pack" },
        { "a sub-pack entry that ends before it starts", rawPack(2, 2, { 0, 1 }, { 16, 17 }, bytes({ 7 })),
          { bytes({ 8, 0, 0, 0, 7, 0, 0, 0 }) }, 1, IOException, "entry 1 ends before it starts" },
        { "a sub-pack entry at the end of its file", rawPack(2, 2, { 0, 1 }, { 16, 17 }, bytes({ 7 })),
          { bytes({ 10, 0, 0, 0, 40, 0, 0, 0, 1 }) }, 1, EOFException, "entry 1 starts past the end of file 1" },
    };
    for (const DamageCase& c : table) {
        SCOPED_TRACE(c.what);
        writeRawPack(c.base, c.subPacks);

        const size_t peakBefore = m_runtime->movableHeap().peakUsed();
        const size_t usedBefore = m_runtime->movableHeap().heapUsed();
        PackReader::lastRefusal = nullptr;
        tolv::LogCapture log;
        PackReader::packOpen(packName());
        if (c.entry != -2) {
            ASSERT_EQ(tolv::exceptionPending(), nullptr) << log.text();
            EXPECT_EQ(PackReader::packReadEntry(c.entry), nullptr);
        }
        EXPECT_EQ(takePending(), c.exception);
        EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        // The refusal is kept, whole, for a stop of the game to show.
        ASSERT_NE(PackReader::lastRefusal.get(), nullptr);
        EXPECT_NE(PackReader::lastRefusal->toUtf8().find(c.logLine), std::string::npos) << PackReader::lastRefusal->toUtf8();
        EXPECT_TRUE(log.contains(PackReader::lastRefusal->toUtf8())) << log.text();
        // Nothing was allocated in proportion to the damaged numbers.
        EXPECT_LE(m_runtime->movableHeap().peakUsed(), std::max(peakBefore, usedBefore + 16 * 1024));
        if (c.entry == -2 || std::string(c.what) == "missing sub-pack") {
            EXPECT_EQ(PackReader::packName.get(), nullptr) << "no half-open pack stays";
            EXPECT_EQ(PackReader::packStream.get(), nullptr);
        }
        PackReader::packClose();
        PackReader::packName = nullptr;
    }
}

// Packs whose numbers still give the base file an offset table are read as they stand: first
// entries may repeat (a file without entries), descend or lie below 0, the last file may start
// at or past the entry count, an entry may start inside the header, and one that runs past the
// end of its file reads as far as the file goes, with 0 for the rest. An entry that ends before
// it starts, or whose format byte is not in the file, is refused alone; the others read.
TEST_F(PackReaderTest, PacksWithOddNumbersAreReadAsTheyStand)
{
    struct Read {
        int32_t entry;
        int32_t format;                // -1: the entry is refused
        std::vector<uint8_t> payload;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> base;
        std::vector<std::vector<uint8_t>> subPacks;
        std::vector<Read> reads;
    };
    const Case table[] = {
        // Files 0, 1 (no entries: one offset) and 2; entry 1 is the first of file 2.
        { "a file without entries", rawPack(2, 3, { 0, 1, 1 }, { 18, 20 }, bytes({ 7, 0xA0 })),
          { bytes({ 4, 0, 0, 0 }), bytes({ 8, 0, 0, 0, 10, 0, 0, 0, 9, 0xB1 }) }, { { 1, 9, { 0xB1 } }, { 0, 7, { 0xA0 } } } },
        // File 0 starts at entry -1, which no seek reaches: its offsets hold three entries.
        { "a first entry below 0", rawPack(2, 1, { 0xFFFF }, { 22, 22, 24, 26 }, bytes({ 5, 0x11, 6, 0x22 })), {},
          { { 1, 6, { 0x22 } }, { 0, 5, { 0x11 } } } },
        // File 1 would hold no entry, and is never opened.
        { "a last file at the entry count", rawPack(1, 2, { 0, 1 }, { 16, 18 }, bytes({ 3, 0x33 })), {}, { { 0, 3, { 0x33 } } } },
        // Entry 0 is bytes 2..5 of the file: the file count and the first entry.
        { "an entry inside the header", rawPack(1, 1, { 0 }, { 2, 6 }), {}, { { 0, 1, { 0, 0, 0 } } } },
        { "an entry that ends before it starts", rawPack(3, 1, { 0 }, { 22, 24, 23, 26 }, bytes({ 1, 0xAA, 2, 0xBB })), {},
          { { 0, 1, { 0xAA } }, { 1, -1, {} }, { 2, 0xAA, { 2, 0xBB } } } },
        { "an entry at the end of the file", rawPack(2, 1, { 0 }, { 18, 20, 99 }, bytes({ 4, 0x44 })), {},
          { { 1, -1, {} }, { 0, 4, { 0x44 } } } },
        // Entry 1 claims bytes 20..29 of a file of 22.
        { "an entry past the file", rawPack(2, 1, { 0 }, { 18, 20, 30 }, bytes({ 4, 0x44, 9, 0x55 })), {},
          { { 1, 9, { 0x55, 0, 0, 0, 0, 0, 0, 0, 0 } }, { 0, 4, { 0x44 } } } },
        { "an entry past the file, its format byte the last", rawPack(1, 1, { 0 }, { 14, 99 }, bytes({ 1 })), {},
          { { 0, 1, std::vector<uint8_t>(84, 0) } } },
        { "a sub-pack entry past its file", rawPack(2, 2, { 0, 1 }, { 16, 17 }, bytes({ 7 })), { bytes({ 8, 0, 0, 0, 40, 0, 0, 0, 1, 0x66 }) },
          { { 1, 1, withZeros(bytes({ 0x66 }), 30) }, { 0, 7, {} } } },
        // F = {0, 2, 1}: entries 1 and 2 lie in file 2, the last that starts at or below them;
        // file 1 would end before it starts, and is never opened (the archive has no such file).
        { "first entries descending", rawPack(3, 3, { 0, 2, 1 }, { 22, 24, 26 }, bytes({ 5, 0x11, 6, 0x22 })),
          { {}, bytes({ 12, 0, 0, 0, 14, 0, 0, 0, 16, 0, 0, 0, 7, 0x33, 8, 0x44 }) },
          { { 1, 7, { 0x33 } }, { 0, 5, { 0x11 } }, { 2, 8, { 0x44 } } } },
        // F = {0, 5} with one entry: file 1 starts past it and is never opened; the base file's
        // table holds the offsets of entries 0..4.
        { "a last file past the entry count", rawPack(1, 2, { 0, 5 }, { 32, 34, 34, 34, 34, 34 }, bytes({ 3, 0x33 })), {},
          { { 0, 3, { 0x33 } } } },
        // A lone file starting one past the entry count has an offset table of no offsets.
        { "a lone file one past the entry count", rawPack(2, 1, { 3 }, {}), {}, { { 0, -1, {} } } },
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        writeRawPack(c.base, c.subPacks);
        PackReader::packName = nullptr;
        tolv::LogCapture log;
        PackReader::packOpen(packName());
        ASSERT_EQ(tolv::exceptionPending(), nullptr) << log.text();
        for (const Read& r : c.reads) {
            SCOPED_TRACE("entry " + std::to_string(r.entry));
            ByteArray* data = PackReader::packReadEntry(r.entry);
            if (r.format < 0) {
                EXPECT_EQ(data, nullptr);
                EXPECT_NE(takePending(), 0);
                continue;
            }
            ASSERT_EQ(tolv::exceptionPending(), nullptr) << log.text();
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(PackReader::packEntryFormat, r.format);
            EXPECT_EQ(bytesOf(data), r.payload);
        }
        PackReader::packClose();
    }

    // An entry that ends before it starts gives its size as it is, and reads nothing.
    tools::ArchiveWriter archive;
    archive.add(u"data.pk", rawPack(2, 1, { 0 }, { 18, 17, 19 }, bytes({ 1, 2, 3 })));
    writeArchive(archive);
    PackReader::packName = nullptr;
    PackReader::packOpen(packName());
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(PackReader::packSeekEntry(0), -1);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(PackReader::packReadByte(), -1);
    EXPECT_EQ(takePending(), tolv::exc::EOFException);
    PackReader::packClose();
}

TEST_F(PackReaderTest, MissingPackAndNoPackRaiseIOException)
{
    writeArchive(tools::ArchiveWriter {});
    {
        tolv::LogCapture log;
        PackReader::packOpen(tolv::newString("/nowhere.pk"));
        EXPECT_EQ(takePending(), tolv::exc::IOException);
        EXPECT_TRUE(log.contains("pack /nowhere.pk: missing resource")) << log.text();
        EXPECT_EQ(PackReader::packName.get(), nullptr);
    }
    {
        tolv::LogCapture log;
        EXPECT_EQ(PackReader::packSeekEntry(0), 0);
        EXPECT_EQ(takePending(), tolv::exc::IOException);
        EXPECT_EQ(PackReader::packReadByte(), -1);
        EXPECT_EQ(takePending(), tolv::exc::IOException);
        EXPECT_TRUE(log.contains("no pack open")) << log.text();
    }
}

TEST_F(PackReaderTest, ArchiveCutShortEndsTheReadWithEOFException)
{
    // Larger than the file stream's buffer, so entry 1 is read from the file after the cut.
    std::vector<EntryContent> entries = { { 1, payloadOf(0, 12000) }, { 2, payloadOf(1, 12000) } };
    tools::ArchiveWriter archive;
    addPack(archive, u"data.pk", writePack(entries, {}));
    const std::vector<uint8_t> bar = archive.finish();

    // Cut before the index is read: the record still names the pack, whose file ends inside
    // entry 1. Entry 0 reads; entry 1 ends at the cut.
    {
        writeArchiveBytes(std::vector<uint8_t>(bar.begin(), bar.end() - 150));
        tolv::LogCapture log;
        PackReader::packOpen(packName());
        ASSERT_EQ(tolv::exceptionPending(), nullptr) << log.text();
        ByteArray* first = PackReader::packReadEntry(0);
        ASSERT_NE(first, nullptr) << log.text();
        EXPECT_EQ(bytesOf(first), entries[0].payload);
        EXPECT_EQ(PackReader::packReadEntry(1), nullptr);
        EXPECT_EQ(takePending(), tolv::exc::EOFException);
        EXPECT_TRUE(log.contains("stopped at byte")) << log.text();
        PackReader::packClose();
        PackReader::packName = nullptr;
    }
    // Cut while the pack is open: the file ends inside entry 1.
    {
        writeArchiveBytes(bar);
        PackReader::packOpen(packName());
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        std::filesystem::resize_file(m_folder / ProductPaths::kArchiveName, bar.size() - 150);
        tolv::LogCapture log;
        EXPECT_EQ(PackReader::packReadEntry(1), nullptr);
        EXPECT_EQ(takePending(), tolv::exc::EOFException);
        EXPECT_TRUE(log.contains("stopped at byte")) << log.text();
        // What was read is counted, nothing more: the position is still the file's.
        EXPECT_LT(PackReader::packPos, PackReader::packEntryEnd);
    }
}

// The rider-parameter pack behind headers whose odd files no seek picks: its one entry, with
// the demo rider's mode speeds doubled, gives the rider what the same entry gives from a plain
// pack, not the default parameters.
TEST_F(PackReaderTest, RiderParametersReadBehindHeadersWithFilesNoSeekPicks)
{
    const RiderParams::RawValues& standard = RiderParams::defaultValues();
    tools::RiderParamsSource rider;
    rider.flag = standard.flag;
    rider.scale = standard.scale;
    rider.rate = standard.rate;
    for (int32_t speed : standard.modeSpeeds)
        rider.modeSpeeds.push_back(2 * speed);
    rider.speedSteps.assign(standard.speedSteps, standard.speedSteps + standard.stepCount);
    rider.extents.assign(std::begin(standard.extentBytes), std::end(standard.extentBytes));
    rider.side = standard.side;
    const std::vector<uint8_t> entry = tools::encodeRiderParams(rider);
    std::vector<uint8_t> body { 0 }; // the format byte
    body.insert(body.end(), entry.begin(), entry.end());
    const uint32_t size = static_cast<uint32_t>(body.size());

    setConstant(tolv::sc::kRiderPack, u"/data.pk");
    writeOnePack(writePack({ { 0, entry } }, {}));
    const RiderParams::Values plain = RiderParams::loadPlayerParams(0, 0);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_NE(plain.modeSpeeds, RiderParams::loadPlayerParams(-1, 0).modeSpeeds) << "the doubled speeds are not the defaults";
    takePending();

    struct Case {
        const char* what;
        std::vector<uint8_t> base;
    };
    const Case table[] = {
        // Header 10 bytes, file 0's offsets of entries 0 and 1 and the end: 12.
        { "F = {0, 2, 1}", rawPack(1, 3, { 0, 2, 1 }, { 22, 22 + size, 22 + size }, body) },
        // Header 8 bytes, file 0's offsets of entries 0..4 and the end: 24.
        { "S = 2, F = {0, 5}", rawPack(1, 2, { 0, 5 }, { 32, 32 + size, 32 + size, 32 + size, 32 + size, 32 + size }, body) },
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        writeRawPack(c.base, {});
        PackReader::packName = nullptr;
        tolv::LogCapture log;
        const RiderParams::Values read = RiderParams::loadPlayerParams(0, 0);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        EXPECT_FALSE(log.contains("refused")) << log.text();
        EXPECT_EQ(read.modeSpeeds, plain.modeSpeeds);
        EXPECT_EQ(read.speedSteps, plain.speedSteps);
        EXPECT_EQ(read.extents, plain.extents);
        EXPECT_EQ(read.side, plain.side);
    }
}

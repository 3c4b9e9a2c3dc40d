/*
 * Checks the runtime's memory diagnostics against its own heaps: the per-object size count, the
 * logged per-class summary, the binary memory dump, and the failure paths for a missing dump
 * folder and a failed native allocation. The summary is captured from the log and parsed back by
 * parseSummary. The dump file is read back field by field through DumpReader, whose sticky failure
 * flag lets a test read a truncated file to the end and check ok() once. Each Diagnostics test
 * gets a fresh temporary folder from SetUp, which TearDown removes, and a movable heap too small
 * to hold a 63000-byte body.
 */
#include "RuntimeFixture.h"

#include "runtime/Class.h"
#include "runtime/Diagnostics.h"
#include "runtime/MemoryManager.h"
#include "runtime/StaticClass.h"
#include "runtime/Statics.h"
#include "runtime/StringBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <sstream>
#include <unistd.h>

using namespace tolv;

namespace {

// One summary line for a class: the bytes it reports and how many objects it has. Both default to
// zero, so a class missing from an earlier summary subtracts as nothing.
struct ClassLine {
    int64_t bytes = 0;
    int32_t count = 0;
};

// statics stays -1 until a StaticClass line is read, and wellFormed is set only when that line was
// seen and the TOTAL line was the last line of the text.
struct Summary {
    std::map<std::string, ClassLine> classes;
    int64_t statics = -1;
    ClassLine total;
    bool wellFormed = false;
};

// Parses the lines of logMemorySummary back.
Summary parseSummary(const std::string& text)
{
    Summary summary;
    std::istringstream lines(text);
    std::string line;
    // Any text that does not begin with this header comes back as an empty summary with wellFormed
    // false.
    if (!std::getline(lines, line) || line != "Memory allocation:")
        return summary;
    while (std::getline(lines, line)) {
        // The %127 width leaves room for the terminator in the 128-byte name.
        char name[128];
        long long bytes = 0;
        int count = 0;
        // Checked before the general class pattern: a StaticClass line carries no count, so that
        // pattern would match only two fields and fall through.
        if (std::sscanf(line.c_str(), "\tStaticClass: %lld", &bytes) == 1) {
            summary.statics = bytes;
        } else if (std::sscanf(line.c_str(), "\tTOTAL: %lld (%d)", &bytes, &count) == 2) {
            summary.total = { bytes, count };
            // This getline must fail: any line after TOTAL makes the summary not well formed.
            summary.wellFormed = summary.statics >= 0 && !std::getline(lines, line);
            return summary;
        } else if (std::sscanf(line.c_str(), "\t%127[^:]: %lld (%d)", name, &bytes, &count) == 3) {
            summary.classes[name] = { bytes, count };
        } else {
            // An unrecognised line stops parsing and leaves wellFormed false.
            return summary;
        }
    }
    // Reaching the end without a TOTAL line also leaves wellFormed false.
    return summary;
}

Summary takeSummary(Runtime& runtime)
{
    // The capture collects the lines written while logMemorySummary runs, and parseSummary then
    // reads them.
    LogCapture capture;
    runtime.objects().logMemorySummary();
    return parseSummary(capture.text());
}

// Reads the dump back: counts big-endian, record words little-endian.
class DumpReader {
public:
    explicit DumpReader(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_bytes.size(); }

    // Returns 0 once the data has run out, so the values read after a failure stay defined.
    uint8_t byte() { return take(1) ? m_bytes[m_at - 1] : 0; }
    // Builds the value most significant byte first: bytes 0x01 0x02 with n = 2 give 0x0102 = 258.
    uint32_t bigEndian(int n)
    {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i)
            value = value << 8 | byte();
        return value;
    }
    // Least significant byte first: bytes 0x01 0x02 0x00 0x00 give 0x0201 = 513.
    uint32_t littleEndian32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(byte()) << (8 * i);
        return value;
    }
    // Returns an empty string when fewer than n bytes remain.
    std::string text(size_t n)
    {
        if (!take(n))
            return {};
        return std::string(m_bytes.begin() + static_cast<ptrdiff_t>(m_at - n), m_bytes.begin() + static_cast<ptrdiff_t>(m_at));
    }

private:
    // Written as size minus position so the comparison cannot overflow, since m_at never passes
    // the size. A failed take also fails every later take, even one that would fit.
    bool take(size_t n)
    {
        if (!m_ok || m_bytes.size() - m_at < n) {
            m_ok = false;
            return false;
        }
        m_at += n;
        return true;
    }

    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    // A missing file gives an empty vector, and the first read of a DumpReader over it fails.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class Diagnostics : public RuntimeTest {
protected:
    // A small movable heap, so one large body has to come from the C library.
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c = RuntimeTest::config();
        c.movableHeapSize = 64 * 1024;
        return c;
    }

    void SetUp() override
    {
        RuntimeTest::SetUp();
        // mkdtemp replaces the X characters in place, so pattern then names the folder it created.
        char pattern[] = "/tmp/qm-diagnostics-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(m_folder, ignored);
        RuntimeTest::TearDown();
    }

    MemoryManager& objectsHeap() { return m_runtime->objectsHeap(); }
    MemoryManager& movableHeap() { return m_runtime->movableHeap(); }

    std::filesystem::path m_folder;
};

const std::u16string kLongText = u"twenty units of text"; // needs a body: longer than 14 units

}

TEST_F(Diagnostics, MemorySizeCountsHeadersAndBodyContents)
{
    // Every expected size below starts with this 16-byte object header.
    static_assert(sizeof(Object) == 16);
    // int[10] adds 40 body bytes and long[3] adds 24, so int elements count 4 bytes and long
    // elements 8. Object[2] adds 16 and a negative length adds no body. A StringBuffer of capacity
    // 16 holding 3 units adds 3, so contents count rather than capacity.
    struct Case {
        const char* name;
        Object* (*make)();
        int64_t expected;
    } cases[] = {
        { "int[10]", [] { return static_cast<Object*>(IntArray::create(10)); }, 16 + 40 },
        { "long[3]", [] { return static_cast<Object*>(Long64Array::create(3)); }, 16 + 24 },
        { "Object[2]", [] { return static_cast<Object*>(ObjectArray::create(2)); }, 16 + 16 },
        { "float[5] (ids above 10 count no body)", [] { return static_cast<Object*>(FloatArray::create(5)); }, 16 },
        { "int[-2]", [] { return static_cast<Object*>(IntArray::create(-2)); }, 16 },
        { "String of 20 units (characters, not bytes)", [] { return static_cast<Object*>(newString(std::u16string_view(kLongText))); }, 16 + 20 },
        { "short String", [] { return static_cast<Object*>(newString(u"abc")); }, 16 + 3 },
        { "StringBuffer holding 3 units", [] {
              StringBuffer* buffer = StringBuffer::create(16);
              buffer->append("xyz");
              return static_cast<Object*>(buffer);
          },
            16 + 3 },
    };
    // Earlier objects stay reachable from here, so no collection changes the sum between steps.
    Object* held[std::size(cases)] = {};
    size_t n = 0;
    for (const Case& c : cases) {
        // Captures whatever each creation logs, keeping it out of the test output.
        LogCapture quiet;
        // Measuring a difference leaves out whatever the runtime already held before the step.
        int64_t before = m_runtime->objects().memorySize();
        held[n] = c.make();
        ASSERT_NE(held[n], nullptr) << c.name;
        EXPECT_EQ(m_runtime->objects().memorySize() - before, c.expected) << c.name;
        ++n;
    }
    // Confirms that every object made above is still registered at the end.
    for (Object* object : held)
        EXPECT_TRUE(objects().isRegistered(object));
}

TEST_F(Diagnostics, SummaryCountsEachClass)
{
    // Taken before allocating, so objects that already exist cancel out in the differences below.
    Summary before = takeSummary(*m_runtime);
    ASSERT_TRUE(before.wellFormed);

    IntArray* arrays[3] = { IntArray::create(10), IntArray::create(10), IntArray::create(10) };
    String* texts[2] = { newString(std::u16string_view(kLongText)), newString(std::u16string_view(kLongText)) };
    StringBuffer* buffer = StringBuffer::create(16);
    buffer->append("abc");

    Summary after = takeSummary(*m_runtime);
    ASSERT_TRUE(after.wellFormed);

    // Summary bytes are the object's block size in the objects heap plus its body contents, not
    // the fixed 16-byte header that memorySize counts: 40 for int[10], 20 units for the long text
    // and 3 for the buffer.
    int64_t arrayBytes = 0;
    for (IntArray* array : arrays)
        arrayBytes += static_cast<int64_t>(objectsHeap().blockSize(array)) + 40;
    int64_t textBytes = 0;
    for (String* text : texts)
        textBytes += static_cast<int64_t>(objectsHeap().blockSize(text)) + 20;
    int64_t bufferBytes = static_cast<int64_t>(objectsHeap().blockSize(buffer)) + 3;

    struct Expected {
        const char* name;
        int32_t count;
        int64_t bytes;
    } expected[] = { { "IntArray", 3, arrayBytes }, { "String", 2, textBytes }, { "StringBuffer", 1, bufferBytes } };
    for (const Expected& e : expected) {
        // before.classes[...] inserts a zero line for a class that had no objects yet, so the
        // difference is then the full count.
        EXPECT_EQ(after.classes[e.name].count - before.classes[e.name].count, e.count) << e.name;
        EXPECT_EQ(after.classes[e.name].bytes - before.classes[e.name].bytes, e.bytes) << e.name;
    }
    // count() is used so the lookup does not insert a line that the loop below would see.
    EXPECT_EQ(after.classes.count("Quorvex"), 0u) << "classes without objects have no line";

    int64_t classBytes = 0;
    int32_t classCount = 0;
    // Every class line must hold at least one object, and the lines plus the statics must add up
    // to TOTAL.
    for (const auto& [name, line] : after.classes) {
        EXPECT_GT(line.count, 0) << name;
        classBytes += line.bytes;
        classCount += line.count;
    }
    // The StaticClass line must equal the sum of the registered static slot sizes.
    int64_t statics = 0;
    for (const StaticSlot& slot : registeredStatics())
        statics += static_cast<int64_t>(slot.size);
    EXPECT_EQ(after.statics, statics);
    EXPECT_EQ(after.total.bytes, classBytes + statics);
    EXPECT_EQ(after.total.count, classCount);
    // The TOTAL count must also match the object manager's own count.
    EXPECT_EQ(static_cast<size_t>(after.total.count), objects().objectCount());
}

TEST_F(Diagnostics, DumpParsesBack)
{
    IntArray* ints = IntArray::create(10);
    String* text = newString(std::u16string_view(kLongText));
    String* shortText = newString(u"abc");
    StringBuffer* buffer = StringBuffer::create(16);
    buffer->append("hello");
    // Large enough that the assertion below finds its body outside the movable heap.
    ByteArray* outside = ByteArray::create(63000);
    ASSERT_NE(outside, nullptr);
    ASSERT_NE(outside->data, nullptr);
    ASSERT_FALSE(movableHeap().contains(outside->data)) << "the body came from the C library";

    ASSERT_TRUE(m_runtime->objects().dumpMemory(m_folder));
    DumpReader in(readFile(m_folder / "memdump.dat"));
    // The dump opens with the four bytes 1, 0, 0, 0.
    EXPECT_EQ(in.byte(), 1);
    EXPECT_EQ(in.byte(), 0);
    EXPECT_EQ(in.byte(), 0);
    EXPECT_EQ(in.byte(), 0);
    // Next comes the class count, then for each class id in order a two-byte length followed by
    // that many bytes of its name.
    ASSERT_EQ(in.bigEndian(4), static_cast<uint32_t>(Class::kCount));
    for (int32_t id = 0; id < Class::kCount; ++id) {
        uint32_t n = in.bigEndian(2);
        ASSERT_EQ(in.text(n), StaticClass::classById(id)->name()) << id;
    }

    // Next comes the object count, then one record per object in whatever order the dump writes
    // them, so records are keyed by object below.
    uint32_t count = in.bigEndian(4);
    ASSERT_EQ(count, objects().objectCount());
    struct Record {
        uint32_t classId, blockLength, zero, hasBody, bodyAddress = 0, bodyLength = 0, bytesInUse = 0;
    };
    // Addresses are their low 32 bits; inside an arena the difference to the arena's own low
    // word is the offset.
    auto low32 = [](const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); };
    // Rebuilds a pointer from a low 32-bit address by unsigned wraparound: with an arena whose low
    // word is 0xFFFF0000, address 0x00000010 gives a difference of 0x20010, so the result is arena
    // + 0x20010. This holds while the arena is under 4 GiB.
    auto inArena = [&](MemoryManager& heap, uint32_t address) { return heap.arena() + static_cast<uint32_t>(address - low32(heap.arena())); };
    std::map<const Object*, Record> records;
    // Stops early once the reader fails, and the ASSERT after the loop then reports it.
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        Record r {};
        r.classId = in.littleEndian32();
        uint32_t address = in.littleEndian32();
        // The record's block length includes the heap's block header, unlike blockSize.
        r.blockLength = in.littleEndian32();
        r.zero = in.littleEndian32();
        r.hasBody = in.littleEndian32();
        // Only records with a body carry the three body words.
        if (r.hasBody) {
            r.bodyAddress = in.littleEndian32();
            r.bodyLength = in.littleEndian32();
            r.bytesInUse = in.littleEndian32();
        }
        auto* object = reinterpret_cast<Object*>(inArena(objectsHeap(), address));
        ASSERT_TRUE(objects().isRegistered(object)) << "record " << i;
        EXPECT_EQ(r.classId, object->classId);
        EXPECT_EQ(r.blockLength, objectsHeap().blockSize(object) + objectsHeap().headerSize());
        EXPECT_EQ(r.zero, 0u);
        records[object] = r;
    }
    ASSERT_TRUE(in.ok());

    // An object without a record yields a zeroed Record through operator[].
    auto recordOf = [&](Object* object) { return records[object]; };
    // Bytes in use are bytes, not units: 40 for int[10], 40 for the 20-unit text and 10 for the
    // five units of hello, at two bytes per unit.
    struct Expected {
        const char* name;
        Object* object;
        const void* body;
        uint32_t bytesInUse;
    } expected[] = {
        { "int[10]", ints, ints->data, 40 },
        { "long String", text, text->chars, 40 },
        { "StringBuffer", buffer, buffer->value, 10 },
    };
    for (const Expected& e : expected) {
        Record r = recordOf(e.object);
        ASSERT_EQ(r.hasBody, 1u) << e.name;
        EXPECT_EQ(r.bodyAddress, low32(e.body)) << e.name;
        // Body length, like block length, includes the movable heap's header.
        EXPECT_EQ(r.bodyLength, movableHeap().blockSize(e.body) + movableHeap().headerSize()) << e.name;
        EXPECT_EQ(r.bytesInUse, e.bytesInUse) << e.name;
    }
    EXPECT_EQ(recordOf(shortText).hasBody, 0u) << "an inline text has no body";
    Record big = recordOf(outside);
    EXPECT_EQ(big.hasBody, 1u);
    EXPECT_EQ(big.bodyAddress, low32(outside->data)) << "its address, though outside the heap";
    // A body outside the movable heap is recorded with all bits set as its length and its real
    // size as bytes in use.
    EXPECT_EQ(big.bodyLength, 0xFFFFFFFFu);
    EXPECT_EQ(big.bytesInUse, 63000u);

    // Each heap's free list follows the records, the objects heap first: a big-endian count, then
    // a little-endian body address and length for each free block.
    for (MemoryManager* heap : { &objectsHeap(), &movableHeap() }) {
        uint32_t freeCount = in.bigEndian(4);
        EXPECT_EQ(freeCount, heap->freeCount());
        size_t freeBytes = 0;
        for (uint32_t i = 0; i < freeCount && in.ok(); ++i) {
            uint32_t body = in.littleEndian32();
            uint32_t length = in.littleEndian32();
            // The address points at the body, so the block starts one header earlier.
            const uint8_t* block = inArena(*heap, body) - heap->headerSize();
            ASSERT_GE(block, heap->arena());
            ASSERT_LE(block + length, heap->arena() + heap->heapSize());
            EXPECT_EQ(heap->findUsedBody(block + heap->headerSize()), nullptr) << "a free block";
            freeBytes += length;
        }
        // Free lengths and used bytes together must cover the whole arena.
        EXPECT_EQ(freeBytes + heap->heapUsed(), heap->heapSize());
    }
    EXPECT_TRUE(in.ok());
    // Nothing may follow the second free list.
    EXPECT_TRUE(in.atEnd());
}

TEST_F(Diagnostics, DumpIntoAMissingFolderFails)
{
    LogCapture capture;
    // The folder does not exist, so writing the dump must fail and log a line starting with
    // dumpMemory:.
    EXPECT_FALSE(m_runtime->objects().dumpMemory(m_folder / "missing"));
    EXPECT_TRUE(capture.contains("dumpMemory:"));
}

TEST(NewHandler, FailedNativeAllocationPrintsAndThrows)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator reports failed allocations itself";
#else
    std::new_handler previous = std::get_new_handler();
    installNewHandler();
    EXPECT_EQ(std::get_new_handler(), &newHandler);
    // volatile keeps the compiler from folding the 2^62-byte request into a constant.
    volatile size_t huge = size_t(1) << 62;
    testing::internal::CaptureStdout();
    bool threw = false;
    try {
        // volatile keeps the allocation from being removed as unused; the delete runs only if the
        // allocation succeeds.
        void* volatile memory = ::operator new(huge);
        ::operator delete(memory);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    std::string printed = testing::internal::GetCapturedStdout();
    // Restored right after the call, so the installed handler does not outlive this test.
    std::set_new_handler(previous);
    EXPECT_TRUE(threw);
    // The handler printed its message to stdout and bad_alloc still reached the caller.
    EXPECT_EQ(printed, "ERROR: Operator new failed: out of store.\n");
#endif
}

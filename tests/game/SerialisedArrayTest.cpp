// Serialised arrays read with SerialisedArrays::readArray: the format's cases byte by byte, a round trip of
// everything the tools' writer makes, and damaged data that must end with null quickly.

#include "classlib/io/ByteArrayInputStream.h"
#include "game/base/PackReader.h"
#include "game/base/SerialisedArrays.h"
#include "game/base/StreamReaders.h"
#include "tests/game/GameDataFixture.h"
#include "tools/formats/ByteWriter.h"
#include "tools/formats/SerialisedArray.h"

using game_test::byteArray;
using game_test::bytes;
using game_test::bytesOf;
using tools::SerialisedArray;

namespace {

java_io_ByteArrayInputStream* streamOf(const std::vector<uint8_t>& data)
{
    return java_io_ByteArrayInputStream::create(byteArray(data));
}

// The managed array as the tools' value, for comparison; nullopt for null.
std::optional<SerialisedArray> valueOf(Object* object)
{
    if (!object)
        return std::nullopt;
    SerialisedArray out;
    switch (object->classId) {
    case ByteArray::kClassId: {
        auto* a = static_cast<ByteArray*>(object);
        out.kind = SerialisedArray::Kind::Bytes;
        for (int32_t i = 0; i < a->count(); ++i)
            out.values.push_back(a->get(i));
        return out;
    }
    case ShortArray::kClassId: {
        auto* a = static_cast<ShortArray*>(object);
        out.kind = SerialisedArray::Kind::Shorts;
        for (int32_t i = 0; i < a->count(); ++i)
            out.values.push_back(a->get(i));
        return out;
    }
    case IntArray::kClassId: {
        auto* a = static_cast<IntArray*>(object);
        out.kind = SerialisedArray::Kind::Ints;
        for (int32_t i = 0; i < a->count(); ++i)
            out.values.push_back(a->get(i));
        return out;
    }
    case ObjectArray::kClassId: {
        auto* a = static_cast<ObjectArray*>(object);
        out.kind = SerialisedArray::Kind::Nested;
        for (int32_t i = 0; i < a->count(); ++i) {
            auto child = valueOf(a->get(i));
            // A null element anywhere makes the whole value nullopt, so a null nested inside a
            // result fails the caller's has_value check.
            if (!child)
                return std::nullopt;
            out.children.push_back(*child);
        }
        return out;
    }
    default:
        // Any object that is none of the four array classes fails the test and yields nullopt.
        ADD_FAILURE() << "class id " << object->classId << " is not an array";
        return std::nullopt;
    }
}

std::vector<uint8_t> repeated(std::vector<uint8_t> head, size_t count, uint8_t value)
{
    // Appends count copies of value after head; the 16-bit count case uses it for 300 elements of
    // 0x5A, which threeHundred matches.
    head.insert(head.end(), count, value);
    return head;
}

}

using SerialisedArrayTest = GameDataTest;

TEST_F(SerialisedArrayTest, FormatCases)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        SerialisedArray expected;
    };
    std::vector<int32_t> threeHundred(300, 0x5A);
    // As the cases show, the low three bits of the first byte give the kind (0 byte[], 1 short[],
    // 2 int[], 3 or 7 Object[]), bit 0x08 makes the count two bytes, and the bits above choose the
    // element width. Counts and elements are little-endian, so 0x2C, 0x01 is a count of 300.
    const Case table[] = {
        { "byte[] unchanged", bytes({ 0x00, 3, 0x80, 0x01, 0xFF }), SerialisedArray::bytes({ -128, 1, -1 }) },
        { "short[] from one byte each", bytes({ 0x01, 2, 0xFF, 0x02 }), SerialisedArray::shorts({ -1, 2 }) },
        { "short[] from two bytes each", bytes({ 0x11, 2, 0xFF, 0xFF, 0x02, 0x00 }), SerialisedArray::shorts({ -1, 2 }) },
        { "short[] reads width 2 as width 1", bytes({ 0x21, 1, 0x00, 0x80 }), SerialisedArray::shorts({ -32768 }) },
        { "int[] from one byte each", bytes({ 0x02, 2, 0x80, 0x7F }), SerialisedArray::ints({ -128, 127 }) },
        { "int[] from 16 bits, sign-extended", bytes({ 0x12, 1, 0x00, 0x80 }), SerialisedArray::ints({ -32768 }) },
        { "int[] from 32 bits", bytes({ 0x22, 1, 0x00, 0x80, 0x00, 0x00 }), SerialisedArray::ints({ 32768 }) },
        { "int[] width above 2 is 32 bits", bytes({ 0xF2, 1, 0xFF, 0xFF, 0xFF, 0x7F }), SerialisedArray::ints({ 0x7FFFFFFF }) },
        { "byte[] ignores the width bits", bytes({ 0x70, 1, 0xAB }), SerialisedArray::bytes({ -85 }) },
        { "16-bit count", repeated(bytes({ 0x08, 0x2C, 0x01 }), 300, 0x5A), SerialisedArray::bytes(threeHundred) },
        { "Object[] of different kinds", bytes({ 0x03, 2, 0x02, 1, 0x05, 0x00, 0x00 }),
          SerialisedArray::nested({ SerialisedArray::ints({ 5 }), SerialisedArray::bytes({}) }) },
        { "kind 7 is an Object[] too", bytes({ 0x07, 1, 0x01, 1, 0xFE }), SerialisedArray::nested({ SerialisedArray::shorts({ -2 }) }) },
        { "empty byte[]", bytes({ 0x00, 0 }), SerialisedArray::bytes({}) },
        { "empty short[]", bytes({ 0x11, 0 }), SerialisedArray::shorts({}) },
        { "empty int[] with a 16-bit count", bytes({ 0x2A, 0, 0 }), SerialisedArray::ints({}) },
        { "empty Object[]", bytes({ 0x03, 0 }), SerialisedArray::nested({}) },
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // One byte more than the array: the stream must stand right behind the array.
        std::vector<uint8_t> data = c.data;
        data.push_back(0x99);
        java_io_ByteArrayInputStream* in = streamOf(data);
        // streamBytesRead is a global counter that the read advances; zeroing it before each case
        // makes it equal to this array's length alone.
        StreamReaders::streamBytesRead = 0;
        Object* array = SerialisedArrays::readArray(in);
        auto value = valueOf(array);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.expected) << tools::describeArray(*value);
        EXPECT_EQ(StreamReaders::streamBytesRead, static_cast<int32_t>(c.data.size()));
        // Together with the count check above, this shows the reader took exactly the case's
        // bytes, neither stopping early nor consuming the 0x99 marker.
        EXPECT_EQ(in->read(), 0x99);
    }
}

TEST_F(SerialisedArrayTest, WriterRoundTrip)
{
    struct Case {
        const char* what;
        SerialisedArray array;
        tools::ArrayLayout layout;
    };
    std::vector<int32_t> ramp;
    // Values step by 97 modulo 65536 and are shifted into the short range: i = 1 gives 97 - 32768
    // = -32671, and i = 676 gives 36 - 32768 = -32732. Seven hundred of them are more than a
    // one-byte count can hold.
    for (int32_t i = 0; i < 700; ++i)
        ramp.push_back((i * 97) % 65536 - 32768);
    const Case table[] = {
        { "int extremes", SerialisedArray::ints({ INT32_MIN, -1, 0, 1, INT32_MAX }), {} },
        { "int[] in 16 bits", SerialisedArray::ints({ -32768, 32767, 0 }), {} },
        { "int[] in 8 bits", SerialisedArray::ints({ -128, 127 }), {} },
        { "int[] stored wider than needed", SerialisedArray::ints({ 1, 2, 3 }), { 2, 1, 3 } },
        { "short[] stored wide", SerialisedArray::shorts({ -5, 5 }), { 1, -1, 3 } },
        { "short extremes", SerialisedArray::shorts({ -32768, 32767 }), {} },
        { "700 shorts", SerialisedArray::shorts(ramp), {} },
        { "bytes with a 16-bit count", SerialisedArray::bytes({ 1, -1 }), { -1, 1, 3 } },
        { "three levels, every kind",
          SerialisedArray::nested({ SerialisedArray::bytes({ 7 }),
                                    SerialisedArray::nested({ SerialisedArray::shorts({ 300 }), SerialisedArray::nested({}),
                                                              SerialisedArray::nested({ SerialisedArray::ints({ 1 << 20 }) }) }),
                                    SerialisedArray::ints({}) }),
          {} },
        { "Object[] written as kind 5", SerialisedArray::nested({ SerialisedArray::ints({ 9 }) }), { -1, -1, 5 } },
        { "nine levels",
          SerialisedArray::nested({ SerialisedArray::nested({ SerialisedArray::nested({ SerialisedArray::nested(
              { SerialisedArray::nested({ SerialisedArray::nested({ SerialisedArray::nested({ SerialisedArray::nested(
                  { SerialisedArray::ints({ 42 }) }) }) }) }) }) }) }) }),
          {} },
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // The tools' writer encodes each case in the given layout; the reader must then return an
        // equal array and consume every byte written.
        std::vector<uint8_t> data = tools::encodeArray(c.array, c.layout);
        StreamReaders::streamBytesRead = 0;
        auto value = valueOf(SerialisedArrays::readArray(streamOf(data)));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.array);
        EXPECT_EQ(StreamReaders::streamBytesRead, static_cast<int32_t>(data.size()));
    }
}

// Nesting has no limit of depth: 20,000 levels of Object[1] around a byte[2] read whole, each
// level the only element of the one outside it.
TEST_F(SerialisedArrayTest, NestingOfAnyDepthReads)
{
    constexpr int32_t kLevels = 20000;
    std::vector<uint8_t> data;
    for (int32_t i = 0; i < kLevels; ++i)
        data.insert(data.end(), { 0x03, 1 });
    // The data is 20,000 headers of 0x03, 1 (an Object[] of one element) and then the four bytes
    // of byte[] {7, 9}, 40,004 bytes in all.
    data.insert(data.end(), { 0x00, 2, 7, 9 });
    StreamReaders::streamBytesRead = 0;
    Object* level = SerialisedArrays::readArray(streamOf(data));
    // Even the deepest read must leave no exception pending.
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(StreamReaders::streamBytesRead, static_cast<int32_t>(data.size()));
    // Walks down one level per step, checking that each level is an Object[1], until it reaches
    // the byte[] at the bottom.
    for (int32_t depth = 0; depth < kLevels; ++depth) {
        ASSERT_NE(level, nullptr) << depth;
        ASSERT_EQ(level->classId, ObjectArray::kClassId) << depth;
        auto* array = static_cast<ObjectArray*>(level);
        ASSERT_EQ(array->count(), 1) << depth;
        level = array->get(0);
    }
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->classId, ByteArray::kClassId);
    EXPECT_EQ(bytesOf(static_cast<ByteArray*>(level)), (std::vector<uint8_t> { 7, 9 }));
}

namespace {

// A stream whose read() raises IOException once `failAt` bytes were read.
int32_t g_failAt = 0;

class FailingStream : public java_io_ByteArrayInputStream {
public:
    using java_io_ByteArrayInputStream::read;
    // Overriding read() alone would hide the base class's other read overloads; the using
    // declaration above keeps them in scope.
    int32_t read() override
    {
        // Only this single-byte read checks the position. Once pos reaches g_failAt, it raises
        // IOException and returns a dummy 0 instead of a byte.
        if (pos >= g_failAt) {
            tolv::raiseNew(tolv::exc::IOException);
            return 0;
        }
        return java_io_ByteArrayInputStream::read();
    }
};

}

TEST_F(SerialisedArrayTest, DamagedDataEndsWithNull)
{
    // These are 100 nested Object[1] headers with no innermost array after them.
    std::vector<uint8_t> deep;
    for (int i = 0; i < 100; ++i) {
        deep.push_back(0x03);
        deep.push_back(1);
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        // This is part of the message the reader must log, and it tells data that ends inside an
        // array apart from a count that exceeds the data.
        const char* logLine;
    };
    // For example, 0x2A, 0xFF, 0xFF announces 65,535 ints of 32 bits, which is 262,140 bytes, yet
    // only one byte follows. In the same way, 0x08, 0x05 gives only one byte of a two-byte count.
    const Case table[] = {
        { "nothing at all", {}, "ends inside" },
        { "the stream's end read as 0xFF", std::vector<uint8_t>(64, 0xFF), "exceeds the data" },
        { "nested 100 deep, the innermost array missing", deep, "exceeds the data" },
        { "65,535 ints in four bytes", bytes({ 0x2A, 0xFF, 0xFF, 0x01 }), "exceeds the data" },
        { "count cut short", bytes({ 0x08, 0x05 }), "ends inside" },
        { "elements cut short", bytes({ 0x12, 3, 0x01, 0x00, 0x02 }), "exceeds the data" },
        { "second child cut short", bytes({ 0x03, 2, 0x00, 1, 0x07, 0x00 }), "ends inside" },
        { "Object[] larger than its bytes", bytes({ 0x0B, 0xFF, 0xFF, 0x00, 0x00 }), "exceeds the data" },
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.what);
        // These heap figures, taken before the read, bound what a failing read may allocate below.
        const size_t peakBefore = m_runtime->movableHeap().peakUsed();
        const size_t usedBefore = m_runtime->movableHeap().heapUsed();
        tolv::LogCapture log;
        EXPECT_EQ(SerialisedArrays::readArray(streamOf(c.data)), nullptr);
        EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        // The peak may rise at most 16 KiB above current use, so a claimed count such as 65,535
        // ints must not be allocated in full before the data is found too short.
        EXPECT_LE(m_runtime->movableHeap().peakUsed(), std::max(peakBefore, usedBefore + 16 * 1024));
    }

    // An exception of the stream is dropped, and the whole array fails.
    auto* failing = tolv::allocObject<FailingStream>(java_io_ByteArrayInputStream::kClassId);
    // Without the failure, these eight bytes are a complete Object[] of byte[] {7} and byte[] {8}.
    // With g_failAt at 6, the read fails at the count byte of the second child, so only the
    // exception can make it fail.
    failing->buf = byteArray(bytes({ 0x03, 2, 0x00, 1, 0x07, 0x00, 1, 0x08 }));
    failing->count = 8;
    g_failAt = 6;
    tolv::LogCapture log;
    EXPECT_EQ(SerialisedArrays::readArray(failing, 8), nullptr);
    // The stream's exception must be cleared rather than left pending, and the failure must be
    // reported in the log.
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_TRUE(log.contains("the stream failed")) << log.text();
}

TEST_F(SerialisedArrayTest, PackEntryBoundsTheArray)
{
    // Entry 0 claims 4 bytes of elements but holds 2; entry 1's bytes must not be taken for them.
    tools::PackWriter pack;
    pack.add(0, bytes({ 0x00, 4, 0x11, 0x22 }));
    pack.add(0, tools::encodeArray(SerialisedArray::ints({ 4096, 0, -4096 })));
    tools::ArchiveWriter archive;
    addPack(archive, u"/startup.pk", pack.finish());
    writeArchive(archive);

    PackReader::packOpen(constant(game_test::kStartupPack));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    tolv::LogCapture log;
    // A null result together with the "exceeds the data" log shows that the read was bounded by
    // the entry's own length.
    EXPECT_EQ(PackReader::packReadArrayEntry(0), nullptr);
    EXPECT_TRUE(log.contains("exceeds the data")) << log.text();
    // Entry 1 must still read whole after entry 0 failed, with no exception left pending.
    auto table = valueOf(PackReader::packReadArrayEntry(1));
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(*table, SerialisedArray::ints({ 4096, 0, -4096 }));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

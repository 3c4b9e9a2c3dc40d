/*
 * Tests the input streams. ByteArrayInputStream's constructors clip count to the array, and its
 * reads, skip, mark and reset stay within pos and count. Bad ranges raise and change neither the
 * target array nor the stream. InputStream's block read works by calling read() in a loop. A
 * subclass can also swap the buffer in while reading. TwoByteStream defines only read(), so it
 * exercises the base class's paths, and RefillingStream replaces buf, count and pos once it runs
 * dry.
 */
#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/DataInputStream.h"
#include "classlib/io/InputStream.h"
#include "runtime/ObjectManager.h"

#include <climits>

using namespace io_test;
using StreamInput = RuntimeTest;

namespace {

// A stream that only knows read(): the bytes 7 and 9, then the end.
class TwoByteStream : public java_io_InputStream {
public:
    static TwoByteStream* create() { return tolv::allocObject<TwoByteStream>(); }
    using java_io_InputStream::read;
    // m_next counts the bytes handed out: the first call answers 7, the second 9, and every later
    // call -1.
    int32_t read() override { return m_next < 2 ? (m_next++ == 0 ? 7 : 9) : -1; }

private:
    int32_t m_next = 0;
};

// A stand-in for the network's socket stream: a byte-array stream that refills by replacing
// buf, count and pos when it runs dry.
class RefillingStream : public java_io_ByteArrayInputStream {
public:
    using java_io_ByteArrayInputStream::read;
    int32_t read() override
    {
        // Refills only once, so after 0x41 and 0x42 the next read answers -1.
        if (pos >= count && !m_refilled) {
            m_refilled = true;
            buf = byteArray({ 0x41, 0x42 });
            pos = 0;
            count = 2;
        }
        // The base read works from pos and count, so it serves the buffer just swapped in.
        return java_io_ByteArrayInputStream::read();
    }

private:
    bool m_refilled = false;
};

}

TEST_F(StreamInput, ByteArrayConstructorsClipTheCount)
{
    // count is min(offset + length, array length): for {8, 5} the 13 clips to 10, and available is
    // 10 - 8 = 2.
    struct Case {
        int32_t offset;
        int32_t length;
        int32_t count;
        int32_t available;
    } cases[] = {
        { 0, 10, 10, 10 },
        { 8, 5, 10, 2 },
        { 2, 3, 5, 3 },
        { 2, INT32_MAX, 10, 8 }, // offset + length would wrap in 32 bits
        { 10, 0, 10, 0 },
    };
    for (const Case& c : cases) {
        auto* stream = java_io_ByteArrayInputStream::create(ByteArray::create(10), c.offset, c.length);
        ASSERT_NE(stream, nullptr) << c.offset << "," << c.length;
        EXPECT_EQ(stream->count, c.count) << c.offset << "," << c.length;
        EXPECT_EQ(stream->pos, c.offset);
        EXPECT_EQ(stream->available(), c.available);
    }
    // A negative offset or length gives null and an IndexOutOfBoundsException, not a stream.
    for (auto [offset, length] : { std::pair { -1, 3 }, std::pair { 0, -1 } }) {
        EXPECT_EQ(java_io_ByteArrayInputStream::create(ByteArray::create(10), offset, length), nullptr);
        EXPECT_EQ(takePending(), tolv::exc::IndexOutOfBoundsException) << offset << "," << length;
    }
    auto* whole = java_io_ByteArrayInputStream::create(ByteArray::create(4));
    EXPECT_EQ(whole->count, 4);
    EXPECT_EQ(whole->markPos, 0);
}

TEST_F(StreamInput, ByteArrayReads)
{
    auto* stream = java_io_ByteArrayInputStream::create(byteArray({ 0xFF, 0x80, 1, 2, 3, 4, 5 }));
    // Without masking, 0xFF would come back as -1 and look like the end of the stream.
    EXPECT_EQ(stream->read(), 0xFF) << "bytes come back as 0..255, never as -1";
    EXPECT_EQ(stream->read(), 0x80);

    ByteArray* into = ByteArray::create(8);
    EXPECT_EQ(stream->read(into, 0, 0), 0);
    // Stores the next three bytes, 1 2 3, at into[1..3], leaving into[0] untouched.
    EXPECT_EQ(stream->read(into, 1, 3), 3);
    EXPECT_EQ(bytesOf(into), bytes({ 0, 1, 2, 3, 0, 0, 0, 0 }));
    // Five of seven bytes are used, so only 4 and 5 remain; they land at into[0..1].
    EXPECT_EQ(stream->read(into, 0, 8), 2) << "a read stops at count";
    EXPECT_EQ(stream->read(into, 0, 8), -1);
    EXPECT_EQ(stream->read(), -1);
    EXPECT_EQ(stream->available(), 0);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(StreamInput, ByteArraySkipMarkAndReset)
{
    auto* stream = java_io_ByteArrayInputStream::create(byteArray({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_EQ(stream->skip(2), 2);
    // A negative skip moves nothing and answers 0.
    EXPECT_EQ(stream->skip(-4), 0);
    EXPECT_EQ(stream->pos, 2);
    EXPECT_TRUE(stream->markSupported());
    stream->mark(0);
    // Clipped to the 10 bytes left after pos 2.
    EXPECT_EQ(stream->skip(100), 10);
    EXPECT_EQ(stream->skip(1), 0);
    // Goes back to the mark set at pos 2.
    stream->reset();
    EXPECT_EQ(stream->read(), 2);
    stream->close();
    EXPECT_EQ(stream->read(), 3) << "close leaves a byte-array stream readable";
}

TEST_F(StreamInput, BadRangesRaiseAndTouchNothing)
{
    struct Range {
        int32_t off;
        int32_t len;
    } ranges[] = { { -1, 1 }, { 0, -1 }, { 3, 2 }, { 5, 0 }, { INT32_MAX, 2 }, { 2, INT32_MAX }, { INT32_MIN, 1 } };

    struct Reader {
        const char* name;
        // The byte-array and data streams raise ArrayIndexOutOfBoundsException; the base class
        // raises the wider IndexOutOfBoundsException.
        int32_t exceptionClass;
        java_io_InputStream* (*make)();
    } readers[] = {
        { "ByteArrayInputStream", tolv::exc::ArrayIndexOutOfBoundsException,
            [] { return static_cast<java_io_InputStream*>(java_io_ByteArrayInputStream::create(byteArray({ 1, 2, 3, 4, 5, 6 }))); } },
        { "InputStream", tolv::exc::IndexOutOfBoundsException, [] { return static_cast<java_io_InputStream*>(TwoByteStream::create()); } },
        { "DataInputStream", tolv::exc::ArrayIndexOutOfBoundsException,
            [] { return static_cast<java_io_InputStream*>(java_io_DataInputStream::create(java_io_ByteArrayInputStream::create(byteArray({ 1, 2, 3, 4 })))); } },
    };
    for (const Reader& reader : readers) {
        for (const Range& range : ranges) {
            java_io_InputStream* stream = reader.make();
            // Taken before the read, so a read that used up any bytes before raising would show a
            // smaller available.
            int32_t before = stream->available();
            ByteArray* into = byteArray({ 0x55, 0x55, 0x55, 0x55 });
            stream->read(into, range.off, range.len);
            EXPECT_EQ(takePending(), reader.exceptionClass) << reader.name << " " << range.off << "," << range.len;
            EXPECT_EQ(bytesOf(into), bytes({ 0x55, 0x55, 0x55, 0x55 })) << reader.name;
            EXPECT_EQ(stream->available(), before) << reader.name;
        }
        // A null target answers -1 with nothing pending, unlike the bad ranges above.
        EXPECT_EQ(reader.make()->read(nullptr, 0, 1), -1) << reader.name << ": a null array reads nothing";
        EXPECT_EQ(takePending(), 0);
    }
}

TEST_F(StreamInput, BaseClassReadsThroughRead)
{
    TwoByteStream* stream = TwoByteStream::create();
    ByteArray* into = ByteArray::create(4);
    // The base class calls read() until it answers -1, storing each byte: 7, then 9, then it stops
    // at 2.
    EXPECT_EQ(stream->read(into, 0, 4), 2);
    EXPECT_EQ(bytesOf(into), bytes({ 7, 9, 0, 0 }));
    EXPECT_EQ(stream->read(into, 0, 4), 0) << "the base class reports its end as 0 stored bytes";
    EXPECT_EQ(stream->available(), 0);
    EXPECT_FALSE(stream->markSupported());

    TwoByteStream* skipping = TwoByteStream::create();
    EXPECT_EQ(skipping->skip(-1), 0);
    // The base skip reads byte by byte, so it ends at the two bytes there are.
    EXPECT_EQ(skipping->skip(5), 2);
    EXPECT_EQ(skipping->read(), -1);
}

TEST_F(StreamInput, SubclassCanReplaceTheBuffer)
{
    // Built with allocObject under the byte-array stream's class id rather than through create, so
    // buf and count are set by hand below.
    auto* stream = tolv::allocObject<RefillingStream>(java_io_ByteArrayInputStream::kClassId);
    stream->buf = byteArray({ 0x30 });
    stream->count = 1;
    EXPECT_EQ(stream->read(), 0x30);
    EXPECT_EQ(stream->read(), 0x41);
    EXPECT_EQ(stream->read(), 0x42);
    EXPECT_EQ(stream->read(), -1);
    // The collector traces the replaced buffer through the byte-array stream's field.
    objects().gc(ObjectManager::kFlagForce);
    // The forced collection keeps the replaced buffer, so it is reached through buf.
    EXPECT_TRUE(objects().isRegistered(stream->buf));
}

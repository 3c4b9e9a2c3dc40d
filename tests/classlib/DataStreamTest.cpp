/*
 * Exercises java_io_DataOutputStream and java_io_DataInputStream over byte-array streams. One test
 * writes every primitive type plus the string forms and reads them back in the same order.
 * Modified UTF-8 is encoded and compared byte for byte with tools::writeUtf, then decoded back.
 * Malformed UTF-8 and short input must raise UTFDataFormatException or EOFException with the
 * empty-text message, and the available count afterwards shows how many bytes were consumed.
 * ByteByByteStream offers only single-byte reads, which checks that readFully terminates when the
 * block read reports no progress; the last tests cover ranges, skipBytes and mark/reset.
 */
#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "runtime/StaticClass.h"
#include "tools/formats/ModifiedUtf8.h"

#include <climits>
#include <cmath>

using namespace io_test;
using DataStreams = RuntimeTest;

namespace {

java_io_DataInputStream* dataOver(const std::vector<uint8_t>& content)
{
    // Wraps the bytes in a ByteArrayInputStream and then in a DataInputStream.
    return java_io_DataInputStream::create(java_io_ByteArrayInputStream::create(byteArray(content)));
}

// Only read(): its block reads come from the base class, which answers 0 at the end.
class ByteByByteStream : public java_io_InputStream {
public:
    static ByteByByteStream* create(int32_t length)
    {
        // m_left is the number of 0x5A bytes still to hand out.
        auto* stream = tolv::allocObject<ByteByByteStream>();
        stream->m_left = length;
        return stream;
    }
    using java_io_InputStream::read;
    // The post-decrement hands out length bytes, then -1 on every later call while m_left keeps
    // falling below zero.
    int32_t read() override { return m_left-- > 0 ? 0x5A : -1; }

private:
    int32_t m_left = 0;
};

}

TEST_F(DataStreams, EveryTypeRoundTrips)
{
    java_io_ByteArrayOutputStream* out = java_io_ByteArrayOutputStream::create();
    java_io_DataOutputStream* writer = java_io_DataOutputStream::create(out);
    writer->writeBoolean(true);
    writer->writeBoolean(false);
    writer->writeByte(-128);
    // Only the low byte is written, so 200 reads back through readUnsignedByte, and 0xFFFF through
    // readUnsignedShort.
    writer->writeByte(200);
    writer->writeShort(-32768);
    writer->writeShort(0xFFFF);
    writer->writeChar(0xFEFF);
    writer->writeInt(INT32_MIN);
    writer->writeInt(0x01020304);
    writer->writeLong(INT64_MIN);
    writer->writeLong(0x0102030405060708LL);
    writer->writeLong(-1);
    // The text mixes one-, two- and three-byte forms with a supplementary character.
    writer->writeUTF(text(u"Gr\u00FC\u00DFe \u20AC\U0001F600"));
    // writeChars writes each UTF-16 unit as two bytes, which readChar reads back one at a time.
    writer->writeChars(text(u"ok"));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);

    java_io_DataInputStream* reader = java_io_DataInputStream::create(java_io_ByteArrayInputStream::create(out->toByteArray()));
    EXPECT_TRUE(reader->readBoolean());
    EXPECT_FALSE(reader->readBoolean());
    EXPECT_EQ(reader->readByte(), -128);
    EXPECT_EQ(reader->readUnsignedByte(), 200);
    EXPECT_EQ(reader->readShort(), -32768);
    EXPECT_EQ(reader->readUnsignedShort(), 0xFFFF);
    EXPECT_EQ(reader->readChar(), u'\uFEFF');
    EXPECT_EQ(reader->readInt(), INT32_MIN);
    EXPECT_EQ(reader->readInt(), 0x01020304);
    EXPECT_EQ(reader->readLong(), INT64_MIN);
    EXPECT_EQ(reader->readLong(), 0x0102030405060708LL);
    EXPECT_EQ(reader->readLong(), -1);
    String* utf = java_io_DataInputStream::readUTF(reader);
    ASSERT_NE(utf, nullptr);
    EXPECT_EQ(utf->toU16String(), u"Gr\u00FC\u00DFe \u20AC\U0001F600");
    EXPECT_EQ(reader->readChar(), u'o');
    EXPECT_EQ(reader->readChar(), u'k');
    // Zero bytes left means every write had a matching read.
    EXPECT_EQ(reader->available(), 0);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(DataStreams, ModifiedUtf8EdgeCasesBothWays)
{
    // Three code points mark the boundaries between the one-, two- and three-byte forms. NUL takes
    // the two-byte form, a supplementary character becomes two three-byte surrogates, and 65535
    // ASCII letters is the largest length the two-byte count can hold.
    tolv::TortureSuspended quick;
    const std::u16string texts[] = {
        u"",
        std::u16string(1, u'\0'),
        u"\u007F\u0080\u07FF\u0800\uFFFF",
        u"A\u00E9",
        u"\U0001F600",
        std::u16string(1, char16_t(0xD800)), // an unpaired surrogate is written as it stands
        std::u16string(65535, u'z'),
    };
    for (const std::u16string& t : texts) {
        java_io_ByteArrayOutputStream* out = java_io_ByteArrayOutputStream::create();
        java_io_DataOutputStream::create(out)->writeUTF(text(t));
        std::vector<uint8_t> encoded = bytesOf(out->toByteArray());
        EXPECT_EQ(encoded, tools::writeUtf(t)) << "length " << t.size();
        String* back = java_io_DataInputStream::readUTF(dataOver(encoded));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->toU16String(), t);
    }
}

TEST_F(DataStreams, ReadUtfDecodes)
{
    struct Case {
        std::vector<uint8_t> input;
        std::u16string expected;
    } cases[] = {
        { bytes({ 0, 3, 0x41, 0xC3, 0xA9 }), u"A\u00E9" },
        { bytes({ 0, 2, 0xC0, 0x80 }), std::u16string(1, u'\0') },
        { bytes({ 0, 1, 0x00 }), std::u16string(1, u'\0') }, // a raw zero byte is read as it stands
        { bytes({ 0, 2, 0xC1, 0x81 }), u"A" },               // overlong forms are not refused
        { bytes({ 0, 3, 0xE2, 0x82, 0xAC }), u"\u20AC" },
        { bytes({ 0, 0 }), u"" },
    };
    for (const Case& c : cases) {
        String* decoded = java_io_DataInputStream::readUTF(dataOver(c.input));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->toU16String(), c.expected);
        EXPECT_EQ(takePending(), 0);
    }
}

TEST_F(DataStreams, MalformedUtfRaisesAndConsumesItsBytes)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> input;
    } cases[] = {
        { "two-byte form past the length", bytes({ 0, 1, 0xC3, 0x41 }) },
        { "three-byte form past the length", bytes({ 0, 2, 0xE2, 0x82, 0x41 }) },
        { "lone continuation byte", bytes({ 0, 1, 0x80, 0x41 }) },
        { "four-byte lead", bytes({ 0, 4, 0xF0, 0x9F, 0x98, 0x80, 0x41 }) },
        { "bad continuation", bytes({ 0, 2, 0xC3, 0x41, 0x41 }) },
        { "bad second continuation", bytes({ 0, 3, 0xE2, 0x82, 0xC0, 0x41 }) },
    };
    for (const Case& c : cases) {
        java_io_DataInputStream* in = dataOver(c.input);
        EXPECT_EQ(java_io_DataInputStream::readUTF(in), nullptr) << c.what;
        java_lang_Throwable* pending = tolv::exceptionPending();
        ASSERT_NE(pending, nullptr) << c.what;
        EXPECT_EQ(pending->classId, tolv::exc::UTFDataFormatException) << c.what;
        EXPECT_EQ(pending->message, StaticClass::stringConstant(tolv::sc::kEmptyText)) << "no message of its own";
        tolv::clearPendingException();
        // An available count of exactly 1 shows that the whole declared count was consumed and the
        // byte after it was not.
        EXPECT_EQ(in->available(), 1) << c.what << ": the declared bytes are consumed, the next one is not";
    }
}

TEST_F(DataStreams, EndOfStreamInsideAValue)
{
    struct Case {
        const char* what;
        size_t available;
        void (*read)(java_io_DataInputStream*);
    } cases[] = {
        { "readBoolean", 0, [](java_io_DataInputStream* d) { d->readBoolean(); } },
        { "readByte", 0, [](java_io_DataInputStream* d) { d->readByte(); } },
        { "readUnsignedByte", 0, [](java_io_DataInputStream* d) { d->readUnsignedByte(); } },
        { "readShort", 1, [](java_io_DataInputStream* d) { d->readShort(); } },
        { "readChar", 1, [](java_io_DataInputStream* d) { d->readChar(); } },
        { "readInt", 3, [](java_io_DataInputStream* d) { d->readInt(); } },
        { "readLong", 7, [](java_io_DataInputStream* d) { d->readLong(); } },
        { "readUTF length", 1, [](java_io_DataInputStream* d) { java_io_DataInputStream::readUTF(d); } },
        { "readFully", 4, [](java_io_DataInputStream* d) { d->readFully(ByteArray::create(5)); } },
    };
    for (const Case& c : cases) {
        java_io_DataInputStream* in = dataOver(std::vector<uint8_t>(c.available, 0x11));
        c.read(in);
        java_lang_Throwable* pending = tolv::exceptionPending();
        ASSERT_NE(pending, nullptr) << c.what;
        EXPECT_EQ(pending->classId, tolv::exc::EOFException) << c.what;
        EXPECT_EQ(pending->message, StaticClass::stringConstant(tolv::sc::kEmptyText)) << c.what;
        tolv::clearPendingException();
        // The bytes read before the end are consumed, not pushed back.
        EXPECT_EQ(in->available(), 0) << c.what << ": the bytes read are consumed";
    }
    // The plain read() returns the byte itself, unlike the typed reads, which raise at the end.
    EXPECT_EQ(dataOver(bytes({ 9 }))->read(), 9) << "the plain reads report the end as -1";
}

TEST_F(DataStreams, ReadFullyCannotSpinOnAStreamThatAnswersZero)
{
    // The block reads come from the base class over read(), so readFully must make progress one
    // byte at a time and stop when no byte comes.
    java_io_DataInputStream* in = java_io_DataInputStream::create(ByteByByteStream::create(3));
    ByteArray* into = ByteArray::create(3);
    in->readFully(into);
    EXPECT_EQ(takePending(), 0);
    EXPECT_EQ(bytesOf(into), bytes({ 0x5A, 0x5A, 0x5A }));

    java_io_DataInputStream* shortStream = java_io_DataInputStream::create(ByteByByteStream::create(2));
    // Only two of four bytes exist, so the call ends with EOFException.
    shortStream->readFully(ByteArray::create(4), 0, 4);
    EXPECT_EQ(takePending(), tolv::exc::EOFException);
}

TEST_F(DataStreams, ReadFullyRangesAndSkipBytes)
{
    java_io_DataInputStream* in = dataOver(bytes({ 1, 2, 3, 4, 5, 6, 7, 8 }));
    ByteArray* into = ByteArray::create(4);
    // Bytes 1 and 2 land at indexes 1 and 2, and the other slots stay 0.
    in->readFully(into, 1, 2);
    EXPECT_EQ(bytesOf(into), bytes({ 0, 1, 2, 0 }));
    // Offset 3 plus length 2 passes the array's end of 4.
    in->readFully(into, 3, 2);
    EXPECT_EQ(takePending(), tolv::exc::IndexOutOfBoundsException);
    EXPECT_EQ(in->available(), 6) << "a refused range reads nothing";
    EXPECT_EQ(in->skipBytes(4), 4);
    // A negative count skips nothing, and a count past the end skips only the 2 bytes left.
    EXPECT_EQ(in->skipBytes(-1), 0);
    EXPECT_EQ(in->skipBytes(10), 2);
    EXPECT_EQ(in->available(), 0);
}

TEST_F(DataStreams, MarkAndResetPassThrough)
{
    java_io_DataInputStream* in = dataOver(bytes({ 0, 0, 1, 0 }));
    EXPECT_TRUE(in->markSupported());
    in->mark(16);
    // The mark reaches the byte-array stream underneath: 0, 0, 1, 0 reads as int 256, and after
    // reset the same bytes read as the shorts 0 and 256.
    EXPECT_EQ(in->readInt(), 256);
    in->reset();
    EXPECT_EQ(in->readShort(), 0);
    EXPECT_EQ(in->readShort(), 256);
}

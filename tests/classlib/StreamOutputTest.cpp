/*
 * Tests the output streams. The ByteArrayOutputStream tests cover its growth, the buffer
 * toByteArray hands over, its range checks and Latin-1 toString. Writes of no bytes, and the base
 * class's write(b, off, len), raise nothing. PrintStream writes the low byte of each character and
 * drops IOExceptions but passes other exceptions on. The DataOutputStream tests cover its byte
 * layouts, single-byte writes and writeUTF's 65535-byte limit. ProbeStream counts the calls that
 * reach each write overload and can raise on each one.
 */
#include "tests/classlib/ResourceTestSupport.h"

#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/ConsoleOutputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "classlib/io/OutputStream.h"
#include "classlib/io/PrintStream.h"
#include "runtime/ObjectManager.h"
#include "runtime/System.h"
#include "tools/formats/ModifiedUtf8.h"

#include <climits>

using namespace io_test;
using StreamOutput = RuntimeTest;

namespace {

// Counts the calls that reach it and can raise an exception of a chosen class on each write.
class ProbeStream : public java_io_OutputStream {
public:
    static ProbeStream* create(int32_t raiseClass = 0)
    {
        // The class id argument is left out here; m_raise of 0 means no write raises.
        auto* probe = tolv::allocObject<ProbeStream>();
        probe->m_raise = raiseClass;
        return probe;
    }
    using java_io_OutputStream::write;
    void write(int32_t) override { record(singleWrites); }
    void write(ByteArray* b, int32_t off, int32_t len) override { record(blockWrites); }

    int32_t singleWrites = 0;
    int32_t blockWrites = 0;

private:
    // Counts before raising, so a failing write is still counted.
    void record(int32_t& counter)
    {
        ++counter;
        if (m_raise)
            tolv::raiseNew(m_raise);
    }
    int32_t m_raise = 0;
};

}

TEST_F(StreamOutput, ByteArrayGrowth)
{
    java_io_ByteArrayOutputStream* out = java_io_ByteArrayOutputStream::create();
    // The default capacity is 32.
    EXPECT_EQ(out->buf->length, 32);
    for (int i = 0; i < 33; ++i)
        out->write(i);
    // The 33rd byte doubles the buffer from 32 to 64.
    EXPECT_EQ(out->buf->length, 64);
    EXPECT_EQ(out->size(), 33);
    out->write(ByteArray::create(100), 0, 100);
    // Growth takes the larger of double and needed: 2 x 64 = 128 is less than 33 + 100 = 133.
    EXPECT_EQ(out->buf->length, 133) << "max(2 x 64, 33 + 100)";
    EXPECT_EQ(out->size(), 133);
    ByteArray* bytes = out->toByteArray();
    ASSERT_EQ(bytes->length, 133);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(bytes->get(i), i);
    // reset only rewinds the count; the 133-byte buffer is kept.
    out->reset();
    EXPECT_EQ(out->size(), 0);
    EXPECT_EQ(out->buf->length, 133);
}

TEST_F(StreamOutput, ToByteArrayHandsOverAFullClosedBuffer)
{
    java_io_ByteArrayOutputStream* full = java_io_ByteArrayOutputStream::create(3);
    full->write(byteArray({ 1, 2, 3 }));
    EXPECT_NE(full->toByteArray(), full->buf) << "open: a copy";
    full->close();
    EXPECT_EQ(full->toByteArray(), full->buf) << "closed and exactly full: the buffer itself";
    // The buffer was exactly full, so this write grows it.
    full->write(4);
    EXPECT_EQ(full->size(), 4) << "writing after close still works";

    // Capacity 4 holds 3 bytes, so the closed buffer is not full and toByteArray copies just those
    // 3.
    java_io_ByteArrayOutputStream* spare = java_io_ByteArrayOutputStream::create(4);
    spare->write(byteArray({ 1, 2, 3 }));
    spare->close();
    ByteArray* copy = spare->toByteArray();
    EXPECT_NE(copy, spare->buf);
    EXPECT_EQ(bytesOf(copy), bytes({ 1, 2, 3 }));
}

TEST_F(StreamOutput, ByteArrayBadRangesWriteNothing)
{
    struct Range {
        int32_t off;
        int32_t len;
    } ranges[] = { { -1, 1 }, { 0, -1 }, { 3, 2 }, { INT32_MAX, 1 }, { 1, INT32_MAX } };
    for (const Range& range : ranges) {
        java_io_ByteArrayOutputStream* out = java_io_ByteArrayOutputStream::create(2);
        out->write(7);
        out->write(byteArray({ 1, 2, 3, 4 }), range.off, range.len);
        EXPECT_EQ(takePending(), tolv::exc::ArrayIndexOutOfBoundsException) << range.off << "," << range.len;
        EXPECT_EQ(out->size(), 1);
        // Capacity 2 holds the 7 already written, so any accepted write would have grown it; the
        // range is checked before growth.
        EXPECT_EQ(out->buf->length, 2) << "no growth for a refused write";
    }
}

// A write of no bytes is nothing, whatever array and offset it names. The base class writes
// nothing and so checks nothing: neither does the console stream under System.out.
TEST_F(StreamOutput, EmptyWritesAndTheBaseClassTouchNothing)
{
    java_io_ByteArrayOutputStream* out = java_io_ByteArrayOutputStream::create(2);
    out->write(7);
    tolv::LogCapture log;
    ByteArray* three = byteArray({ 1, 2, 3 });
    // A zero length returns before any range check, so the offset past the end raises nothing.
    out->write(three, 5, 0);
    EXPECT_EQ(tolv::exceptionPending(), nullptr) << "write(b, 5, 0) on 3 bytes";
    out->write(three, -1, 0);
    EXPECT_EQ(tolv::exceptionPending(), nullptr) << "write(b, -1, 0)";
    // A null array with zero length is accepted as well.
    out->write(static_cast<ByteArray*>(nullptr), 0, 0);
    EXPECT_EQ(out->size(), 1);
    EXPECT_EQ(out->buf->length, 2);

    java_io_PrintStream* console = java_lang_System::out;
    ASSERT_NE(console, nullptr);
    // Runs past the array's end, yet the console stream under System.out checks nothing.
    console->write(three, 2, 5);
    EXPECT_EQ(tolv::exceptionPending(), nullptr) << "System.out.write(b, 2, 5) on 3 bytes";
    java_io_OutputStream* base = java_io_ConsoleOutputStream::create();
    base->write(three, -4, 100);
    base->write(static_cast<ByteArray*>(nullptr), 0, 1);
    EXPECT_EQ(tolv::exceptionPending(), nullptr) << "the base class's write(b, off, len)";
    // Checks that none of the calls logged anything.
    EXPECT_EQ(log.text(), "") << "nothing to report";
}

TEST_F(StreamOutput, ByteArrayTextIsLatin1)
{
    java_io_ByteArrayOutputStream* out = java_io_ByteArrayOutputStream::create();
    out->write(byteArray({ 0x41, 0xE9, 0x0A }));
    // Each byte becomes the character of that value, so 0xE9 reads as U+00E9.
    EXPECT_EQ(out->toString()->toU16String(), u"A\u00E9\n");
}

TEST_F(StreamOutput, PrintStreamWritesLowBytes)
{
    struct Case {
        const char* what;
        void (*print)(java_io_PrintStream*);
        std::vector<uint8_t> expected;
    } cases[] = {
        { "println(ab)", [](java_io_PrintStream* p) { p->println(text(u"ab")); }, bytes({ 0x61, 0x62, 0x0A }) },
        { "print(U+0141)", [](java_io_PrintStream* p) { p->print(char16_t(0x0141)); }, bytes({ 0x41 }) },
        { "print(char[])", [](java_io_PrintStream* p) {
              CharArray* chars = CharArray::create(2);
              chars->set(0, u'x');
              chars->set(1, char16_t(0x0179));
              p->print(chars);
          },
            bytes({ 0x78, 0x79 }) },
        { "print(true) println(false)", [](java_io_PrintStream* p) { p->print(true); p->println(false); }, ascii("truefalse\n") },
        { "print(-45) println(7)", [](java_io_PrintStream* p) { p->print(int32_t(-45)); p->println(int32_t(7)); }, ascii("-457\n") },
        { "print(long)", [](java_io_PrintStream* p) { p->print(int64_t(-9000000000LL)); }, ascii("-9000000000") },
        { "print(null)", [](java_io_PrintStream* p) { p->print(static_cast<String*>(nullptr)); p->println(static_cast<Object*>(nullptr)); }, ascii("nullnull\n") },
        { "print(Object)", [](java_io_PrintStream* p) { p->print(static_cast<Object*>(text(u"obj"))); }, ascii("obj") },
        { "println()", [](java_io_PrintStream* p) { p->println(); }, bytes({ 0x0A }) },
    };
    for (const Case& c : cases) {
        java_io_ByteArrayOutputStream* out = java_io_ByteArrayOutputStream::create();
        java_io_PrintStream* print = java_io_PrintStream::create(out);
        c.print(print);
        EXPECT_EQ(bytesOf(out->toByteArray()), c.expected) << c.what;
        // checkError stays false when the underlying stream never fails.
        EXPECT_FALSE(print->checkError());
    }
}

TEST_F(StreamOutput, PrintStreamDropsOnlyIOExceptions)
{
    // EOFException stands in as a subclass of IOException.
    ProbeStream* failing = ProbeStream::create(tolv::exc::EOFException);
    java_io_PrintStream* print = java_io_PrintStream::create(failing);
    CharArray* chars = CharArray::create(3);
    print->print(chars);
    // The three zero characters each fail, yet all three writes are made.
    EXPECT_EQ(failing->singleWrites, 3) << "print(char[]) goes on after each failed character";
    print->println(text(u"x"));
    print->write(1);
    print->flush();
    EXPECT_EQ(tolv::exceptionPending(), nullptr) << "an IOException (here its subclass) never leaves a PrintStream";
    EXPECT_FALSE(print->checkError());

    ProbeStream* other = ProbeStream::create(tolv::exc::IllegalStateException);
    java_io_PrintStream::create(other)->print(text(u"y"));
    // Anything other than an IOException stays pending after the print.
    EXPECT_EQ(takePending(), tolv::exc::IllegalStateException) << "other exceptions pass through";
}

TEST_F(StreamOutput, DataOutputWritesOneByteAtATime)
{
    ProbeStream* probe = ProbeStream::create();
    java_io_DataOutputStream* data = java_io_DataOutputStream::create(probe);
    data->writeInt(1);
    // writeInt makes four single-byte writes, and writeLong makes eight more, reaching 12.
    EXPECT_EQ(probe->singleWrites, 4);
    data->writeLong(1);
    EXPECT_EQ(probe->singleWrites, 12);
    data->writeUTF(text(u"hello"));
    EXPECT_EQ(probe->singleWrites, 12);
    EXPECT_EQ(probe->blockWrites, 1) << "writeUTF hands its bytes over in one call";

    ProbeStream* failing = ProbeStream::create(tolv::exc::IOException);
    java_io_DataOutputStream::create(failing)->writeLong(5);
    EXPECT_EQ(takePending(), tolv::exc::IOException);
    // The first byte's failure stops the value, so seven bytes are never attempted.
    EXPECT_EQ(failing->singleWrites, 1) << "the first failure stops the value";
}

TEST_F(StreamOutput, DataOutputBytes)
{
    struct Case {
        const char* what;
        void (*write)(java_io_DataOutputStream*);
        std::vector<uint8_t> expected;
    } cases[] = {
        { "writeLong(1)", [](java_io_DataOutputStream* d) { d->writeLong(1); }, bytes({ 0, 0, 0, 0, 0, 0, 0, 1 }) },
        { "writeLong(min)", [](java_io_DataOutputStream* d) { d->writeLong(INT64_MIN); }, bytes({ 0x80, 0, 0, 0, 0, 0, 0, 0 }) },
        { "writeInt(-2)", [](java_io_DataOutputStream* d) { d->writeInt(-2); }, bytes({ 0xFF, 0xFF, 0xFF, 0xFE }) },
        { "writeShort(0x12345)", [](java_io_DataOutputStream* d) { d->writeShort(0x12345); }, bytes({ 0x23, 0x45 }) },
        { "writeChar(U+20AC)", [](java_io_DataOutputStream* d) { d->writeChar(0x20AC); }, bytes({ 0x20, 0xAC }) },
        { "writeByte(0x1FF)", [](java_io_DataOutputStream* d) { d->writeByte(0x1FF); }, bytes({ 0xFF }) },
        { "writeBoolean", [](java_io_DataOutputStream* d) { d->writeBoolean(true); d->writeBoolean(false); }, bytes({ 1, 0 }) },
        { "writeChars", [](java_io_DataOutputStream* d) { d->writeChars(text(u"A\u20AC")); }, bytes({ 0, 0x41, 0x20, 0xAC }) },
        { "writeUTF()", [](java_io_DataOutputStream* d) { d->writeUTF(text(u"")); }, bytes({ 0, 0 }) },
        { "writeUTF(U+0000)", [](java_io_DataOutputStream* d) { d->writeUTF(text(std::u16string(1, u'\0'))); }, bytes({ 0, 2, 0xC0, 0x80 }) },
        { "writeUTF(U+20AC)", [](java_io_DataOutputStream* d) { d->writeUTF(text(u"\u20AC")); }, bytes({ 0, 3, 0xE2, 0x82, 0xAC }) },
        { "writeUTF(A e-acute)", [](java_io_DataOutputStream* d) { d->writeUTF(text(u"A\u00E9")); }, bytes({ 0, 3, 0x41, 0xC3, 0xA9 }) },
        { "writeUTF(U+1F600)", [](java_io_DataOutputStream* d) { d->writeUTF(text(u"\U0001F600")); },
            bytes({ 0, 6, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80 }) },
    };
    for (const Case& c : cases) {
        java_io_ByteArrayOutputStream* out = java_io_ByteArrayOutputStream::create();
        c.write(java_io_DataOutputStream::create(out));
        EXPECT_EQ(bytesOf(out->toByteArray()), c.expected) << c.what;
    }
}

TEST_F(StreamOutput, WriteUtfRefusesMoreThan65535Bytes)
{
    tolv::TortureSuspended quick;
    struct Case {
        std::u16string text;
        bool fits;
    } cases[] = {
        { std::u16string(65535, u'a'), true },
        { std::u16string(65536, u'a'), false },
        { std::u16string(21845, u'\u20AC'), true }, // 65,535 bytes in three-byte forms
        { std::u16string(21845, u'\u20AC') + u"a", false },
        { std::u16string(32768, u'\0'), false }, // U+0000 takes two bytes
    };
    for (const Case& c : cases) {
        java_io_ByteArrayOutputStream* out = java_io_ByteArrayOutputStream::create();
        java_io_DataOutputStream::create(out)->writeUTF(text(c.text));
        if (c.fits) {
            EXPECT_EQ(takePending(), 0);
            // The accepted output must match tools::writeUtf's encoding exactly.
            EXPECT_EQ(bytesOf(out->toByteArray()), tools::writeUtf(c.text));
        } else {
            EXPECT_EQ(takePending(), tolv::exc::UTFDataFormatException) << c.text.size();
            // Not even the length prefix is written, so the length is measured before any byte
            // goes out.
            EXPECT_EQ(out->size(), 0) << "nothing written";
        }
    }
}

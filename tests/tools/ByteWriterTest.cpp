/*
 * Checks that ByteWriter writes fixed-width integers in either byte order and length-prefixed
 * text, and that it patches already written bytes only inside its data. Checks that ByteReader
 * reads the same forms back and throws FormatError rather than read past its end.
 */
#include "tools/formats/ByteReader.h"
#include "tools/formats/ByteWriter.h"
#include "tools/formats/FormatError.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

using namespace tools;
using tools::test::bytes;

TEST(ByteWriter, WritesBigEndianAndLittleEndian)
{
    ByteWriter w;
    w.u8(0xAB);
    w.i16be(-2);
    w.u16be(0x1234);
    w.i32be(0x01020304);
    w.u16le(0x1234);
    w.i32le(-1);
    w.u32le(0x01020304);
    w.i64be(0x0102030405060708LL);
    // i16be(-2) gives FF FE, i32le(-1) gives four FF bytes, and u32le(0x01020304) gives 04 03 02
    // 01.
    EXPECT_EQ(w.data(), bytes({ 0xAB, 0xFF, 0xFE, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF,
                                0x04, 0x03, 0x02, 0x01, 1, 2, 3, 4, 5, 6, 7, 8 }));
}

TEST(ByteWriter, WritesUtfAsWriteUtf)
{
    ByteWriter w;
    w.utf(u"c0");
    // utf writes a 16-bit big-endian byte count, then the bytes: "c0" becomes 00 02 'c' '0'.
    EXPECT_EQ(w.data(), bytes({ 0x00, 0x02, 'c', '0' }));
}

TEST(ByteWriter, PatchesInsideAndRefusesOutside)
{
    ByteWriter w;
    w.u32be(0);
    w.u16be(0);
    w.patchI32be(0, 42);
    w.patchU16be(4, 0xBEEF);
    EXPECT_EQ(w.data(), bytes({ 0, 0, 0, 42, 0xBE, 0xEF }));
    // A patch may overlap earlier writes: bytes 2 to 5 span the tail of the u32 and the whole u16.
    w.patchU32le(2, 0x01020304);
    EXPECT_EQ(w.data(), bytes({ 0, 0, 4, 3, 2, 1 }));
    // 3 + 4 = 7 passes the end of 6 bytes. 6 + 2 lies wholly past it, and SIZE_MAX - 1 + 4 would
    // wrap around; each is refused all the same.
    EXPECT_THROW(w.patchU32be(3, 1), FormatError);
    EXPECT_THROW(w.patchU16be(6, 1), FormatError);
    EXPECT_THROW(w.patchU32be(SIZE_MAX - 1, 1), FormatError);
}

TEST(ByteReader, ReadsWhatTheWriterWrote)
{
    ByteWriter w;
    w.i16be(-300);
    w.i32be(-5);
    w.u16le(0xCAFE);
    w.i32le(123456);
    w.utf(u"\u00E9t\u00E9");
    auto data = w.take();
    ByteReader r(data);
    EXPECT_EQ(r.i16be(), -300);
    EXPECT_EQ(r.i32be(), -5);
    EXPECT_EQ(r.u16le(), 0xCAFE);
    EXPECT_EQ(r.i32le(), 123456);
    // Each é takes two bytes, so the length prefix counts bytes, not characters.
    EXPECT_EQ(r.utf(), u"\u00E9t\u00E9");
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, NeverReadsPastTheEnd)
{
    auto data = bytes({ 1, 2, 3 });
    ByteReader r(data, "test");
    EXPECT_THROW(r.u32be(), FormatError);
    EXPECT_EQ(r.position(), 0u); // a failed read consumes nothing
    EXPECT_EQ(r.u16be(), 0x0102);
    // Only one byte is left after the u16, and u16le needs two.
    EXPECT_THROW(r.u16le(), FormatError);
    EXPECT_THROW(r.bytes(2), FormatError);
    EXPECT_EQ(r.u8(), 3);
    EXPECT_THROW(r.u8(), FormatError);
    // Seeking beyond the 3-byte size fails as well.
    EXPECT_THROW(r.seek(4), FormatError);
}

TEST(ByteReader, UtfWithLengthPastTheEndFails)
{
    auto data = bytes({ 0x00, 0x05, 'a', 'b' });
    ByteReader r(data, "test");
    try {
        r.utf();
        FAIL() << "no error";
    } catch (const FormatError& error) {
        // The prefix asks for 5 bytes but only 2 follow, and the message gives that count.
        EXPECT_NE(std::string(error.what()).find("only 2 left"), std::string::npos) << error.what();
    }
}

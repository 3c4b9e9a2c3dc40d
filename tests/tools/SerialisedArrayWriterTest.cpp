/*
 * Checks the array serialisation used for built data. encodeArray picks the narrowest value width,
 * count width and kind unless an ArrayLayout fixes them, and throws FormatError for whatever the
 * chosen header cannot hold. decodeArray reads one array from an offset, moves that offset past
 * it, and throws on short input or nesting past a depth limit.
 */
#include "tools/formats/FormatError.h"
#include "tools/builder/MathTables.h"
#include "tools/formats/SerialisedArray.h"
#include "tests/tools/TestBytes.h"

#include <gtest/gtest.h>

using namespace tools;
using tools::test::bytes;

TEST(SerialisedArrayWriter, ChoosesTheNarrowestHeader)
{
    struct Case {
        const char* what;
        SerialisedArray array;
        // As the cases use it, the layout holds a value width code (0 one byte, 2 four bytes), a
        // count width code (0 one byte, 1 two bytes) and a kind; -1 leaves a field to the writer.
        ArrayLayout layout;
        std::vector<uint8_t> expected;
    };
    // Values are little-endian: 300 is 0x012C, stored as 0x2C then 0x01, and 32768 needs four
    // bytes because it passes the signed 16-bit maximum of 32767.
    const Case table[] = {
        { "bytes", SerialisedArray::bytes({ -128, 1, -1 }), {}, bytes({ 0x00, 3, 0x80, 0x01, 0xFF }) },
        { "shorts in one byte", SerialisedArray::shorts({ -1, 2 }), {}, bytes({ 0x01, 2, 0xFF, 0x02 }) },
        { "shorts in two bytes", SerialisedArray::shorts({ 300 }), {}, bytes({ 0x11, 1, 0x2C, 0x01 }) },
        { "ints in two bytes", SerialisedArray::ints({ -32768 }), {}, bytes({ 0x12, 1, 0x00, 0x80 }) },
        { "ints in four bytes", SerialisedArray::ints({ 32768 }), {}, bytes({ 0x22, 1, 0x00, 0x80, 0x00, 0x00 }) },
        { "nested", SerialisedArray::nested({ SerialisedArray::ints({ 5 }), SerialisedArray::bytes({}) }), {},
          bytes({ 0x03, 2, 0x02, 1, 0x05, 0x00, 0x00 }) },
        { "a wide count by choice", SerialisedArray::bytes({ 7 }), { -1, 1, 3 }, bytes({ 0x08, 1, 0, 7 }) },
        { "a width by choice", SerialisedArray::ints({ 7 }), { 2, -1, 3 }, bytes({ 0x22, 1, 7, 0, 0, 0 }) },
        { "another Object[] kind", SerialisedArray::nested({}), { -1, -1, 6 }, bytes({ 0x06, 0 }) },
    };
    for (const Case& c : table)
        EXPECT_EQ(encodeArray(c.array, c.layout), c.expected) << c.what;

    // The start-up cosine table: 513 values from 4096 down, a 16-bit count and 16-bit values.
    std::vector<uint8_t> cosine = encodeArray(SerialisedArray::ints(cosineTable(kMinCosineEntries)));
    // 513 is 0x0201, so the count bytes are 0x01, 0x02; the first value 4096 is 0x1000, stored as
    // 0x00, 0x10.
    EXPECT_EQ(std::vector<uint8_t>(cosine.begin(), cosine.begin() + 7), bytes({ 0x1A, 0x01, 0x02, 0x00, 0x10, 0x00, 0x10 }));
    EXPECT_EQ(cosine.size(), 3u + 2 * 513);
    std::vector<uint8_t> root = encodeArray(SerialisedArray::ints(sqrtTable(kSqrtEntries)));
    // A count of 256 as 0x00, 0x01, then the first three roots 0, 16 and 23.
    EXPECT_EQ(std::vector<uint8_t>(root.begin(), root.begin() + 9), bytes({ 0x1A, 0x00, 0x01, 0x00, 0x00, 0x10, 0x00, 0x17, 0x00 }));
}

TEST(SerialisedArrayWriter, RefusesWhatTheFormatCannotHold)
{
    struct Case {
        const char* what;
        SerialisedArray array;
        ArrayLayout layout;
    };
    // Signed bytes end at 127 and signed shorts at 32767, so 256 and 40000 fail; 70000 elements
    // pass what a two-byte count holds.
    const Case table[] = {
        { "a byte of 256", SerialisedArray::bytes({ 256 }), {} },
        { "a short of 40000", SerialisedArray::shorts({ 40000 }), {} },
        { "a short stored in four bytes", SerialisedArray::shorts({ 1 }), { 2, -1, 3 } },
        { "200 in one byte", SerialisedArray::ints({ 200 }), { 0, -1, 3 } },
        { "70000 elements", SerialisedArray::bytes(std::vector<int32_t>(70000, 1)), {} },
        { "300 elements with a one-byte count", SerialisedArray::bytes(std::vector<int32_t>(300, 1)), { -1, 0, 3 } },
        { "kind 2 for an Object[]", SerialisedArray::nested({}), { -1, -1, 2 } },
    };
    for (const Case& c : table)
        EXPECT_THROW(encodeArray(c.array, c.layout), FormatError) << c.what;
}

TEST(SerialisedArrayReader, StrictAboutTheEndAndTheDepth)
{
    size_t at = 0;
    // 0x12 is the ints-in-two-bytes header from the writer cases; a count of 2 needs four value
    // bytes but only two follow.
    EXPECT_THROW(decodeArray(bytes({ 0x12, 2, 0x01, 0x00 }), at), FormatError);
    at = 0;
    EXPECT_THROW(decodeArray(bytes({ 0x03, 1, 0x03, 1, 0x03, 1, 0x00, 0 }), at, 1), FormatError);
    at = 1;
    // Reading starts at offset 1, past 0xEE; the three bytes of ints({5}) end at offset 4, leaving
    // 0x77 unread.
    SerialisedArray value = decodeArray(bytes({ 0xEE, 0x02, 1, 0x05, 0x77 }), at);
    EXPECT_EQ(value, SerialisedArray::ints({ 5 }));
    EXPECT_EQ(at, 4u);
    EXPECT_EQ(describeArray(SerialisedArray::nested({ SerialisedArray::ints({ 1, 2, 3 }) }), 2), "Object[1] {int[3] {1, 2, ... (1 more)}}");
}

TEST(MathTables, FixedPointValues)
{
    std::vector<int32_t> cosine = cosineTable(kMinCosineEntries);
    ASSERT_EQ(cosine.size(), 513u);
    EXPECT_EQ(cosine[0], 4096);
    // The expected values fit 4096 times the cosine of index times 90/512 degrees: 4096 cos 45 is
    // 2896.3.
    EXPECT_EQ(cosine[256], 2896);
    EXPECT_EQ(cosine[341], 2052); // 59.94 degrees
    EXPECT_EQ(cosine[512], 0);
    EXPECT_EQ(cosineTable(1025)[1024], -4096);

    std::vector<int32_t> root = sqrtTable(kSqrtEntries);
    ASSERT_EQ(root.size(), 256u);
    EXPECT_EQ(root[0], 0);
    EXPECT_EQ(root[2], 23);
    // The expected roots fit 16 times the square root of the index: 16 times 8 is 128.
    EXPECT_EQ(root[64], 128);
    EXPECT_EQ(root[255], 255);
}

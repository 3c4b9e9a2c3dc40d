/*
 * Checks the modified UTF-8 codec against one shared table of UTF-16 texts and their exact bytes,
 * in both directions: encoding and the length count must match the bytes, and decoding must give
 * back the text. writeUtf is checked for its two-byte big-endian length prefix and its 65535-byte
 * ceiling. The decoder is checked to refuse bad lead bytes, cut-short forms and bad continuation
 * bytes, while still taking a raw 00 byte and overlong two-byte forms. Standard UTF-8 conversion
 * is tested on its own: a round trip through a four-byte character, refusal of forms the modified
 * codec allows, and U+FFFD for an unpaired surrogate.
 */
#include "tools/formats/FormatError.h"
#include "tools/formats/ModifiedUtf8.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

using namespace tools;
using tools::test::bytes;

namespace {

// One row of the table, read in both directions, so each row must round-trip exactly: `what` names
// the row in SCOPED_TRACE.
struct Case {
    const char* what;
    std::u16string text;
    std::vector<uint8_t> encoded;
};

// A function-local static, built on first call and shared by reference across tests. A character
// above U+FFFF is held as its surrogate pair, and each half is encoded as a three-byte form:
// U+1F600 is D83D DE00, so D83D gives ED A0 BD and DE00 gives ED B8 80, six bytes where standard
// UTF-8 uses four.
const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        { "empty", u"", {} },
        { "ASCII", u"Az09", bytes({ 'A', 'z', '0', '9' }) },
        { "U+0000 as C0 80, never a raw 00", std::u16string(1, u'\0'), bytes({ 0xC0, 0x80 }) },
        { "NUL between letters", std::u16string(u"a\0b", 3), bytes({ 'a', 0xC0, 0x80, 'b' }) },
        { "U+007F last one-byte", u"\u007F", bytes({ 0x7F }) },
        { "U+0080 first two-byte", u"\u0080", bytes({ 0xC2, 0x80 }) },
        { "U+00E9", u"\u00E9", bytes({ 0xC3, 0xA9 }) },
        { "U+07FF last two-byte", u"\u07FF", bytes({ 0xDF, 0xBF }) },
        { "U+0800 first three-byte", u"\u0800", bytes({ 0xE0, 0xA0, 0x80 }) },
        { "U+20AC euro", u"\u20AC", bytes({ 0xE2, 0x82, 0xAC }) },
        { "U+FFFF", u"\uFFFF", bytes({ 0xEF, 0xBF, 0xBF }) },
        { "U+1F600 as two 3-byte surrogates", u"\U0001F600", bytes({ 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80 }) },
        { "U+10000", u"\U00010000", bytes({ 0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80 }) },
        { "lone high surrogate", std::u16string(1, char16_t(0xD800)), bytes({ 0xED, 0xA0, 0x80 }) },
        { "mixed", u"A\u00E9\u20AC", bytes({ 'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC }) },
    };
    return table;
}

}

TEST(ModifiedUtf8, EncodesEveryCaseOfTheTable)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodeModifiedUtf8(c.text), c.encoded);
        // The counted length must equal the encoded size, so modifiedUtf8Length must count U+0000
        // as two bytes and each surrogate half as three, as the encoder writes them.
        EXPECT_EQ(modifiedUtf8Length(c.text), c.encoded.size());
    }
}

TEST(ModifiedUtf8, DecodesEveryCaseOfTheTable)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        auto decoded = decodeModifiedUtf8(c.encoded);
        // A fatal assertion inside the loop ends the whole test, not just this row; the decoder's
        // error text is printed with the failure.
        ASSERT_TRUE(decoded.ok()) << decoded.error;
        EXPECT_EQ(decoded.text, c.text);
    }
}

TEST(ModifiedUtf8, WriteUtfPrefixesTheBigEndianLength)
{
    // The prefix counts bytes, not characters: 'A' is 1 byte and U+00E9 is 2, so the length is 00
    // 03.
    EXPECT_EQ(writeUtf(u"A\u00E9"), bytes({ 0x00, 0x03, 'A', 0xC3, 0xA9 }));
    EXPECT_EQ(writeUtf(u""), bytes({ 0x00, 0x00 }));
    EXPECT_EQ(writeUtf(std::u16string(1, u'\0')), bytes({ 0x00, 0x02, 0xC0, 0x80 }));
}

TEST(ModifiedUtf8, WriteUtfAcceptsExactly65535Bytes)
{
    // 65535 one-byte characters fill the 16-bit prefix exactly: the output is 2 + 65535 = 65537
    // bytes and the prefix is FF FF.
    std::u16string ascii(65535, u'x');
    auto out = writeUtf(ascii);
    ASSERT_EQ(out.size(), 65537u);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0xFF);

    // 21845 three-byte units are 65535 bytes; one more ASCII character is too many.
    std::u16string wide(21845, u'\u20AC');
    EXPECT_EQ(writeUtf(wide).size(), 65537u);
    EXPECT_THROW(writeUtf(wide + u"x"), FormatError);
    // 65536 one-byte characters are one byte over the ceiling.
    EXPECT_THROW(writeUtf(std::u16string(65536, u'x')), FormatError);
    // U+0000 counts two bytes.
    EXPECT_THROW(writeUtf(std::u16string(32768, u'\0')), FormatError);
}

// Each input fails to decode: lead bytes in 80..BF or F0..FF, a two- or three-byte form cut short
// by the end of input, or a continuation byte that is not 10xxxxxx.
TEST(ModifiedUtf8, DecoderRejectsWhatReadUtfRejects)
{
    struct Bad {
        const char* what;
        std::vector<uint8_t> input;
    };
    const Bad table[] = {
        { "lead byte 0x80", bytes({ 0x80 }) },
        { "lead byte 0xBF", bytes({ 'a', 0xBF }) },
        { "four-byte lead 0xF0", bytes({ 0xF0, 0x9F, 0x98, 0x80 }) },
        { "lead byte 0xFF", bytes({ 0xFF }) },
        { "two-byte form past the end", bytes({ 0xC3 }) },
        { "three-byte form past the end", bytes({ 0xE2, 0x82 }) },
        { "bad continuation of two-byte form", bytes({ 0xC3, 0x41 }) },
        { "bad continuation of three-byte form", bytes({ 0xE2, 0x82, 0x41 }) },
    };
    for (const auto& bad : table) {
        SCOPED_TRACE(bad.what);
        EXPECT_FALSE(decodeModifiedUtf8(bad.input).ok());
    }
}

TEST(ModifiedUtf8, DecoderAcceptsRawNulAndOverlongFormsLikeReadUtf)
{
    auto raw = decodeModifiedUtf8(bytes({ 0x00 }));
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(raw.text, std::u16string(1, u'\0'));
    // C1 81 is an overlong two-byte form: the bits 00001 and 000001 join to 0x41, which is 'A'.
    auto overlong = decodeModifiedUtf8(bytes({ 0xC1, 0x81 }));
    ASSERT_TRUE(overlong.ok());
    EXPECT_EQ(overlong.text, u"A");
}

TEST(ModifiedUtf8, StandardUtf8ConversionRoundTrips)
{
    // F0 9F 98 80 is the standard four-byte form of U+1F600; in UTF-16 it becomes a surrogate
    // pair, and it must come back as the same four bytes.
    const std::string text = "Ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    std::u16string wide = utf8ToUtf16(text);
    EXPECT_EQ(wide, u"Ab\u00E9\u20AC\U0001F600");
    EXPECT_EQ(utf16ToUtf8(wide), text);
}

TEST(ModifiedUtf8, StandardUtf8RejectsMalformedInput)
{
    // C0 80 and ED A0 80 are taken by the modified decoder but refused here. F4 90 80 80 would be
    // U+110000, above U+10FFFF. In E2 28 A1 the byte 28 is not a continuation byte.
    for (std::string bad : { std::string("\x80"), std::string("\xC3"), std::string("\xC0\x80"), std::string("\xED\xA0\x80"),
                             std::string("\xF4\x90\x80\x80"), std::string("\xE2\x28\xA1") }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(utf8ToUtf16(bad), FormatError);
    }
}

TEST(ModifiedUtf8, UnpairedSurrogateIsShownAsReplacementCharacter)
{
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

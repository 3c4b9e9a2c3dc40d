#include "tools/formats/FormatError.h"
#include "tools/formats/TextPack.h"
#include "tests/tools/TestBytes.h"

#include <gtest/gtest.h>

using namespace tools;
using tools::test::ascii;
using tools::test::bytes;
using tools::test::concat;

TEST(TextPackWriter, WorkedExamples)
{
    std::vector<uint8_t> pack = writeTextPack({ ascii("Hello"), std::nullopt, ascii("Bye!") });
    EXPECT_EQ(pack, concat({ bytes({ 3, 0, 0, 0, 5, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0 }), ascii("HelloBye!") }));
    auto texts = readTextPack(pack);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(*texts[0], ascii("Hello"));
    EXPECT_FALSE(texts[1].has_value());
    EXPECT_EQ(*texts[2], ascii("Bye!"));
    EXPECT_EQ(writeTextPack({}), bytes({ 0, 0, 0, 0 }));

    std::vector<uint8_t> table = writeStringTable({ ascii("audio/x-wav"), ascii("audio/ogg"), ascii("audio/midi"), ascii("audio/amr") });
    EXPECT_EQ(table.size(), 44u);
    EXPECT_EQ(table, concat({ bytes({ 4, 11 }), ascii("audio/x-wav"), bytes({ 9 }), ascii("audio/ogg"), bytes({ 10 }),
                              ascii("audio/midi"), bytes({ 9 }), ascii("audio/amr") }));
    EXPECT_EQ(readStringTable(table).size(), 4u);
    EXPECT_EQ(writeStringTable({}), bytes({ 0 }));
    EXPECT_THROW(writeStringTable({ std::vector<uint8_t>(256, 'x') }), FormatError);
    EXPECT_THROW(writeStringTable(std::vector<std::vector<uint8_t>>(256)), FormatError);
}

// The reader takes an entry as the game does: only a count whose offsets the data cannot hold
// is refused; a text whose range does not lie in the text bytes is absent, and bytes after the
// last text or string are not read.
TEST(TextPackReader, ReadsAsTheGameReads)
{
    EXPECT_THROW(readTextPack(bytes({ 0xFF, 0xFF, 0xFF, 0xFF })), FormatError);          // negative count
    EXPECT_THROW(readTextPack(bytes({ 2, 0, 0, 0, 3, 0, 0, 0 })), FormatError);          // offsets cut short
    EXPECT_THROW(readStringTable(bytes({ 2, 1, 'a' })), FormatError);                     // a string cut short

    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        std::vector<TextBytes> texts;
    };
    const Case table[] = {
        { "out of order", concat({ bytes({ 2, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0 }), ascii("abc") }), { ascii("abc"), std::nullopt } },
        { "texts cut short", concat({ bytes({ 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0 }), ascii("ab") }), { ascii("a"), std::nullopt } },
        { "bytes behind the last text", concat({ bytes({ 1, 0, 0, 0, 1, 0, 0, 0 }), ascii("ab") }), { ascii("a") } },
    };
    for (const Case& c : table)
        EXPECT_EQ(readTextPack(c.data), c.texts) << c.what;
    EXPECT_EQ(readStringTable(bytes({ 1, 1, 'a', 'b' })), std::vector<std::vector<uint8_t>> { ascii("a") });
}

TEST(TextPackWriter, TextsInTheGamesEncodings)
{
    struct Case {
        std::u16string text;
        std::u16string encoding;
        std::vector<uint8_t> expected; // empty: refused
    };
    const Case table[] = {
        { u"Az", u"UTF-8", ascii("Az") },
        { u"\u00FC", u"utf8", bytes({ 0xC3, 0xBC }) },
        { u"\u20AC", u"UTF-8", bytes({ 0xE2, 0x82, 0xAC }) },
        { u"\U0001F3C2", u"UTF-8", {} },  // beyond three bytes
        { std::u16string(u"a") + char16_t(0) + u"b", u"UTF-8", {} }, // decoders end texts at 0 in places
        { u"\u00FC", u"ISO-8859-1", bytes({ 0xFC }) },
        { u"\u20AC", u"ISO-8859-1", {} },
        { u"ok", u"SJIS", ascii("ok") },
        { u"\u00FC", u"SJIS", {} },
        { u"ok", u"UTF-16", {} },         // an encoding the game's String does not know
        { u"ok", u"iso-8859-1", {} },     // known only in exact case
    };
    for (const Case& c : table) {
        if (c.expected.empty()) {
            EXPECT_THROW(encodeGameText(c.text, c.encoding), FormatError);
            continue;
        }
        EXPECT_EQ(encodeGameText(c.text, c.encoding), c.expected);
        EXPECT_EQ(decodeGameText(c.expected, c.encoding), c.text);
    }
}

/*
 * Checks the constant pool's binary form, a 32-bit big-endian count followed by length-prefixed
 * modified UTF-8 texts, with a strict reader that throws FormatError naming the damage and a
 * lenient one that keeps what it read. Also checks the one-line escaping of texts and the
 * tab-separated table that sources the pool. That table carries !same groups and source line
 * numbers and is turned into a pool only when it has no gaps.
 */
#include "tools/formats/ConstantPool.h"
#include "tools/formats/FormatError.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

using namespace tools;
using tools::test::bytes;

TEST(ConstantPool, WritesTheWorkedExample)
{
    // Count 00 00 00 03, then each text as a 2-byte length and its bytes: "c0" is 00 02 63 30. An
    // empty pool is just the zero count.
    EXPECT_EQ(writeConstants({ u"c0", u"/s1", u"/s2" }),
              bytes({ 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x63, 0x30, 0x00, 0x03, 0x2F, 0x73, 0x31, 0x00, 0x03, 0x2F, 0x73, 0x32 }));
    EXPECT_EQ(writeConstants({}), bytes({ 0, 0, 0, 0 }));
}

TEST(ConstantPool, RoundTripsEveryKindOfText)
{
    // Covers the empty text, U+0000, a character outside the BMP (a surrogate pair), and 65535
    // characters, the largest a 16-bit length can hold.
    std::vector<std::u16string> pool = { u"", std::u16string(1, u'\0'), u"\n", u"\u00E9", u"\u20AC", u"\U0001F600",
                                         std::u16string(65535, u'x') };
    EXPECT_EQ(readConstants(writeConstants(pool)), pool);
}

TEST(ConstantPool, RefusesATextTooLongForWriteUtf)
{
    try {
        // 65536 bytes do not fit the 16-bit length; the message names the index of the text, 1.
        writeConstants({ u"a", std::u16string(65536, u'x') });
        FAIL() << "no error";
    } catch (const FormatError& error) {
        EXPECT_NE(std::string(error.what()).find("constant 1"), std::string::npos) << error.what();
    }
}

TEST(ConstantPool, ReaderReportsDamage)
{
    struct Bad {
        const char* what;
        std::vector<uint8_t> data;
        const char* message;
    };
    // Each damaged input pairs with a substring its error must contain.
    const Bad table[] = {
        { "no count", bytes({ 0, 0, 0 }), "32-bit value" },
        { "negative count", bytes({ 0xFF, 0xFF, 0xFF, 0xFF }), "negative count" },
        { "shorter than its count", bytes({ 0, 0, 0, 2, 0, 1, 'a' }), "1 read" },
        { "string runs past the end", bytes({ 0, 0, 0, 1, 0, 5, 'a' }), "constant 0" },
        { "bad modified UTF-8", bytes({ 0, 0, 0, 1, 0, 1, 0x80 }), "not valid modified UTF-8" },
        { "bytes after the last string", bytes({ 0, 0, 0, 1, 0, 1, 'a', 'b' }), "follow the last" },
    };
    for (const auto& bad : table) {
        SCOPED_TRACE(bad.what);
        try {
            readConstants(bad.data);
            ADD_FAILURE() << "no error";
        } catch (const FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(bad.message), std::string::npos) << error.what();
        }
    }
}

TEST(ConstantPool, LenientReaderKeepsWhatItRead)
{
    // The count says 3, but the third text asks for 4 bytes and only 1 follows. The dump keeps the
    // count, the two whole texts and an error.
    ConstantsDump dump = readConstantsLenient(bytes({ 0, 0, 0, 3, 0, 1, 'a', 0, 1, 'b', 0, 4, 'c' }));
    EXPECT_EQ(dump.count, 3);
    EXPECT_EQ(dump.texts, (std::vector<std::u16string> { u"a", u"b" }));
    EXPECT_FALSE(dump.error.empty());
}

TEST(ConstantPool, EscapesTable)
{
    struct Case {
        std::u16string text;
        const char* escaped;
    };
    const Case table[] = {
        { u"", "" },
        { u"plain text", "plain text" },
        { u"a\\b", "a\\\\b" },
        { u"line\nfeed", "line\\nfeed" },
        { u"tab\there", "tab\\there" },
        { u"cr\r", "cr\\r" },
        { u"trailing  ", "trailing\\s\\s" },
        { u" ", "\\s" },
        { u" lead", " lead" },
        { u"\u00E9", "\\u00E9" },
        { std::u16string(1, u'\0'), "\\u0000" },
        { u"\U0001F600", "\\uD83D\\uDE00" },
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(escapeConstant(c.text), c.escaped);
        EXPECT_EQ(unescapeConstant(c.escaped), c.text);
    }
    // Raw UTF-8 is read as characters.
    EXPECT_EQ(unescapeConstant("\xC3\xA9 \xF0\x9F\x98\x80"), u"\u00E9 \U0001F600");
    // Lowercase hex digits are accepted too.
    EXPECT_EQ(unescapeConstant("\\u00e9"), u"\u00E9");
}

TEST(ConstantPool, UnescapeRefusesBadInput)
{
    for (const char* bad : { "\\", "a\\q", "\\u12", "\\u12G4", "raw\ttab", "bell\x07", "\xC3" }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(unescapeConstant(bad), FormatError);
    }
}

TEST(ConstantPool, ParsesTheTableForm)
{
    // Comment and blank lines are skipped, and !same may carry a trailing comment. CRLF is
    // accepted, a line with no tab or nothing after the tab gives the empty text, and # after the
    // tab is text.
    const char* text = "# comment\n"
                       "\n"
                       "!same 1 2  # why\n"
                       "0\tzero\r\n"
                       "1\t,\\s\n"
                       "2\t,\\s\n"
                       "3\n"
                       "4\t\n"
                       "5\t#not a comment\n";
    Issues issues;
    ConstantTable table = parseConstantsTsv(text, "t.tsv", issues);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(issues.empty()) << issues.front().format();
    EXPECT_EQ(table.toPool(), (std::vector<std::u16string> { u"zero", u", ", u", ", u"", u"", u"#not a comment" }));
    ASSERT_EQ(table.sameGroups.size(), 1u);
    EXPECT_EQ(table.sameGroups[0], (std::vector<int32_t> { 1, 2 }));
    EXPECT_EQ(table.lineOf.at(0), 4);
    EXPECT_EQ(table.lineOf.at(5), 9);
}

TEST(ConstantPool, ReportsSyntaxErrorsWithTheirLines)
{
    const char* text = "0\tok\n"
                       "x\tbad number\n"
                       "-1\tnegative\n"
                       "01\tleading zero\n"
                       "0\tagain\n"
                       "2\ttrailing blank \n"
                       "3\tbad \\q escape\n"
                       "!same 4\n"
                       "!other 1 2\n";
    Issues issues;
    ConstantTable table = parseConstantsTsv(text, "t.tsv", issues);
    std::vector<int> lines;
    for (const auto& issue : issues)
        lines.push_back(issue.line);
    EXPECT_EQ(lines, (std::vector<int> { 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(table.texts.size(), 1u);
    EXPECT_EQ(issues[3].format(), "t.tsv:5: constant 0 is defined twice (first on line 1)");
}

TEST(ConstantPool, PoolWithAGapCannotBeWritten)
{
    Issues issues;
    ConstantTable table = parseConstantsTsv("0\ta\n2\tc\n", "t.tsv", issues);
    // Constant 1 is absent, so the pool would have a hole; toPool throws rather than fill it.
    EXPECT_THROW(table.toPool(), FormatError);
}

TEST(ConstantPool, FormattedTableParsesBackToThePool)
{
    // Covers blank padding, a literal backslash-n, control characters and non-ASCII text, all of
    // which must survive formatting and parsing with no issues.
    std::vector<std::u16string> pool = { u"a", u"", u" x ", u"\\n", u"\n\t", u"\u00E9\U0001F600" };
    Issues issues;
    ConstantTable table = parseConstantsTsv(formatConstantsTsv(pool), "t.tsv", issues);
    EXPECT_TRUE(issues.empty());
    EXPECT_EQ(table.toPool(), pool);
}

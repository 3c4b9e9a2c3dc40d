/*
 * Checks the app descriptor's writer, parser, format check and demo-link check against one
 * another. The writer emits CRLF lines and throws FormatError for any property the parser would
 * read back differently. The parser is lenient: it accepts LF, trims spaces, keeps the last
 * duplicate, and skips and records lines without a colon. checkAppJadFormat reports each
 * strict-format breach as one issue.
 */
#include "tools/formats/AppJad.h"
#include "tools/formats/FormatError.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

using namespace tools;
using tools::test::ascii;

TEST(AppJad, WriterEmitsCrLfLines)
{
    auto bytes = writeAppJad({ { "MIDlet-Name", "Quellmark" }, { "Link", "https://www.example.org/a:b" } });
    EXPECT_EQ(bytes, ascii("MIDlet-Name: Quellmark\r\nLink: https://www.example.org/a:b\r\n"));
    EXPECT_TRUE(checkAppJadFormat(bytes, "app.jad").empty());
    AppJad jad = parseAppJad(bytes);
    // The value keeps both of its colons because the parser splits a line at its first colon only.
    EXPECT_EQ(*jad.get("Link"), "https://www.example.org/a:b");
}

TEST(AppJad, WriterRefusesWhatTheParserWouldChange)
{
    // Each row breaks one rule the parser would undo: it trims spaces around names and values,
    // ends a line at CR or LF, splits at the first colon, keeps only the last duplicate and reads
    // each byte as one character.
    const AppProperties table[] = {
        { { "", "v" } },
        { { "a:b", "v" } },
        { { " a", "v" } },
        { { "a", " v" } },
        { { "a", "v\r" } },
        { { "a", "line\nbreak" } },
        { { "a", "caf\xC3\xA9" } },
        { { "a", "1" }, { "a", "2" } },
    };
    for (const auto& properties : table) {
        // Only the first property is traced, so the duplicate row shows as a=1.
        SCOPED_TRACE(properties.front().first + "=" + properties.front().second);
        EXPECT_THROW(writeAppJad(properties), FormatError);
    }
    // An empty value is still written, with the space after the colon kept.
    EXPECT_EQ(writeAppJad({ { "Empty", "" } }), ascii("Empty: \r\n"));
}

// Edge cases of the descriptor parser.
TEST(AppJad, ParsesAsPart3115Says)
{
    AppJad two = parseAppJad(ascii("A: 1\r\nB: 2\r\n"));
    EXPECT_EQ(two.properties.size(), 2u);
    EXPECT_EQ(*two.get("A"), "1");
    EXPECT_EQ(*two.get("B"), "2");

    EXPECT_EQ(*parseAppJad(ascii("U: http://x.example:80/p")).get("U"), "http://x.example:80/p");
    EXPECT_EQ(*parseAppJad(ascii("Last: no newline")).get("Last"), "no newline");
    EXPECT_EQ(*parseAppJad(ascii("  A  :  B  \n")).get("A"), "B");
    EXPECT_EQ(*parseAppJad(ascii("A:B")).get("A"), "B");
    EXPECT_EQ(*parseAppJad(ascii("K: first\nK: second\n")).get("K"), "second");
    EXPECT_EQ(parseAppJad(ascii("k: v\n")).get("K"), nullptr); // names are case-sensitive
    EXPECT_TRUE(parseAppJad(ascii("")).properties.empty());

    AppJad latin = parseAppJad(std::vector<uint8_t> { 'N', ':', 0xE9 });
    EXPECT_EQ(*latin.get("N"), "\xE9"); // one character per byte
}

TEST(AppJad, ParserSkipsLinesWithoutColon)
{
    AppJad jad = parseAppJad(ascii("A: 1\n\nno colon\nB: 2\n"));
    EXPECT_EQ(jad.properties.size(), 2u);
    EXPECT_EQ(*jad.get("B"), "2");
    // Line numbers count from 1, and an empty line is skipped like a line without a colon.
    ASSERT_EQ(jad.skipped.size(), 2u);
    EXPECT_EQ(jad.skipped[0].line, 2);
    EXPECT_EQ(jad.skipped[1].line, 3);
}

TEST(AppJad, FormatRules)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int issues;
    };
    // Each faulty case breaks one rule, so exactly one issue is expected. An empty file counts as
    // one even though the parser reads it as no properties.
    const Case table[] = {
        { "good", ascii("A: 1\r\nB: 2\r\n"), 0 },
        { "byte-order mark", ascii("\xEF\xBB\xBF" "A: 1\r\n"), 1 },
        { "LF alone", ascii("A: 1\n"), 1 },
        { "CR alone", ascii("A: 1\rB: 2\r\n"), 1 },
        { "no final line end", ascii("A: 1\r\nB: 2"), 1 },
        { "empty line", ascii("A: 1\r\n\r\nB: 2\r\n"), 1 },
        { "no colon", ascii("A: 1\r\nB\r\n"), 1 },
        { "empty name", ascii(": 1\r\n"), 1 },
        { "duplicate", ascii("A: 1\r\nA: 2\r\n"), 1 },
        { "non-ASCII", std::vector<uint8_t> { 'A', ':', 0xE9, '\r', '\n' }, 1 },
        { "control character", ascii("A: \x01\r\n"), 1 },
        { "empty file", ascii(""), 1 },
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        Issues issues = checkAppJadFormat(c.bytes, "app.jad");
        EXPECT_EQ(static_cast<int>(issues.size()), c.issues);
    }
}

TEST(AppJad, DemoLinks)
{
    struct Case {
        std::string link;
        bool good;
    };
    // A listed domain must end the host at a label boundary, so example.org.evil.com and
    // notexample.org are refused. The prefix is 24 characters, so 2044 characters in all pass and
    // 2054 are refused.
    const Case table[] = {
        { "https://www.example.org/catalogue", true },
        { "http://example.com", true },
        { "HTTPS://Games.Example.NET/x?y=1#z", true },
        { "https://shop.example:8080/p", true },
        { "https://a.test/", true },
        { "https://host.invalid/", true },
        { "ftp://www.example.org/", false },
        { "javascript:alert(1)", false },
        { "https://example.org.evil.com/", false },
        { "https://notexample.org/", false },
        { "https://user@www.example.org/", false },
        { "https:///path", false },
        { "https://www.example.org/a b", false },
        { "https://www.example.org/\x01", false },
        { "https://www.example.org/" + std::string(2030, 'a'), false },
        { "https://www.example.org/" + std::string(2020, 'a'), true },
        { "", false },
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.link.substr(0, 60));
        // The message is streamed so that a failure shows the reason a link was refused.
        EXPECT_EQ(checkDemoLink(c.link).empty(), c.good) << checkDemoLink(c.link);
    }
}

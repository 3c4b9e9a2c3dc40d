// Text from outside as log lines and terminal messages show it: no control character gets
// through raw, and a long text keeps its start and its end.

#include "classlib/io/ShownText.h"

#include <gtest/gtest.h>

TEST(ShownText, ControlCharactersAndBrokenUtf8AreEscaped)
{
    struct Case {
        std::string in;
        std::string shown;
    } cases[] = {
        { "plain /path/data.bar", "plain /path/data.bar" },
        { "\x1b]0;title\x07", "\\x1b]0;title\\x07" },
        { "tab\tnew\nline\rdel\x7f", "tab\\x09new\\x0aline\\x0ddel\\x7f" },
        { "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC" }, // UTF-8 stays as it is
        { "csi\xC2\x9B" "2J", "csi\\xc2\\x9b2J" },                  // U+009B, a C1 control
        { "raw\x9B" "byte", "raw\\x9bbyte" },                       // not UTF-8
        { "cut\xE2\x82", "cut\\xe2\\x82" },                         // a sequence cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(tolv::shownText(c.in), c.shown) << c.in;
    EXPECT_EQ(tolv::shownText(std::u16string_view(u"a\u001Bb")), "a\\x1bb");
}

TEST(ShownText, LongTextKeepsItsStartAndEndWithinTheLimit)
{
    std::string path = "/home/user/" + std::string(500, 'd') + "/data.bar";
    std::string shown = tolv::shownText(path, 40);
    EXPECT_LE(shown.size(), 40u);
    EXPECT_EQ(shown.substr(0, 11), "/home/user/");
    EXPECT_EQ(shown.substr(shown.size() - 9), "/data.bar");
    EXPECT_NE(shown.find("..."), std::string::npos);

    // An escape is never cut in half: it is kept whole or left out.
    std::string controls(100, '\x01');
    std::string cut = tolv::shownText(controls, 20);
    EXPECT_LE(cut.size(), 20u);
    EXPECT_EQ(cut, "\\x01\\x01...\\x01\\x01");
    EXPECT_EQ(tolv::shownText(std::string(40, 'x'), 40), std::string(40, 'x')) << "a text at the limit is kept whole";
}

// Number and time texts by language, with the pool's punctuation.

#include "game/sprites/NumberFormat.h"
#include "tests/game/GameDataFixture.h"

class NumberFormatTest : public GameDataTest {
protected:
    void SetUp() override
    {
        GameDataTest::SetUp();
        // The cases below expect these pool strings as separators: a grouping mark of ',', '.' or
        // ' ' depending on language, '-' for the sign, ':' and '.' in times.
        setConstant(26, u"");
        setConstant(38, u"0");
        setConstant(275, u" ");
        setConstant(291, u".");
        setConstant(292, u",");
        setConstant(293, u"-");
        setConstant(302, u":");
    }
    void TearDown() override
    {
        // languageIndex is static, so it is put back to 0 here; otherwise the last case's language
        // would carry into later tests.
        NumberFormat::languageIndex = 0;
        GameDataTest::TearDown();
    }
    // Gives "(null)" for a null result, so a failed expectation prints a readable value instead of
    // dereferencing null.
    static std::u16string text(String* s) { return s ? std::u16string(s->units(), static_cast<size_t>(s->length())) : u"(null)"; }
};

TEST_F(NumberFormatTest, NumbersByLanguage)
{
    struct Case {
        int32_t language;
        int64_t value;
        const char16_t* text;
    };
    // INT64_MIN is the one value whose negation does not fit in int64, so it checks the sign path
    // at the edge.
    const Case cases[] = {
        { 0, 0, u"0" },
        { 0, 1234567, u"1,234,567" },
        { 0, -1500, u"-1,500" },
        { 0, 999, u"999" },
        { 1, 1234567, u"1.234.567" },
        { 3, 1234567, u"1 234 567" },
        { 2, 1234, u"1234" },   // languages 2, 5, 6 and 10 leave four digits alone
        { 2, 12345, u"12 345" },
        { 10, -1234, u"-1234" },
        { 9, 100000, u"100,000" },
        { 0, INT64_MIN, u"-9,223,372,036,854,775,808" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Set before each call because the formatter reads this static.
        NumberFormat::languageIndex = c.language;
        EXPECT_EQ(text(NumberFormat::formatNumber(c.value)), c.text);
    }
}

TEST_F(NumberFormatTest, TimesAndDecimals)
{
    // 65432 splits into 1 minute, 5 seconds and tenth 4; 9999 gives 0:09.9, so the tenths are cut,
    // not rounded.
    EXPECT_EQ(text(NumberFormat::formatTime(65432)), u"1:05.4");
    EXPECT_EQ(text(NumberFormat::formatTime(600000)), u"10:00.0");
    EXPECT_EQ(text(NumberFormat::formatTime(9999)), u"0:09.9");
    struct Case {
        int32_t language, value, divisor;
        const char16_t* text;
    };
    // 1505/100 keeps both decimals as 15.05, while 1500/100 prints just 15 with no decimal part.
    const Case cases[] = {
        { 0, 1550, 100, u"15.5" },
        { 0, 1505, 100, u"15.05" },
        { 0, 1500, 100, u"15" },
        { 1, 1550, 100, u"15,5" },
        { 0, 123456, 10, u"12,345.6" },
        { 0, 7, 0, u"0" },           // no division by zero
        { 0, INT32_MIN, -1, u"-2,147,483,648" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        NumberFormat::languageIndex = c.language;
        EXPECT_EQ(text(NumberFormat::formatDecimal(c.value, c.divisor)), c.text);
    }
}

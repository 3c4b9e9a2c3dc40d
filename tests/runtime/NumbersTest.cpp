/*
 * Checks the runtime's number natives on fixed cases. parseInt and parseLong read decimal text as
 * C's atoi does but saturate; they log any base other than 10 and read decimal anyway, and log a
 * null String as a NullPointer with the pushed method names as stack trace. The toString family
 * writes negatives in hexadecimal and binary as their 32-bit pattern, and parseDouble reads as
 * atof does. The Math helpers are tried on their edge values, and formatting and parsing are shown
 * to keep '.' under a German numeric locale.
 */
#include "RuntimeFixture.h"

#include "runtime/Exceptions.h"
#include "runtime/Numbers.h"
#include "runtime/StringBuffer.h"
#include "runtime/Throwable.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>

using namespace tolv;

namespace {

using Numbers = RuntimeTest;

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Makes a runtime String from UTF-16 text for the natives under test.
String* str(std::u16string_view text)
{
    return newString(text);
}

}

TEST_F(Numbers, ParseIntReadsLikeAtoiAndSaturates)
{
    struct Case {
        std::u16string_view text;
        int32_t expected;
    } cases[] = {
        { u" 42x", 42 },
        { u"x", 0 },
        { u"", 0 },
        { u"-17", -17 },
        { u"+8", 8 },
        { u"\t\n\v\f\r 5", 5 },
        { u"- 5", 0 },
        { u"--5", 0 },
        { u"0x10", 0 },
        { u"007", 7 },
        { u"2147483647", kIntMax },
        { u"2147483648", kIntMax },   // saturates where the C library's result is undefined
        { u"99999999999", kIntMax },
        { u"-2147483648", kIntMin },
        { u"-2147483649", kIntMin },
        { u"-99999999999999999999999", kIntMin },
        { std::u16string_view(u"12\0" u"34", 5), 12 }, // the C text ends at a 0 unit
        { u"\u0131\u0132", 12 },                       // only the low bytes are read ('1', '2')
        { u"\u00a05", 0 },                             // a no-break space is not blank
    };
    // Malformed input is neither logged nor raised; only null is reported.
    LogCapture capture;
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerNatives::parseInt(str(c.text)), c.expected) << std::string(c.text.begin(), c.text.end());
        // parseLong is expected to give the same values, clamped to the 32-bit bounds as well:
        // "99999999999" reads as 2147483647.
        EXPECT_EQ(LongNatives::parseLong(str(c.text)), static_cast<int64_t>(c.expected));
    }
    EXPECT_EQ(exceptionPending(), nullptr) << "malformed numbers never raise";
    EXPECT_EQ(capture.text(), "");

    EXPECT_EQ(IntegerNatives::parseInt(nullptr), 0);
    // No method name is pushed, so the logged stack trace is empty.
    EXPECT_EQ(capture.text(), "NullPointer\nstacktrace:\n\n");
}

TEST_F(Numbers, OnlyDecimalIsParsedAndAnotherRadixIsLogged)
{
    LogCapture capture;
    EXPECT_EQ(IntegerNatives::parseInt(str(u"10"), 10), 10);
    EXPECT_EQ(capture.text(), "");

    // The pushed name is the stack trace of every entry logged until popMethodName.
    pushMethodName("Caller::parse");
    // "ff" read as decimal has no digits, so 0, and the base is logged.
    EXPECT_EQ(IntegerNatives::parseInt(str(u"ff"), 16), 0);
    EXPECT_EQ(capture.text(), "base == 10\nstacktrace:\nCaller::parse\n\n");
    capture.clear();
    EXPECT_EQ(IntegerNatives::parseInt(str(u"10"), 16), 10) << "read as decimal anyway";
    EXPECT_EQ(LongNatives::parseLong(str(u"-11"), 2), -11);
    EXPECT_EQ(capture.text(), "base == 10\nstacktrace:\nCaller::parse\n\nbase == 10\nstacktrace:\nCaller::parse\n\n");
    popMethodName();
    EXPECT_EQ(exceptionPending(), nullptr);
}

TEST_F(Numbers, IntegerAndLongTexts)
{
    // toHexString and toBinaryString print the 32-bit pattern without a sign, so -1 gives eight
    // f's or 32 ones and kIntMin a 1 followed by zeros.
    struct Case {
        String* text;
        std::u16string_view expected;
    } cases[] = {
        { IntegerNatives::toString(0), u"0" },
        { IntegerNatives::toString(-123), u"-123" },
        { IntegerNatives::toString(kIntMin), u"-2147483648" },
        { IntegerNatives::toHexString(-1), u"ffffffff" },
        { IntegerNatives::toHexString(255), u"ff" },
        { IntegerNatives::toHexString(0), u"0" },
        { IntegerNatives::toHexString(kIntMin), u"80000000" },
        { IntegerNatives::toBinaryString(5), u"101" },
        { IntegerNatives::toBinaryString(0), u"0" },
        { IntegerNatives::toBinaryString(-1), u"11111111111111111111111111111111" },
        { IntegerNatives::toBinaryString(kIntMin), u"10000000000000000000000000000000" },
        { LongNatives::toString(-1), u"-1" },
        { LongNatives::toString(int64_t { 1 } << 40), u"1099511627776" },
        { LongNatives::toString(std::numeric_limits<int64_t>::max()), u"9223372036854775807" },
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.text, nullptr);
        EXPECT_EQ(c.text->toU16String(), c.expected);
    }
}

TEST_F(Numbers, ParseDoubleReadsLikeAtof)
{
    struct Case {
        std::u16string_view text;
        double expected;
    } cases[] = {
        { u"1.5", 1.5 },
        { u" -2.5e3xyz", -2500.0 },
        { u"abc", 0.0 },
        { u".25", 0.25 },
        { u"0x1p4", 16.0 },
        { u"1e400", std::numeric_limits<double>::infinity() },
        { u"-Infinity", -std::numeric_limits<double>::infinity() },
        { u"1,5", 1.0 },
    };
    // "0x1p4" is a hexadecimal float, 1 × 2^4 = 16; "1e400" overflows to infinity; "1,5" stops at
    // the comma.
    for (const Case& c : cases)
        EXPECT_EQ(DoubleNatives::parseDouble(str(c.text)), c.expected) << std::string(c.text.begin(), c.text.end());
    // NaN never equals itself, so it is tested with isnan outside the table.
    EXPECT_TRUE(std::isnan(DoubleNatives::parseDouble(str(u"nan"))));

    LogCapture capture;
    // Null reads as 0.0 and is logged.
    EXPECT_EQ(DoubleNatives::parseDouble(nullptr), 0.0);
    EXPECT_TRUE(capture.contains("NullPointer\n"));
}

TEST_F(Numbers, NaNAndInfinityTests)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        bool nan;
        bool infinite;
    } cases[] = {
        { inf, false, true },
        { -inf, false, true },
        { std::nan(""), true, false },
        { 1.0, false, false },
        { std::numeric_limits<double>::max(), false, false },
        { 0.0, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DoubleNatives::isNaN(c.value), c.nan) << c.value;
        EXPECT_EQ(DoubleNatives::isInfinite(c.value), c.infinite) << c.value;
    }
}

TEST_F(Numbers, MathHelpers)
{
    EXPECT_EQ(java_lang_Math::abs(int32_t { -5 }), 5);
    // The most negative int has no positive counterpart, so abs returns it unchanged; the same
    // holds for the 64-bit minimum.
    EXPECT_EQ(java_lang_Math::abs(kIntMin), kIntMin);
    EXPECT_EQ(java_lang_Math::abs(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(java_lang_Math::abs(int64_t { -7 }), 7);
    EXPECT_EQ(java_lang_Math::abs(-2.5f), 2.5f);
    EXPECT_EQ(java_lang_Math::abs(-2.5), 2.5);
    EXPECT_TRUE(std::signbit(java_lang_Math::abs(-0.0))) << "-0.0 compares >= 0 and is returned as it is";

    EXPECT_EQ(java_lang_Math::max(int32_t { -3 }, int32_t { 2 }), 2);
    EXPECT_EQ(java_lang_Math::min(int32_t { -3 }, int32_t { 2 }), -3);
    EXPECT_EQ(java_lang_Math::max(int64_t { 1 } << 40, int64_t { -1 }), int64_t { 1 } << 40);
    EXPECT_EQ(java_lang_Math::min(int64_t { 1 } << 40, int64_t { -1 }), -1);
    double nan = std::nan("");
    // max and min return the first argument only when its comparison with the second holds, so a
    // NaN first yields 1.0 from both, while max(1.0, nan) returns the NaN.
    EXPECT_EQ(java_lang_Math::max(nan, 1.0), 1.0) << "not greater: the second";
    EXPECT_TRUE(std::isnan(java_lang_Math::max(1.0, nan)));
    EXPECT_EQ(java_lang_Math::min(nan, 1.0), 1.0);
    EXPECT_EQ(java_lang_Math::min(1.5f, 0.5f), 0.5f);
    EXPECT_EQ(java_lang_Math::max(1.5f, 0.5f), 1.5f);

    EXPECT_EQ(java_lang_Math::sqrt(2.25), 1.5);
    EXPECT_DOUBLE_EQ(java_lang_Math::atan2(1.0, 1.0), M_PI / 4);
    EXPECT_DOUBLE_EQ(java_lang_Math::sin(M_PI / 2), 1.0);
    EXPECT_DOUBLE_EQ(java_lang_Math::cos(0.0), 1.0);
    EXPECT_DOUBLE_EQ(java_lang_Math::tan(M_PI / 4), 1.0);
    EXPECT_DOUBLE_EQ(java_lang_Math::asin(1.0), M_PI / 2);
    EXPECT_DOUBLE_EQ(java_lang_Math::acos(1.0), 0.0);
    // Compared exactly, so the conversions must multiply by these constants in this order.
    EXPECT_EQ(java_lang_Math::toRadians(90.0), 90.0 * 0.017453292519943295);
    EXPECT_EQ(java_lang_Math::toDegrees(2.0), 2.0 * 180.0 * 0.3183098861837907);
    EXPECT_DOUBLE_EQ(java_lang_Math::toDegrees(M_PI), 180.0);
}

TEST_F(Numbers, TextsIgnoreTheThreadLocale)
{
    // A locale with German numeric conventions; the test is skipped where it is not installed.
    locale_t german = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (!german)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    locale_t previous = uselocale(german);
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // Confirms that C formatting on this thread now writes "1,5", so the runtime calls below
    // really run under a comma locale.
    bool switched = std::string(probe) == "1,5";

    String* fromFloat = String::valueOf(1.5f);
    String* fromDouble = String::valueOf(-1234.5);
    StringBuffer* appended = StringBuffer::create()->append(2.25f)->append(u' ')->append(0.125);
    double parsed = DoubleNatives::parseDouble(str(u"1.5"));
    std::string fixed = fixedText(3.25);

    // Restored and freed before any assertion, so a failing ASSERT cannot return with the thread
    // still switched.
    uselocale(previous);
    freelocale(german);

    ASSERT_TRUE(switched) << "the thread's own formatting did change";
    // Float and double texts keep the point and six decimals, e.g. 1.5f as "1.500000".
    EXPECT_EQ(fromFloat->toU16String(), u"1.500000");
    EXPECT_EQ(fromDouble->toU16String(), u"-1234.500000");
    EXPECT_EQ(appended->toString()->toU16String(), u"2.250000 0.125000");
    EXPECT_EQ(parsed, 1.5);
    EXPECT_EQ(fixed, "3.250000");
}

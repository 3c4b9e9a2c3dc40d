/*
 * Tests Integer's equality and hash, narrowing to byte and short, widening to long, and text and
 * parsing.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/lang/Boolean.h"
#include "classlib/lang/Double.h"
#include "classlib/lang/Integer.h"
#include "runtime/Exceptions.h"

using namespace tolv;

namespace {

using WrapperInteger = RuntimeTest;

}

TEST_F(WrapperInteger, EqualsOnlyAnotherIntegerOfTheSameValue)
{
    java_lang_Integer* seven = java_lang_Integer::create(7);
    EXPECT_TRUE(seven->equals(java_lang_Integer::create(7)));
    EXPECT_FALSE(seven->equals(java_lang_Integer::create(8)));
    EXPECT_FALSE(seven->equals(nullptr));
    // equals accepts only Integers, so a Double 7.0, a Boolean true and the String "7" are all
    // rejected.
    EXPECT_FALSE(seven->equals(java_lang_Double::create(7.0)));
    EXPECT_FALSE(java_lang_Integer::create(1)->equals(java_lang_Boolean::create(true)));
    EXPECT_FALSE(seven->equals(newString(u"7")));
    EXPECT_EQ(seven->hashCode(), 7);
    EXPECT_EQ(java_lang_Integer::create(-5)->hashCode(), -5);
}

TEST_F(WrapperInteger, NarrowingAndWidening)
{
    // byte and short keep the low bits: 300 becomes 44, and 0x8080 becomes -128 and -32640. The
    // int minimum has zero low bits, and long sign-extends it.
    struct Case {
        int32_t value;
        int8_t byteValue;
        int16_t shortValue;
        int64_t longValue;
    } cases[] = {
        { 300, 44, 300, 300 },
        { -1, -1, -1, -1 },
        { 0x12345678, 0x78, 0x5678, 0x12345678 },
        { 0x8080, -128, -32640, 0x8080 },
        { -2147483647 - 1, 0, 0, -2147483648LL },
    };
    for (const Case& c : cases) {
        java_lang_Integer* integer = java_lang_Integer::create(c.value);
        EXPECT_EQ(integer->byteValue(), c.byteValue) << c.value;
        EXPECT_EQ(integer->shortValue(), c.shortValue) << c.value;
        EXPECT_EQ(integer->intValue(), c.value);
        EXPECT_EQ(integer->longValue(), c.longValue) << c.value;
    }
}

TEST_F(WrapperInteger, TextsAndValueOf)
{
    EXPECT_EQ(java_lang_Integer::create(-42)->toString()->toU16String(), u"-42");
    EXPECT_EQ(java_lang_Integer::toString(12)->toU16String(), u"12") << "the static native is reachable through the class";
    // parseInt skips leading spaces and stops at the first non-digit.
    EXPECT_EQ(java_lang_Integer::parseInt(newString(u" 42x")), 42);

    LogCapture capture;
    // A null text gives an Integer of 0 with no log line. Text with trailing words still parses
    // its number and leaves nothing pending.
    java_lang_Integer* fromNull = java_lang_Integer::valueOf(nullptr);
    ASSERT_NE(fromNull, nullptr);
    EXPECT_EQ(fromNull->intValue(), 0);
    EXPECT_EQ(capture.text(), "") << "a null text is not reported";
    EXPECT_EQ(java_lang_Integer::valueOf(newString(u"-19 apples"))->intValue(), -19);
    EXPECT_EQ(exceptionPending(), nullptr);
}

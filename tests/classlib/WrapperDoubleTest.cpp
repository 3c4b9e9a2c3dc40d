/*
 * Tests Double's narrowing conversions, its identity-based equality, its fixed six-decimal text,
 * and parsing with valueOf and parseDouble. A null text is logged and still yields a Double of
 * 0.0.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/lang/Double.h"

#include <cmath>
#include <limits>

using namespace tolv;

namespace {

using WrapperDouble = RuntimeTest;

}

TEST_F(WrapperDouble, Conversions)
{
    // Fractions truncate toward zero, int and long saturate, and NaN gives 0. byte and short take
    // the low bits of the saturated int: 1e10 becomes 2147483647, whose low bits are -1. 300.5
    // becomes 300, whose low byte is 44. -1e30 becomes the int minimum, whose low bits are 0.
    struct Case {
        double value;
        int8_t byteValue;
        int16_t shortValue;
        int32_t intValue;
        int64_t longValue;
    } cases[] = {
        { 3.9, 3, 3, 3, 3 },
        { -3.9, -3, -3, -3, -3 },
        { 1e10, -1, -1, 2147483647, 10000000000LL }, // the narrow ones go through the saturated int
        { 300.5, 44, 300, 300, 300 },
        { std::nan(""), 0, 0, 0, 0 },
        { -1e30, 0, 0, -2147483647 - 1, std::numeric_limits<int64_t>::min() },
    };
    for (const Case& c : cases) {
        java_lang_Double* d = java_lang_Double::create(c.value);
        EXPECT_EQ(d->byteValue(), c.byteValue) << c.value;
        EXPECT_EQ(d->shortValue(), c.shortValue) << c.value;
        EXPECT_EQ(d->intValue(), c.intValue) << c.value;
        EXPECT_EQ(d->longValue(), c.longValue) << c.value;
    }
    EXPECT_EQ(java_lang_Double::create(0.1)->floatValue(), 0.1f);
    EXPECT_EQ(java_lang_Double::create(0.1)->doubleValue(), 0.1);
}

TEST_F(WrapperDouble, IdentityEqualityAndAddressHash)
{
    java_lang_Double* a = java_lang_Double::create(1.0);
    java_lang_Double* b = java_lang_Double::create(1.0);
    // Two Doubles of equal value are not equal and hash differently. Only the same object equals
    // itself.
    EXPECT_FALSE(a->equals(b));
    EXPECT_TRUE(a->equals(a));
    EXPECT_NE(a->hashCode(), b->hashCode());
}

TEST_F(WrapperDouble, TextNaNAndInfinity)
{
    // Text always has six decimals, so -1e-7 shows as -0.000000.
    EXPECT_EQ(java_lang_Double::create(2.5)->toString()->toU16String(), u"2.500000");
    EXPECT_EQ(java_lang_Double::create(-1e-7)->toString()->toU16String(), u"-0.000000");
    EXPECT_TRUE(java_lang_Double::create(std::nan(""))->isNaN());
    EXPECT_FALSE(java_lang_Double::create(1.0)->isNaN());
    EXPECT_TRUE(java_lang_Double::create(-std::numeric_limits<double>::infinity())->isInfinite());
    EXPECT_FALSE(java_lang_Double::create(std::nan(""))->isInfinite());
    EXPECT_TRUE(java_lang_Double::isInfinite(std::numeric_limits<double>::infinity())) << "the static test as well";
}

TEST_F(WrapperDouble, ValueOf)
{
    // valueOf skips leading spaces and stops at the first character that cannot continue the
    // number. Text with no number gives 0.0.
    EXPECT_EQ(java_lang_Double::valueOf(newString(u" 6.25e1 m"))->doubleValue(), 62.5);
    EXPECT_EQ(java_lang_Double::valueOf(newString(u"none"))->doubleValue(), 0.0);
    EXPECT_EQ(java_lang_Double::parseDouble(newString(u"-0.5")), -0.5);

    LogCapture capture;
    // A null text logs exactly this message and returns a Double of 0.0 rather than null.
    java_lang_Double* fromNull = java_lang_Double::valueOf(nullptr);
    ASSERT_NE(fromNull, nullptr);
    EXPECT_EQ(fromNull->doubleValue(), 0.0);
    EXPECT_EQ(capture.text(), "java_lang_Double::valueOf(): param0 is NULL, returning 0.0 Double.\n\n");
}

/*
 * Checks arithmetic helpers that follow Java's rules: division truncates toward zero, the minimum
 * value divided by -1 wraps, and division by zero logs and yields 0. Shift counts are masked,
 * float-to-integer conversions saturate with NaN giving 0, narrowing keeps the low bits, and the
 * two float compares differ on NaN.
 */
#include "runtime/JavaMath.h"
#include "runtime/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace tolv;

TEST(JavaMath, DivisionAndRemainder)
{
    // -7 / 2 truncates to -3, and the remainder takes the dividend's sign, -1.
    struct Case {
        int32_t a, b, quotient, remainder;
    } cases[] = {
        { 7, 2, 3, 1 },
        { -7, 2, -3, -1 },
        { 7, -2, -3, 1 },
        { INT_MIN, -1, INT_MIN, 0 },
        { INT_MIN, 1, INT_MIN, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jdiv(c.a, c.b), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(jrem(c.a, c.b), c.remainder) << c.a << " % " << c.b;
    }
    EXPECT_EQ(jldiv(INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(jlrem(INT64_MIN, -1), 0);
}

TEST(JavaMath, DivisionByZeroLogsAndYieldsZero)
{
    LogCapture capture;
    EXPECT_EQ(jdiv(5, 0), 0);
    EXPECT_EQ(jrem(5, 0), 0);
    EXPECT_EQ(jldiv(5, 0), 0);
    EXPECT_TRUE(capture.contains("ArithmeticException\n"));
    EXPECT_TRUE(capture.contains("stacktrace:\n"));
}

TEST(JavaMath, ShiftsMaskTheirCount)
{
    // A count of 33 is masked to 33 & 31 = 1. A count of 32 masks to 0, leaving 1 unshifted.
    EXPECT_EQ(jshl(1, 33), 2);
    EXPECT_EQ(jshr(-16, 33), -8);
    EXPECT_EQ(jushr(-1, 33), 0x7FFFFFFF);
    EXPECT_EQ(jshl(1, 32), 1);
    // Long shifts mask the count to six bits: 65 & 63 = 1.
    EXPECT_EQ(lshl(1, 65), 2);
    EXPECT_EQ(lushr(-1, 65), INT64_MAX);
    // Shifting into the sign bit wraps to INT_MIN.
    EXPECT_EQ(jshl(0x40000000, 1), INT_MIN);
}

TEST(JavaMath, FloatToIntegerSaturates)
{
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(f2i(nan), 0);
    EXPECT_EQ(f2i(1e10f), INT_MAX);
    EXPECT_EQ(f2i(-1e10f), INT_MIN);
    EXPECT_EQ(f2i(-2.9f), -2);
    EXPECT_EQ(d2i(std::numeric_limits<double>::infinity()), INT_MAX);
    EXPECT_EQ(d2l(1e30), INT64_MAX);
    EXPECT_EQ(d2l(-1e30), INT64_MIN);
    EXPECT_EQ(f2l(nan), 0);
}

TEST(JavaMath, NarrowingKeepsLowBits)
{
    EXPECT_EQ(i2b(0x80), -128);
    // 0x17F keeps its low byte 0x7F, which is 127.
    EXPECT_EQ(i2b(0x17F), 127);
    EXPECT_EQ(i2s(0x18000), -32768);
    EXPECT_EQ(i2c(-1), u'\xFFFF');
    EXPECT_EQ(l2i(0x1'8000'0000LL), INT_MIN);
}

TEST(JavaMath, Comparisons)
{
    EXPECT_EQ(lcmp(INT64_MIN, 1), -1);
    EXPECT_EQ(lcmp(3, 3), 0);
    // With NaN, fcmpl gives -1 and fcmpg gives 1.
    EXPECT_EQ(fcmpl(std::nan(""), 1.0), -1);
    EXPECT_EQ(fcmpg(std::nan(""), 1.0), 1);
    EXPECT_EQ(fcmpl(2.0, 1.0), 1);
}

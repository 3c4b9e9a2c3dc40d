/*
 * Tests the 16.16 fixed-point functions, where kOne stands for 1.0. Each function is checked with
 * exact values at chosen points, including clamping and wraparound. A sweep then compares each one
 * with the C library's double result within a tolerance.
 */
#include "runtime/FixedPoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace tolv::fixed16;

// toReal(98304) is 1.5, and fromReal rounds to the nearest unit of 2^-16.
double toReal(int32_t v) { return v / 65536.0; }
int32_t fromReal(double v) { return static_cast<int32_t>(std::lround(v * 65536.0)); }

}

TEST(FixedPoint, SquareRootIsTheLargestRootNotAbove)
{
    struct Case {
        int32_t x;
        int32_t expected;
    } cases[] = {
        { 4 * kOne, 2 * kOne },       // exact roots stay exact
        { kOne, kOne },
        { kOne / 4, kOne / 2 },
        { 2 * kOne, 92681 },          // sqrt(2) * 65536 = 92681.9, truncated
        { 1, 256 },                   // sqrt(2^-16) = 2^-8
        { 0, 0 },
        { -kOne, 0 },                 // no root
        { 0x7FFFFFFF, 11863283 },     // sqrt(32768 - 2^-16) * 65536 = 11863283.2
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqrt(c.x), c.expected) << "x = " << c.x;
    // Steps of 0x123457 sample about 1800 values across the positive range.
    for (int64_t x = 1; x <= 0x7FFFFFFF; x += 0x00123457) {
        int64_t r = sqrt(static_cast<int32_t>(x));
        // The 16.16 root of raw x is sqrt(x × 2^16) in raw units, so r must be the floor of that
        // root. 64-bit products keep r squared from overflowing.
        int64_t radicand = x << 16;
        EXPECT_LE(r * r, radicand) << x;
        EXPECT_GT((r + 1) * (r + 1), radicand) << x;
    }
}

TEST(FixedPoint, SineReadsTheDegreeTableAndInterpolates)
{
    // Table entries are the sine at whole degrees, scaled by 65536 and rounded.
    EXPECT_EQ(sineTableEntry(0), 0);
    EXPECT_EQ(sineTableEntry(30), 32768);
    EXPECT_EQ(sineTableEntry(90), 65536);
    EXPECT_EQ(sineTableEntry(1), 1144);   // 1143.76 rounded
    EXPECT_EQ(sineTableEntry(359), -1144);

    struct Case {
        int32_t degrees; // 16.16
        int32_t expected;
    } cases[] = {
        { 90 * kOne, 65536 },
        { 30 * kOne, 32768 },
        { -90 * kOne, -65536 },          // taken modulo 360: 270
        { (360 + 30) * kOne, 32768 },
        { kOne / 2, 572 },               // half-way between entries 0 and 1
        { 359 * kOne + kOne / 2, -572 }, // after 359 comes entry 0
        { 180 * kOne, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(sin(c.degrees), c.expected) << "angle " << toReal(c.degrees);
    // 7919 raw units is about 0.12 degrees, and the range spans two full turns each way.
    for (int32_t d = -720 * kOne; d < 720 * kOne; d += 7919)
        EXPECT_NEAR(toReal(sin(d)), std::sin(toReal(d) * M_PI / 180.0), 1e-4) << toReal(d);
}

TEST(FixedPoint, ArcTangentPolynomialAndItsReciprocalForm)
{
    EXPECT_EQ(atan(0), 0);
    // x (65527 - 21646 + 11805 - 5579 + 1365) at x = 1.0, each product shifted by 16.
    EXPECT_EQ(atan(kOne), 51472);
    // Above 1.0: pi / 2 minus the arc tangent of 1 / x; 1 / 2.0 is exactly 0.5.
    EXPECT_EQ(atan(2 * kOne), kHalfPi - atan(kOne / 2));
    // Down to -1.0 the polynomial itself runs; its shifts round toward minus infinity.
    EXPECT_EQ(atan(-kOne / 2), -atan(kOne / 2) - 1);
    EXPECT_EQ(atan(-3 * kOne), -atan(3 * kOne)) << "below -1.0 the odd symmetry holds";
    for (double x = -50.0; x <= 50.0; x += 0.37)
        EXPECT_NEAR(toReal(atan(fromReal(x))), std::atan(x), 2e-4) << x;
}

TEST(FixedPoint, ArcCosineAndArcSine)
{
    EXPECT_EQ(acos(0), 102939);                 // sqrt(1) times the constant term
    EXPECT_EQ(acos(kOne), 0);                   // sqrt(0)
    // asin here is kHalfPi minus the matching acos.
    EXPECT_EQ(asin(0), kHalfPi - 102939);
    EXPECT_EQ(asin(kOne), kHalfPi);
    // arccos(-x) = pi - arccos(x), with pi as 2 × kHalfPi.
    EXPECT_EQ(acos(-kOne / 2), 2 * kHalfPi - acos(kOne / 2));
    EXPECT_EQ(acos(3 * kOne), acos(kOne)) << "held to 1.0";
    EXPECT_EQ(acos(-3 * kOne), acos(-kOne)) << "held to -1.0";
    for (double x = -1.0; x <= 1.0; x += 0.0125) {
        EXPECT_NEAR(toReal(acos(fromReal(x))), std::acos(x), 2e-4) << x;
        EXPECT_NEAR(toReal(asin(fromReal(x))), std::asin(x), 2e-4) << x;
    }
}

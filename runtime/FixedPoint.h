#pragma once
// Arithmetic on 16.16 fixed-point values (65536 is 1.0): a square root, and the sine, arc tangent,
// arc cosine and arc sine of the class library's fixed-point helpers. Angles given to `sin` are
// in degrees; the arc functions answer in radians (102943 is pi / 2).

#include <cstdint>

namespace tolv::fixed16 {

constexpr int32_t kOne = 1 << 16;
// pi / 2 in 16.16.
constexpr int32_t kHalfPi = 102943;

// The square root by the bitwise method: the largest r with r * r <= x * 65536, so the result
// is exact where the root is. A negative x has no root and gives 0.
int32_t sqrt(int32_t x);

// The sine of an angle in 16.16 degrees: the angle is taken modulo 360, and the sine is read
// from a table of the 360 whole degrees, interpolated linearly towards the next degree (after
// 359 comes 0).
int32_t sin(int32_t degrees);
// Entry d of that table: sin(d degrees) * 65536, rounded.
int32_t sineTableEntry(int32_t degree);

// The arc tangent: x (65527 - 21646 x^2 + 11805 x^4 - 5579 x^6 + 1365 x^8) up to 1.0, and
// pi / 2 minus the arc tangent of 1 / x above; below -1.0 it is the negated value of -x.
int32_t atan(int32_t x);

// The arc cosine: sqrt(1 - x) (102939 - 13901 x + 4866 x^2 - 1228 x^3) for x in 0..1.0; for a
// negative x, pi minus the arc cosine of -x. x is held to -1.0..1.0.
int32_t acos(int32_t x);
// pi / 2 minus the arc cosine.
int32_t asin(int32_t x);

}

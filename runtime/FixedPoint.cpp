/*
 * Implements the 16.16 routines: a digit-by-digit square root, a table-driven sine with linear
 * interpolation between whole degrees, and polynomial arc tangent and arc cosine, from which the
 * arc sine follows. Every product goes through mul, which keeps 16 fractional bits.
 */
#include "runtime/FixedPoint.h"

#include <array>
#include <cmath>

namespace tolv::fixed16 {

namespace {

// 360 degrees in 16.16, which is 23592960, the period that sin reduces its angle by.
constexpr int64_t kFullTurn = int64_t { 360 } << 16;

// Every product of the polynomials keeps 16 fractional bits.
constexpr int64_t mul(int64_t a, int64_t b)
{
    // The 64-bit product keeps two 16.16 values from overflowing before the shift. For example,
    // 0.5 * 0.5 is 32768 * 32768 >> 16 = 16384, which is 0.25.
    return (a * b) >> 16;
}

const std::array<int32_t, 360>& sineTable()
{
    // Built once on first use; a local static is initialised only once, even when several threads
    // arrive together.
    static const std::array<int32_t, 360> table = [] {
        std::array<int32_t, 360> t {};
        for (int32_t d = 0; d < 360; ++d)
            t[static_cast<size_t>(d)] = static_cast<int32_t>(std::lround(std::sin(d * M_PI / 180.0) * 65536.0));
        return t;
    }();
    return table;
}

}

int32_t sqrt(int32_t x)
{
    if (x <= 0)
        return 0;
    // Digit by digit, two bits of the radicand per bit of the root: the root of x * 2^16 is the
    // 16.16 root of x.
    uint64_t remainder = static_cast<uint64_t>(x) << 16;
    uint64_t root = 0;
    // bit starts at the highest power of four that 64 bits hold and drops to the highest one not
    // above the radicand. For x = 4.0 (262144), the radicand is 2^34 and the root comes out as
    // 131072, which is 2.0.
    uint64_t bit = uint64_t { 1 } << 62;
    while (bit > remainder)
        bit >>= 2;
    while (bit != 0) {
        if (remainder >= root + bit) {
            remainder -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int32_t>(root);
}

int32_t sineTableEntry(int32_t degree)
{
    // C++ % keeps the sign of the dividend, so -30 stays -30 and is lifted to 330. A degree of 360
    // wraps to 0.
    int32_t d = degree % 360;
    if (d < 0)
        d += 360;
    return sineTable()[static_cast<size_t>(d)];
}

int32_t sin(int32_t degrees)
{
    int64_t angle = degrees % kFullTurn;
    if (angle < 0)
        angle += kFullTurn;
    // For 30.5 degrees, whole is 30 and fraction is 32768, giving the midpoint between the entries
    // for 30 and 31. At 359, the next entry is entry 0.
    auto whole = static_cast<int32_t>(angle >> 16);
    int64_t fraction = angle & 0xFFFF;
    int64_t here = sineTableEntry(whole);
    int64_t next = sineTableEntry(whole + 1);
    return static_cast<int32_t>(here + mul(next - here, fraction));
}

int32_t atan(int32_t x)
{
    if (x < -kOne)
        return -atan(static_cast<int32_t>(-static_cast<int64_t>(x)));
    if (x > kOne) {
        // 2^32 / x is 1 / x in 16.16: x = 2.0 (131072) gives 32768, which is 0.5.
        auto reciprocal = static_cast<int32_t>((int64_t { 1 } << 32) / x);
        return kHalfPi - atan(reciprocal);
    }
    int64_t x2 = mul(x, x);
    int64_t x4 = mul(x2, x2);
    int64_t x6 = mul(x4, x2);
    int64_t x8 = mul(x4, x4);
    int64_t series = 65527 - mul(21646, x2) + mul(11805, x4) - mul(5579, x6) + mul(1365, x8);
    return static_cast<int32_t>(mul(x, series));
}

int32_t acos(int32_t x)
{
    if (x > kOne)
        x = kOne;
    if (x < -kOne)
        x = -kOne;
    // 2 * kHalfPi is pi. The polynomial covers only 0..1.0, so a negative x is mirrored.
    if (x < 0)
        return 2 * kHalfPi - acos(-x);
    int64_t x2 = mul(x, x);
    int64_t x3 = mul(x2, x);
    int64_t series = 102939 - mul(13901, x) + mul(4866, x2) - mul(1228, x3);
    // At x = 0, sqrt(1.0) is 65536 and the result is 102939, close to kHalfPi. At x = 1.0 the
    // square root is 0, and so is the result.
    return static_cast<int32_t>(mul(sqrt(kOne - x), series));
}

int32_t asin(int32_t x)
{
    return kHalfPi - acos(x);
}

}

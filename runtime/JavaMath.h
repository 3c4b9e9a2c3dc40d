#pragma once
// Java arithmetic on the host. The whole project is built with -fwrapv, so +, - and * already
// wrap like Java; what C++ leaves undefined or different (division, shifts, float-to-integer
// conversion, narrowing) goes through these helpers.

#include <cmath>
#include <cstdint>
#include <limits>

namespace tolv {

// Logs "ArithmeticException" and the stack trace: the runtime's convention for a failed check.
void reportDivisionByZero();

inline int32_t jdiv(int32_t a, int32_t b)
{
    if (b == 0) {
        reportDivisionByZero();
        return 0;
    }
    if (b == -1)
        return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); // INT_MIN / -1 == INT_MIN
    return a / b;
}

inline int32_t jrem(int32_t a, int32_t b)
{
    if (b == 0) {
        reportDivisionByZero();
        return 0;
    }
    if (b == -1)
        return 0;
    return a % b;
}

inline int64_t jldiv(int64_t a, int64_t b)
{
    if (b == 0) {
        reportDivisionByZero();
        return 0;
    }
    if (b == -1)
        return static_cast<int64_t>(0ull - static_cast<uint64_t>(a));
    return a / b;
}

inline int64_t jlrem(int64_t a, int64_t b)
{
    if (b == 0) {
        reportDivisionByZero();
        return 0;
    }
    if (b == -1)
        return 0;
    return a % b;
}

// Shifts mask their count as Java does (5 bits for int, 6 for long).
inline int32_t jshl(int32_t a, int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31)); }
inline int32_t jshr(int32_t a, int32_t n) { return a >> (n & 31); }
inline int32_t jushr(int32_t a, int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(a) >> (n & 31)); }
inline int64_t lshl(int64_t a, int32_t n) { return static_cast<int64_t>(static_cast<uint64_t>(a) << (n & 63)); }
inline int64_t lshr(int64_t a, int32_t n) { return a >> (n & 63); }
inline int64_t lushr(int64_t a, int32_t n) { return static_cast<int64_t>(static_cast<uint64_t>(a) >> (n & 63)); }

// Floating point to integer: NaN gives 0, out-of-range values saturate.
template<typename Int, typename Float>
inline Int saturatingCast(Float v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<Float>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    if (v <= static_cast<Float>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(v);
}

inline int32_t f2i(float v) { return saturatingCast<int32_t>(v); }
inline int64_t f2l(float v) { return saturatingCast<int64_t>(v); }
inline int32_t d2i(double v) { return saturatingCast<int32_t>(v); }
inline int64_t d2l(double v) { return saturatingCast<int64_t>(v); }

// Narrowing conversions keep the low bits (i2b, i2s, i2c, l2i).
inline int8_t i2b(int32_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v)); }
inline int16_t i2s(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
inline char16_t i2c(int32_t v) { return static_cast<char16_t>(static_cast<uint16_t>(v)); }
inline int32_t l2i(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Comparisons of the lcmp / fcmpl / fcmpg / dcmpl / dcmpg instructions.
inline int32_t lcmp(int64_t a, int64_t b) { return a > b ? 1 : (a == b ? 0 : -1); }
inline int32_t fcmpl(double a, double b) { return a > b ? 1 : (a == b ? 0 : -1); }
inline int32_t fcmpg(double a, double b) { return a < b ? -1 : (a == b ? 0 : 1); }

}

#pragma once
// The statics and static functions that do the game's integer maths: the fixed-point and angle
// constants, the cosine, square-root and arctangent tables, and the trigonometry over them. Util
// offers the same conversions under its own names (Util::mulFixed, Util::sinFixed, ...; see
// Util.h).
//
// Fixed point: 12 fractional bits, 4096 = 1.0. Angles: 2048 units per turn. Everything is 32-bit
// two's complement with Java semantics; divisions truncate toward zero, right shifts are
// arithmetic. No function has undefined behaviour for any argument: products that the game
// computes in 32 bits wrap as Java's do, and divisors are checked.

#include "classlib/util/Random.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct CoreMaths {
    // Java's int +, - and *: wrapping at 32 bits.
    static int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
    static int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
    static int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

    static constexpr int32_t kCosTableMinimum = 513;
    static constexpr int32_t kSqrtTableSize = 256;
    static constexpr int32_t kAtanTableSize = 4096 + 1;

    static inline tolv::Static<int32_t> fixedOne;
    static inline tolv::Static<int32_t> fixedHalf;
    static inline tolv::Static<int32_t> anglesPerTurn;
    // 90, 180, 270 and 360 degrees in angle units: the bounds of the cosine lookup.
    static inline tolv::Static<int32_t> angleQuarter;
    static inline tolv::Static<int32_t> angleHalf;
    static inline tolv::Static<int32_t> angleThreeQuarters;
    static inline tolv::Static<int32_t> anglePeriod;

    // cos over a quarter turn in fixed point, entries 0..512 read (start-up pack entry 0).
    static inline tolv::Static<IntArray*> cosTable;
    // 16 x sqrt(i) for i in 0..255 (start-up pack entry 1).
    static inline tolv::Static<IntArray*> sqrtTable;
    // The tables as the start-up load reads them (null: none).
    static void useCosTable(IntArray* table) { cosTable = table; }
    static void useSqrtTable(IntArray* table) { sqrtTable = table; }
    // The angle (0..256) whose tangent is i / 4096, built by the first atan2Fixed.
    static inline tolv::Static<IntArray*> atanTable;
    // The simulation's generator, made by the canvas start; stepped by randomRange.
    static inline tolv::Static<java_util_Random*> random;
    // The generator started again from seed, made when there is none.
    static void seedRandom(int64_t seed);
    // The effects' own generator (spray, weather, speed lines), made at level load, so that the
    // effects never step the simulation's generator.
    static inline tolv::Static<java_util_Random*> effectsRandom;
    // Makes the effects generator when there is none.
    static void makeEffectsRandom();

    // The screen-and-angles part of the game's static initialiser.
    static void initMathConstants();

    // The low 32 bits of (a x b + 2048) >> 12, the product in 64 bits.
    static int32_t mulFixed(int32_t a, int32_t b);
    // a x 4096 / b rounded to nearest: ((a << 13) / b + 1) >> 1 in 64 bits, low 32 bits kept.
    // A zero divisor is reported as every integer division is ("ArithmeticException") and
    // gives 0.
    static int32_t divFixed(int32_t a, int32_t b);

    // Any angle; negative ones by their magnitude. Without a table: 0 with a log line.
    static int32_t cosFixed(int32_t angle);
    // sin / cos in fixed point; 0x7FFFFFFF where the cosine is 0.
    static int32_t tanFixed(int32_t angle);
    // The first a in lo..hi-1 with tan(a) <= t < tan(a + 1); else 512 when lo or hi is 512,
    // 1536 when lo or hi is 1536, 0 otherwise.
    static int32_t findTanAngle(int32_t lo, int32_t hi, int32_t t);
    // The angle of (x, y) by searching the tangent.
    static int32_t atanSearch(int32_t x, int32_t y);
    // The angle of (x, y) in 0..2048 by table. The ratios are taken in 64 bits and kept within
    // the table, so coordinates beyond 2^19 cannot read outside it.
    static int32_t atan2Fixed(int32_t x, int32_t y);
    // The integer square root by range reduction over the table; 0 for v < 0.
    static int32_t sqrtFixed(int32_t v);
    // min + (|r| mod (max - min)) from one step of `random`; max when min == max. |INT_MIN| and
    // the span are taken in 64 bits, so no operation traps or overflows: the result lies in
    // [min, max) for min < max and in [min, 2 min - max) for min > max (as far as int reaches).
    static int32_t randomRange(int32_t min, int32_t max);
    // min + |r| mod (max - min) from the effects generator; min when the range is empty.
    static int32_t effectRandomRange(int32_t min, int32_t max);

    // Builds atanTable when it is missing.
    static bool ensureAtanTable();
};

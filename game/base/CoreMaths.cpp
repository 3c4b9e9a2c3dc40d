/*
 * Fixed-point and angle arithmetic over lookup tables. cosFixed folds any angle into the first
 * quarter turn of cosTable, tanFixed divides two cosines, and atan2Fixed reads a 4097-entry
 * arctangent table. ensureAtanTable fills that table once, through the slower tangent search of
 * atanSearch, so its values depend on cosTable at the first atan2Fixed call. sqrtFixed scales its
 * argument into the 256-entry square-root table and scales the entry back. randomRange steps the
 * simulation's generator and effectRandomRange steps the effects' generator, so the two sequences
 * stay separate.
 */
#include "game/base/CoreMaths.h"

#include "classlib/util/Random.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"

#include <algorithm>

namespace {

// Java's |v|: the most negative int keeps its value.
int32_t javaAbs(int32_t v)
{
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

int32_t tableEntry(IntArray* table, int32_t index)
{
    if (!tolv::nullCheck(table))
        return 0;
    return table->get(index);
}

// 4096 n / d for d != 0 in 64 bits, kept within the arctangent table. Inside the range where the
// 32-bit product does not wrap this is the same quotient.
int32_t atanIndex(int64_t n, int64_t d)
{
    // For example, n = 1 and d = 3 give 1365. A negative quotient reads entry 0, and anything
    // above 4096 reads entry 4096.
    return static_cast<int32_t>(std::clamp<int64_t>(n * 4096 / d, 0, CoreMaths::kAtanTableSize - 1));
}

}

void CoreMaths::initMathConstants()
{
    fixedOne = 4096;
    fixedHalf = 2048;
    anglesPerTurn = 2048;
    angleQuarter = 90 * 2048 / 360;
    angleHalf = 180 * 2048 / 360;
    angleThreeQuarters = 270 * 2048 / 360;
    anglePeriod = 360 * 2048 / 360;
}

int32_t CoreMaths::mulFixed(int32_t a, int32_t b)
{
    // Adding 2048 before the shift rounds half up: 1.5 x 1.5 is 6144 x 6144 = 37748736, plus 2048,
    // shifted by 12 gives 9216, which is 2.25.
    return tolv::l2i((int64_t(a) * b + 2048) >> 12);
}

int32_t CoreMaths::divFixed(int32_t a, int32_t b)
{
    int32_t q = tolv::l2i(tolv::jldiv(int64_t(a) << 13, b));
    // The quotient carries one extra bit, and adding 1 before dropping it rounds to nearest. For a
    // = 1 and b = 3, 8192 / 3 = 2730 and 2731 >> 1 = 1365. The add is unsigned, so it wraps rather
    // than overflows.
    return static_cast<int32_t>(static_cast<uint32_t>(q) + 1u) >> 1;
}

int32_t CoreMaths::cosFixed(int32_t angle)
{
    IntArray* table = cosTable;
    // Masking with 2047 takes the magnitude modulo a turn, which is valid because cos(-a) =
    // cos(a). INT_MIN stays INT_MIN, and INT_MIN & 2047 is 0.
    int32_t i = (anglePeriod - 1) & javaAbs(angle);
    if (i <= angleQuarter)
        return tableEntry(table, i);
    // The other quarters mirror onto entries 0..512. For example, 700 reads entry 324 and 1200
    // reads entry 176, both negated, and 1800 reads entry 248.
    if (i < angleHalf)
        return wrapSub(0, tableEntry(table, angleHalf - i));
    if (i <= angleThreeQuarters)
        return wrapSub(0, tableEntry(table, i - angleHalf));
    return tableEntry(table, anglePeriod - i);
}

int32_t CoreMaths::tanFixed(int32_t angle)
{
    int32_t c = cosFixed(angle);
    if (c == 0)
        return 0x7FFFFFFF;
    // The sine is the cosine a quarter turn back, taken with a wrapping subtraction. The sine is
    // shifted by 12 before the division so the quotient stays in fixed point.
    int32_t s = cosFixed(wrapSub(512, angle));
    return tolv::jdiv(tolv::jshl(s, 12), c);
}

int32_t CoreMaths::findTanAngle(int32_t lo, int32_t hi, int32_t t)
{
    for (int32_t a = lo; a < hi; ++a) {
        if (tanFixed(a) <= t && t < tanFixed(a + 1))
            return a;
    }
    if (lo == 512 || hi == 512)
        return 512;
    if (lo == 1536 || hi == 1536)
        return 1536;
    return 0;
}

int32_t CoreMaths::atanSearch(int32_t x, int32_t y)
{
    if (x == 0)
        return y > 0 ? 512 : (y == 0 ? 0 : 1536);
    // 4096 y wraps as the game's 32-bit product does.
    int32_t t = tolv::jdiv(tolv::jshl(y, 12), x);
    if (x > 0) {
        if (y == 0)
            return 0;
        return y > 0 ? findTanAngle(0, 512, t) : findTanAngle(1536, 2048, t);
    }
    if (y == 0)
        return 1024;
    return y > 0 ? findTanAngle(512, 1024, t) : findTanAngle(1024, 1536, t);
}

bool CoreMaths::ensureAtanTable()
{
    if (atanTable)
        return true;
    // Angle (4096, i) has tangent exactly i / 4096. atanTable is stored only when full, so a
    // failed allocation leaves it null and the next call tries again.
    IntArray* table = IntArray::create(kAtanTableSize);
    if (!table)
        return false;
    for (int32_t i = 0; i < kAtanTableSize; ++i)
        table->set(i, atanSearch(4096, i));
    atanTable = table;
    return true;
}

int32_t CoreMaths::atan2Fixed(int32_t x, int32_t y)
{
    if (!ensureAtanTable())
        return 0;
    IntArray* t = atanTable;
    if (x == 0)
        return y > 0 ? 512 : (y == 0 ? 0 : 1536);
    int64_t ax = x < 0 ? -int64_t(x) : int64_t(x);
    int64_t ay = y < 0 ? -int64_t(y) : int64_t(y);
    // Only ratios up to 1 are tabled, so the smaller magnitude is divided by the larger, and the
    // complement is taken when |y| > |x|. For example, (3, 4) gives 512 - atanTable[3072].
    if (x > 0 && y >= 0)
        return ax >= ay ? t->get(atanIndex(ay, ax)) : 512 - t->get(atanIndex(ax, ay));
    if (x > 0)
        return ax >= ay ? 2048 - t->get(atanIndex(ay, ax)) : 1536 + t->get(atanIndex(ax, ay));
    if (y >= 0)
        return ax >= ay ? 1024 - t->get(atanIndex(ay, ax)) : 512 + t->get(atanIndex(ax, ay));
    return ax >= ay ? 1024 + t->get(atanIndex(ay, ax)) : 1536 - t->get(atanIndex(ax, ay));
}

int32_t CoreMaths::sqrtFixed(int32_t v)
{
    IntArray* t = sqrtTable;
    if (v < 0)
        return 0;
    if (v < 256)
        return tableEntry(t, v) >> 4;
    // Reduce by an even shift 2k to an index in 64..255 and scale back by 2^k / 16.
    struct Range {
        int32_t below;
        int32_t shift;
        int32_t scale; // negative: right shift
    };
    static constexpr Range kRanges[] = {
        { 1 << 10, 2, -3 }, { 1 << 12, 4, -2 }, { 1 << 14, 6, -1 }, { 1 << 16, 8, 0 },
        { 1 << 18, 10, 1 }, { 1 << 20, 12, 2 }, { 1 << 22, 14, 3 }, { 1 << 24, 16, 4 },
        { 1 << 26, 18, 5 }, { 1 << 28, 20, 6 }, { 1 << 30, 22, 7 },
    };
    for (const Range& r : kRanges) {
        if (v < r.below) {
            // Each row shifts v right by 2k and scales the entry by 2^k / 16. For v = 1000, index
            // 250 reads 16 sqrt(250), which is about 253 and equals 8 sqrt(1000), and 253 >> 3 =
            // 31.
            int32_t entry = tableEntry(t, v >> r.shift);
            return r.scale < 0 ? entry >> -r.scale : tolv::jshl(entry, r.scale);
        }
    }
    return tolv::jshl(tableEntry(t, v >> 24), 8);
}

void CoreMaths::seedRandom(int64_t seed)
{
    if (random)
        random->setSeed(seed);
    else
        random = java_util_Random::create(seed);
}

void CoreMaths::makeEffectsRandom()
{
    if (!effectsRandom)
        effectsRandom = java_util_Random::create();
}

int32_t CoreMaths::randomRange(int32_t min, int32_t max)
{
    if (min == max)
        return max;
    java_util_Random* generator = random;
    if (!tolv::nullCheck(generator))
        return min;
    // One step of the generator under its monitor: r is the 32 bits above bit 16.
    int32_t r = generator->next(32);
    // In 64 bits |INT_MIN| is 2^31 and the span cannot overflow, so the remainder lies in
    // [0, |span|) for every step.
    int64_t magnitude = r < 0 ? -int64_t(r) : int64_t(r);
    int64_t span = int64_t(max) - min;
    // For min = 5, max = 10 and r = -7, the result is 5 + 7 % 5 = 7. When min > max the remainder
    // keeps the dividend's sign, so min = 10, max = 5 and |r| = 7 give 12.
    return tolv::l2i(int64_t(min) + magnitude % span);
}

int32_t CoreMaths::effectRandomRange(int32_t min, int32_t max)
{
    if (max <= min)
        return min;
    const int64_t span = static_cast<int64_t>(max) - min;
    java_util_Random* random = effectsRandom;
    // With no effects generator, r is 0 and the result is min. For min = 0, max = 3 and r = -8,
    // the result is 8 % 3 = 2.
    const int64_t r = random ? random->nextInt() : 0;
    return static_cast<int32_t>(min + (r < 0 ? -r : r) % span);
}

/*
 * Reproduces Java's 48-bit linear congruential generator. setSeed scrambles the seed with the
 * multiplier, and next steps the seed under the object's monitor and returns its high bits.
 * nextInt, nextLong and nextFloat build their values from one or two next calls, so the order of
 * those draws fixes the sequence for a given seed.
 */
#include "classlib/util/Random.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

TOLV_REGISTER_CLASS(java_util_Random, 63);

java_util_Random* java_util_Random::create()
{
    auto* random = tolv::allocObject<java_util_Random>();
    if (!random)
        return nullptr;
    random->setSeed(java_lang_System::currentTimeMillis());
    return random;
}

java_util_Random* java_util_Random::create(int64_t s)
{
    auto* random = tolv::allocObject<java_util_Random>();
    if (!random)
        return nullptr;
    random->setSeed(s);
    return random;
}

void java_util_Random::setSeed(int64_t s)
{
    tolv::Synchronized lock(this);
    // XOR with the multiplier, then keep 48 bits; two Randoms given the same s produce the same
    // sequence.
    seed = (s ^ kMultiplier) & kMask;
}

int32_t java_util_Random::next(int32_t bits)
{
    tolv::Synchronized lock(this);
    // Unsigned: the product leaves 64 bits, and only its low 48 are kept.
    uint64_t stepped = (static_cast<uint64_t>(seed) * static_cast<uint64_t>(kMultiplier) + static_cast<uint64_t>(kAddend)) & static_cast<uint64_t>(kMask);
    seed = static_cast<int64_t>(stepped);
    // Takes the top bits of the 48: for bits 32 the shift is 16, and the cast keeps them as a
    // signed int, so nextInt() can be negative.
    return static_cast<int32_t>(static_cast<uint32_t>(stepped >> (48 - bits)));
}

int32_t java_util_Random::nextInt()
{
    return next(32);
}

int32_t java_util_Random::nextInt(int32_t n)
{
    if (n <= 0) {
        tolv::raiseNew(tolv::exc::IllegalArgumentException, StaticClass::stringConstant(tolv::sc::kNonPositiveBoundMessage));
        return 0;
    }
    // A power of two takes the top bits of a 31-bit draw: n 8 gives (8 * draw) >> 31, which is the
    // draw's top 3 bits, in 0..7.
    if ((n & -n) == n)
        return static_cast<int32_t>((static_cast<int64_t>(n) * next(31)) >> 31);
    int32_t bits;
    int32_t val;
    do {
        bits = next(31);
        val = bits % n;
        // Draws from the top partial block of the 31-bit range are rejected; the test wraps
        // in 32 bits as Java's int does.
    } while (static_cast<int32_t>(static_cast<uint32_t>(bits) - static_cast<uint32_t>(val) + static_cast<uint32_t>(n - 1)) < 0);
    return val;
}

int64_t java_util_Random::nextLong()
{
    int64_t high = next(32);
    int64_t low = next(32);
    // low is sign-extended, so a negative low half lowers the high half of the result by one.
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) + static_cast<uint64_t>(low));
}

float java_util_Random::nextFloat()
{
    // 24 random bits divided by 2^24 give a value in [0, 1).
    return static_cast<float>(next(24)) / static_cast<float>(1 << 24);
}

#pragma once
// java.util.Random: the 48-bit linear congruential generator, bit for bit, so a seed yields the
// same sequence as the published class. `seed` is read and stepped under the Random's monitor,
// also by game code that steps it inline.

#include "runtime/Object.h"

#include <cstdint>

class java_util_Random final : public Object {
public:
    static constexpr int32_t kClassId = 63;
    static constexpr int64_t kMultiplier = 0x5DEECE66DLL;
    static constexpr int64_t kAddend = 0xBLL;
    static constexpr int64_t kMask = (int64_t(1) << 48) - 1;

    // new Random(): seeded with System.currentTimeMillis().
    static java_util_Random* create();
    // new Random(seed).
    static java_util_Random* create(int64_t seed);

    void setSeed(int64_t s);
    // The next `bits` (1..32) high bits of the stepped seed.
    int32_t next(int32_t bits);
    int32_t nextInt();
    // Uniform in 0..n-1; n <= 0 raises IllegalArgumentException and leaves `seed` as it was.
    int32_t nextInt(int32_t n);
    int64_t nextLong();
    float nextFloat();

    // Only the low 48 bits are ever set.
    int64_t seed;
};

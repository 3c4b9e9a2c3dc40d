#pragma once
// The spray: the one puff of snow the player's board throws up on a hard turn, a landing or a
// jump. The race spawns it at the rider's screen point and steps it; the renderer draws it. It has
// one slot, made at level load, so a race allocates nothing for it.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct Spray {
    static void initSprayArrays();
    static void freeSprayArrays();
    static void clearSpray();
    static int32_t findFreeSpraySlot() { return 0; }
    // A puff at (x, y) with drift a and b: a big one lives 4 to 10 steps (2 more while the
    // long spray is on), a small one 4 to 6. Returns the slot.
    static int32_t spawnSpray(int32_t x, int32_t y, int32_t a, int32_t b, bool big);
    // One step: the puff drifts and falls, and ends when its life is out.
    static void updateSpray();

    // ---- Spray: one particle, arrays of length 1 ---------------------------------------------
    static inline tolv::Static<BoolArray*> sprayActive;
    static inline tolv::Static<ShortArray*> sprayX;
    static inline tolv::Static<ShortArray*> sprayY;
    static inline tolv::Static<ByteArray*> sprayAge;
    static inline tolv::Static<ByteArray*> sprayLife;
    static inline tolv::Static<ByteArray*> sprayA;
    static inline tolv::Static<ByteArray*> sprayB;
    static inline tolv::Static<IntArray*> spraySpeed;
};

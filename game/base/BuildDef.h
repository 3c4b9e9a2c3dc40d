#pragma once
// BuildDef: the build constants of the fixed point and of the track view, and a five-entry
// history ring that the entity painter writes (nothing reads it). All static.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class BuildDef {
public:
    static constexpr int32_t kClassId = 119;
    static constexpr int32_t kHistorySize = 5;

    // Fractional bits of the game fixed point.
    static tolv::Static<int32_t> fixedShift;
    // Track rows drawn.
    static tolv::Static<int32_t> visibleRows;
    // (200 << fixedShift) / 1000, computed while fixedShift is still 0, so 0: the frame driver
    // never clamps a frame step.
    static tolv::Static<int32_t> frameStepLimit;

    static tolv::Static<int32_t> historyIndex;
    static tolv::Static<IntArray*> historyA;
    static tolv::Static<IntArray*> historyB;
    static tolv::Static<IntArray*> historyC;
    static tolv::Static<IntArray*> historyD;

    // The static initialiser (the first of the start-up order): limit, shift, rows.
    static void staticInit();
    // Index 0 and four new int[5] (the level load).
    static void resetHistory();
    // Drops the four arrays (the race unload).
    static void dropHistory();
    // Writes one entry at historyIndex and moves the index on, modulo 5. Without arrays (before
    // a reset or after a drop) it logs "NullPointer" and records nothing.
    static void pushHistory(int32_t a, int32_t b, int32_t c, int32_t d);
};

#pragma once
// Seam to the game's fixed-point maths and random numbers (Util::randomRange).

#include "game/core/seams/Seam.h"

struct MathSeam {
    struct Hooks {
        std::function<int32_t(int32_t, int32_t)> randomRange;
    };
    static Hooks& hooks();

    // min (the bottom of the range) while unavailable.
    static int32_t randomRange(int32_t min, int32_t max) { return seam::call(hooks().randomRange, "maths", "Util::randomRange", min, min, max); }
};

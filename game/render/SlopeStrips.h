#pragma once
// Ramps (type-10 elements) and raised blocks (type 11) standing on the slope between a visible row
// and the next: the far face, the side walls (the one farther from the player first), the top, and
// the front face.

#include <cstdint>

struct SlopeStrips {
    // texture -1 means a flat top: colour is then the block style whose top and wall colours
    // are used. curved selects the ramp's quarter-line profile.
    static void paintSlopeStrip(int32_t element, int32_t row, int32_t left, int32_t right, int32_t texture, int32_t colour, bool curved);
};

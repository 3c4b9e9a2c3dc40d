#pragma once
// The height profile of a ramp element, for the rail and ramp sweep, the track interaction and the
// renderer.

#include <cstdint>

struct RampProfile {
    // Rise of ramp element e over its segment: four quarter-steps whose slopes follow the
    // element's profile angle from its start to its end degrees. 0 for an element outside the
    // tables.
    static int32_t rampProfileHeight(int32_t e);
};

#pragma once
// Track models: short lists of drawing records (colours, triangles, lines, wall and floor quads) in
// track coordinates, placed at a visible row by an element or an edge zone and projected with the
// row tables.

#include <cstdint>

struct TrackModels {
    // Interprets model `model` at `row`; element gives the lateral offset of an element-placed
    // model; fog 0..256 blends palette colours toward the fog colour.
    static void drawTrackSegment(int32_t model, int32_t row, int32_t element, bool flip, int32_t fog, bool zoneMode);
};

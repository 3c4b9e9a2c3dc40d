#pragma once
// The eight MIDP transforms as walks: where the first source pixel lands in the destination box,
// and which way the destination moves per source pixel and per source row. Clipping on either
// side maps rectangles through the same walk, so all transforms share one rule.

#include <cstdint>

namespace lcdui {

enum Transform : int32_t {
    TRANS_NONE = 0,
    TRANS_MIRROR_ROT180 = 1,
    TRANS_MIRROR = 2,
    TRANS_ROT180 = 3,
    TRANS_MIRROR_ROT270 = 4,
    TRANS_ROT90 = 5,
    TRANS_ROT270 = 6,
    TRANS_MIRROR_ROT90 = 7,
};

// The flags {0, 2, 1, 3, 6, 4, 7, 5} of transforms 0..7: bit 4 exchanges width and height.
int32_t transformFlags(int32_t transform);
inline bool exchangesAxes(int32_t transform) { return (transformFlags(transform) & 4) != 0; }

struct RegionWalk {
    // Destination columns and rows moved per source pixel and per source row (each -1, 0, +1).
    int32_t pixelColumns;
    int32_t pixelRows;
    int32_t rowColumns;
    int32_t rowRows;
    bool exchanged;
};

const RegionWalk& regionWalk(int32_t transform);

// A source rectangle and the top-left corner of the box its transformed picture fills (w x h,
// or h x w when the transform exchanges the axes).
struct RegionPlacement {
    int64_t xs = 0;
    int64_t ys = 0;
    int64_t w = 0;
    int64_t h = 0;
    int64_t x = 0;
    int64_t y = 0;

    int64_t boxWidth(const RegionWalk& walk) const { return walk.exchanged ? h : w; }
    int64_t boxHeight(const RegionWalk& walk) const { return walk.exchanged ? w : h; }
    bool isEmpty() const { return w < 1 || h < 1; }
};

// Keeps the destination pixels inside [left, right) x [top, bottom), removing the matching source
// pixels. Returns false when nothing remains.
bool clipDestination(RegionPlacement& placement, const RegionWalk& walk, int64_t left, int64_t top, int64_t right, int64_t bottom);

// Keeps the source pixels inside [0, width) x [0, height), moving the destination box to match.
bool clipSource(RegionPlacement& placement, const RegionWalk& walk, int64_t width, int64_t height);

}

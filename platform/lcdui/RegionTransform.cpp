/*
 * Turns transform numbers into walks and clips a placement from either side. Each clip first cuts
 * one side's rectangle to its bounds, then carries the kept offsets to the other side through the
 * walk's steps with throughStep. Numbers outside 0..7 fall back to entry 0.
 */
#include "platform/lcdui/RegionTransform.h"

#include <algorithm>
#include <array>

namespace lcdui {

namespace {

constexpr std::array<int32_t, 8> kFlags { 0, 2, 1, 3, 6, 4, 7, 5 };

// The fields are pixelColumns, pixelRows, rowColumns, rowRows and exchanged. TRANS_ROT90 moves
// each source pixel one row down and each source row one column left, so source row 0 fills the
// box's rightmost column.
constexpr std::array<RegionWalk, 8> kWalks { {
    { +1, 0, 0, +1, false }, // TRANS_NONE
    { +1, 0, 0, -1, false }, // TRANS_MIRROR_ROT180
    { -1, 0, 0, +1, false }, // TRANS_MIRROR
    { -1, 0, 0, -1, false }, // TRANS_ROT180
    { 0, +1, +1, 0, true },  // TRANS_MIRROR_ROT270
    { 0, +1, -1, 0, true },  // TRANS_ROT90
    { 0, -1, +1, 0, true },  // TRANS_ROT270
    { 0, -1, -1, 0, true },  // TRANS_MIRROR_ROT90
} };

struct Range {
    int64_t low;
    int64_t high;
};

// Offsets [low, high) of an axis of the given extent seen through a step of +1 (unchanged) or
// -1 (counted from the far end). The map is its own inverse.
Range throughStep(Range r, int64_t extent, int32_t step)
{
    if (step > 0)
        return r;
    return { extent - r.high, extent - r.low };
}

}

int32_t transformFlags(int32_t transform)
{
    return transform >= 0 && transform < 8 ? kFlags[transform] : 0;
}

const RegionWalk& regionWalk(int32_t transform)
{
    return kWalks[transform >= 0 && transform < 8 ? transform : 0];
}

bool clipDestination(RegionPlacement& p, const RegionWalk& walk, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    if (p.isEmpty())
        return false;
    int64_t boxW = p.boxWidth(walk);
    int64_t boxH = p.boxHeight(walk);
    // u and v are the kept destination offsets inside the box. For TRANS_MIRROR with boxW 10 and
    // the left edge 2 past p.x, u is [2, 10), and throughStep gives source columns [0, 8), since
    // mirrored source column 0 lands in column 9.
    Range u { std::max<int64_t>(left - p.x, 0), std::min(right - p.x, boxW) };
    Range v { std::max<int64_t>(top - p.y, 0), std::min(bottom - p.y, boxH) };
    if (u.high <= u.low || v.high <= v.low)
        return false;
    // Destination columns come from source columns, or from source rows when exchanged.
    Range i = walk.exchanged ? throughStep(v, boxH, walk.pixelRows) : throughStep(u, boxW, walk.pixelColumns);
    Range j = walk.exchanged ? throughStep(u, boxW, walk.rowColumns) : throughStep(v, boxH, walk.rowRows);
    p.xs += i.low;
    p.ys += j.low;
    p.w = i.high - i.low;
    p.h = j.high - j.low;
    p.x += u.low;
    p.y += v.low;
    return true;
}

bool clipSource(RegionPlacement& p, const RegionWalk& walk, int64_t width, int64_t height)
{
    if (p.isEmpty())
        return false;
    Range i { std::max<int64_t>(-p.xs, 0), std::min(width - p.xs, p.w) };
    Range j { std::max<int64_t>(-p.ys, 0), std::min(height - p.ys, p.h) };
    if (i.high <= i.low || j.high <= j.low)
        return false;
    // Both mappings use the old w and h as extents, so they must run before p.w and p.h are
    // reassigned; boxW and boxH above are taken early for the same reason.
    Range u = walk.exchanged ? throughStep(j, p.h, walk.rowColumns) : throughStep(i, p.w, walk.pixelColumns);
    Range v = walk.exchanged ? throughStep(i, p.w, walk.pixelRows) : throughStep(j, p.h, walk.rowRows);
    p.xs += i.low;
    p.ys += j.low;
    p.w = i.high - i.low;
    p.h = j.high - j.low;
    p.x += u.low;
    p.y += v.low;
    return true;
}

}

#pragma once
// The projection of the track ahead into the visible-row tables: one row per segment, 14 rows per
// pass from the eye's segment on; per row the camera-space start of the centre line, its direction,
// and the screen position and width of the near edge. Every later race painter reads these tables.

#include <cstdint>

struct SegmentProjection {
    // One pass: rows 0..13 (mainPass) or 15..28, starting at segment with the given heading and
    // camera-space start point.
    static void projectSegments(bool mainPass, int32_t segment, int32_t heading, int32_t x, int32_t z, int32_t y);
    // Projects the near end (x0, z0, y0) of a row's left edge towards its far end and fills the
    // row's screen values; the near end is cut at the near plane.
    static void projectSegmentEdge(int32_t segment, int32_t row, int32_t unused0, int32_t unused1, int32_t lift, int32_t x0, int32_t z0,
                                   int32_t y0, int32_t x1, int32_t z1, int32_t y1);

    // The lift of a segment's first type-12 element (its height's high byte x 4), else 0.
    static int32_t segmentLift(int32_t segment);
    // pitch(s) = segmentSlope[s] - cameraPitch.
    static int32_t segmentPitch(int32_t segment);
};

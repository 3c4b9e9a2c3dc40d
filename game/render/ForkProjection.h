#pragma once
// Forks and joins in the projection. The main pass always shows the left branch; when a fork or a
// join lies in sight a second pass projects the right branch into rows 15..28, started from a
// point found by walking the track (traceTrackPath). At a join the second pass's rows are then
// recomputed backward from the point where the main pass meets the join, so both branches end
// at the same place.
//
// Choices where the geometry is open:
// - Both walks step exactly as the projection does (out of a segment along its own heading and
//   slope, then the next segment's curve turns the heading), and the backward walk is the exact
//   inverse of the forward one (the curve of the segment being left comes off the heading).
//   Walking forward from where a backward walk ended returns the start point, and a traced
//   point is the point the projection reaches at that segment.
// - With the eye on the first segment of a branch, the other branch is started at the fork
//   segment's own start point and takes its branch at the fork, as for a fork ahead.
// - At a join ahead, the second pass starts as many segments before the other branch's last
//   segment as the join's row, counted back along that branch (through the fork when the branch
//   is shorter), not by segment numbers.
// - The join repair walks the other branch's own segments back from its last one, each with its
//   own half-width, slope and lift.

#include "runtime/Statics.h"

#include <cstdint>

struct ForkProjection {
    // ---- Second pass --------------------------------------------------------------------------
    static inline tolv::Static<int8_t> secondPassPending;
    static inline tolv::Static<int8_t> tracedOnLeft;
    // Main-pass row of the last branch segment before a join; -1 when no join is in sight.
    static inline tolv::Static<int32_t> joinRow;
    // Where the second pass starts: the segment, heading and point a track walk reached.
    static inline tolv::Static<int32_t> tracedSegment;
    static inline tolv::Static<int32_t> tracedHeading;
    static inline tolv::Static<int32_t> tracedX;
    static inline tolv::Static<int32_t> tracedZ;
    static inline tolv::Static<int32_t> tracedY;

    // A main pass starts without a second pass; one is set up when it meets a fork or a join.
    static void dropSecondPass() { secondPassPending = 0; }
    // No join in sight (at start-up and before each frame's projection).
    static void forgetJoin() { joinRow = -1; }

    // Walks from segment `from`, whose start lies at (x, z, y) with heading, to segment `to` and
    // leaves the segment, heading and point reached in the traced statics; left chooses the
    // branch at forks and joins. A walk longer than one lap stops (logged).
    static void traceTrackPath(int32_t x, int32_t z, int32_t y, int32_t heading, int32_t from, int32_t to, int32_t cameraPitch, bool left);
    // At the start of a main pass on the first segment of a branch: sets up the second pass, and
    // when the eye is on the right branch exchanges the pass's start for the traced one.
    static void startMainPassOnBranch(int32_t& segment, int32_t& heading, int32_t& x, int32_t& z, int32_t& y);
    // A fork segment in main row: the second pass repeats the main pass from its start.
    static void recordForkAhead(int32_t segment, int32_t heading, int32_t x, int32_t z, int32_t y);
    // The last segment of a branch in main row `row` (row + 1 < 14): traces the other branch back
    // from the join.
    static void recordJoinAhead(int32_t row, int32_t lastSegment, int32_t segment, int32_t heading, int32_t x, int32_t z, int32_t y);
    // After the second pass when joinRow >= 0: recomputes second-pass rows 15 .. joinRow + 15
    // backward from main row joinRow + 1.
    static void repairJoin();
};

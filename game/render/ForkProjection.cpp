#include "game/core/cGame.h"
#include "game/render/ForkProjection.h"

#include "game/data/TrackTables.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/SegmentProjection.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"

using render::jdiv;
using render::jrem;
using render::jshl;

using R = RenderStatics;
using T = TrackTables;
using render::at;
using render::segmentStep;
using render::sinFixed;

namespace {

int32_t slopeStep(int32_t segment, int32_t pitch) { return segmentStep(sinFixed(at(T::segmentSlope.get(), segment) - pitch)); }

// One step back from the start of segment s to the start of the segment before it along the
// chosen branch: the exact inverse of the projection's step out of that segment (its heading
// and its slope).
void stepBack(int32_t& s, int32_t& heading, int32_t& x, int32_t& z, int32_t& y, int32_t pitch, bool left)
{
    const int32_t n = T::trackSegmentCount;
    heading -= at(T::segmentCurve.get(), s);
    const int32_t e = cGame::findForkEntryByBranch(s);
    const int32_t j = e >= 0 ? -1 : cGame::findJoinEntryByTarget(s);
    if (e >= 0)
        s = at(T::trackForks.get(), e + (left ? 0 : 1));
    else if (j >= 0)
        s = at(T::trackJoins.get(), j + (left ? 0 : 1));
    else
        s = s - 1 < 0 ? n - 1 : s - 1;
    x += segmentStep(sinFixed(heading));
    z -= 256;
    y -= slopeStep(s, pitch);
}

void storeTraced(int32_t s, int32_t heading, int32_t x, int32_t z, int32_t y)
{
    R::tracedSegment = s;
    R::tracedHeading = heading;
    R::tracedX = x;
    R::tracedZ = z;
    R::tracedY = y;
}

}

void ForkProjection::traceTrackPath(int32_t x, int32_t z, int32_t y, int32_t heading, int32_t from, int32_t to, int32_t cameraPitch, bool left)
{
    const int32_t n = T::trackSegmentCount;
    int32_t s = from;
    int32_t steps = 0;
    if (to < from) {
        while (s > to) {
            if (++steps > n) {
                tolv::log("Track walk from %d to %d did not arrive", from, to);
                break;
            }
            stepBack(s, heading, x, z, y, cameraPitch, left);
        }
    } else {
        while (s < to) {
            if (++steps > n) {
                tolv::log("Track walk from %d to %d did not arrive", from, to);
                break;
            }
            // The projection's step: out of s along its heading and slope, then into the next
            // segment, whose curve turns the heading.
            x -= segmentStep(sinFixed(heading));
            z += 256;
            y += slopeStep(s, cameraPitch);
            const int32_t e = cGame::findForkEntry(s);
            const int32_t j = e >= 0 ? -1 : cGame::findJoinEntry(s);
            if (e >= 0)
                s = at(T::trackForks.get(), e + (left ? 2 : 3));
            else if (j >= 0)
                s = at(T::trackJoins.get(), j + 2); // both branches lead to the join segment
            else
                s = s + 1 >= n ? 0 : s + 1;
            heading += at(T::segmentCurve.get(), s);
        }
    }
    storeTraced(s, heading, x, z, y);
}

void ForkProjection::startMainPassOnBranch(int32_t& segment, int32_t& heading, int32_t& x, int32_t& z, int32_t& y)
{
    const int32_t e = cGame::findForkEntryByBranch(segment);
    if (e < 0)
        return;
    IntArray* forks = T::trackForks;
    R::secondPassPending = 1;
    R::tracedOnLeft = segment == at(forks, e + 2) ? 1 : 0;
    // Back to the fork segment's start; the pass that starts there takes its own branch at the
    // fork.
    traceTrackPath(x, z, y, heading, segment, at(forks, e), R::cameraPitch, R::tracedOnLeft);
    if (!R::tracedOnLeft) {
        // The eye is on the right branch: the main pass starts at the fork and shows the left
        // branch; the second pass starts at the eye and shows the eye's own branch.
        const int32_t s = R::tracedSegment, h = R::tracedHeading, tx = R::tracedX, tz = R::tracedZ, ty = R::tracedY;
        R::tracedSegment = segment;
        R::tracedHeading = heading;
        R::tracedX = x;
        R::tracedZ = z;
        R::tracedY = y;
        segment = s;
        heading = h;
        x = tx;
        z = tz;
        y = ty;
    }
}

void ForkProjection::recordForkAhead(int32_t segment, int32_t heading, int32_t x, int32_t z, int32_t y)
{
    R::secondPassPending = 1;
    R::tracedSegment = segment;
    R::tracedHeading = heading;
    R::tracedX = x;
    R::tracedZ = z;
    R::tracedY = y;
}

void ForkProjection::recordJoinAhead(int32_t row, int32_t lastSegment, int32_t segment, int32_t heading, int32_t x, int32_t z, int32_t y)
{
    const int32_t j = cGame::findJoinEntry(lastSegment);
    if (j < 0)
        return;
    IntArray* joins = T::trackJoins;
    R::secondPassPending = 1;
    R::tracedOnLeft = lastSegment == at(joins, j) ? 1 : 0;
    R::joinRow = row;
    const int32_t joinSegment = at(joins, j + 2);
    traceTrackPath(x, z, y, heading, segment, joinSegment, R::cameraPitch, R::tracedOnLeft);
    // The second pass starts `row` segments before the other branch's last segment, walking
    // back along that branch (through the fork when it is shorter), so that its row row + 15
    // shows the other branch's last segment.
    int32_t s = R::tracedSegment, h = R::tracedHeading, tx = R::tracedX, tz = R::tracedZ, ty = R::tracedY;
    for (int32_t k = 0; k <= row; ++k)
        stepBack(s, h, tx, tz, ty, R::cameraPitch, !R::tracedOnLeft);
    storeTraced(s, h, tx, tz, ty);
}

void ForkProjection::repairJoin()
{
    const int32_t j = R::joinRow;
    if (j < 0 || j + 1 >= R::kVisibleRows)
        return;
    const int32_t joinPoint = j + 1;
    const int32_t last = j + R::kSecondPassFirstRow;
    R::rowScreenX->set(last + 1, R::rowScreenX->get(joinPoint));
    R::rowScreenY->set(last + 1, R::rowScreenY->get(joinPoint));
    R::rowScreenWidth->set(last + 1, R::rowScreenWidth->get(joinPoint));
    int32_t x = R::rowX->get(joinPoint), z = R::rowZ->get(joinPoint), y = R::rowY->get(joinPoint);
    for (int32_t r = last; r >= R::kSecondPassFirstRow; --r) {
        const int32_t s = R::rowSegment->get(r);
        const int32_t w = at(T::segmentHalfWidth.get(), s);
        const int32_t dx = -sinFixed(R::rowHeading->get(r));
        const int32_t dy = sinFixed(SegmentProjection::segmentPitch(s));
        const int32_t px = x, pz = z, py = y;
        x -= segmentStep(dx);
        z -= 256;
        y -= segmentStep(dy);
        SegmentProjection::projectSegmentEdge(s, r, 0, 0, SegmentProjection::segmentLift(s), x - w, z, y, px - w, pz, py);
        if (tolv::exceptionPending())
            return;
        R::rowX->set(r, x);
        R::rowZ->set(r, z);
        R::rowY->set(r, y);
        R::rowStepX->set(r, dx);
        R::rowStepZ->set(r, 4096);
        R::rowStepY->set(r, dy);
    }
}

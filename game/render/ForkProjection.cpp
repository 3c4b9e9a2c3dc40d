#include "game/race/TrackModel.h"
#include "game/render/LayerEntities.h"
#include "game/render/ForkProjection.h"

#include "game/data/TrackTables.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/render/SegmentProjection.h"
#include "game/race/RaceView.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"

using render::jdiv;
using render::jrem;
using render::jshl;

using render::valueAt;
using render::segmentStep;
using render::sinFixed;

namespace {

int32_t slopeStep(int32_t segment, int32_t pitch) { return segmentStep(sinFixed(valueAt(TrackTables::segmentSlope.get(), segment) - pitch)); }

// One step back from the start of segment s to the start of the segment before it along the
// chosen branch: the exact inverse of the projection's step out of that segment (its heading
// and its slope).
void stepBack(int32_t& s, int32_t& heading, int32_t& x, int32_t& z, int32_t& y, int32_t pitch, bool left)
{
    const int32_t n = TrackTables::trackSegmentCount;
    heading -= valueAt(TrackTables::segmentCurve.get(), s);
    const int32_t e = TrackModel::findForkEntryByBranch(s);
    const int32_t j = e >= 0 ? -1 : TrackModel::findJoinEntryByTarget(s);
    if (e >= 0)
        s = valueAt(TrackTables::trackForks.get(), e + (left ? 0 : 1));
    else if (j >= 0)
        s = valueAt(TrackTables::trackJoins.get(), j + (left ? 0 : 1));
    else
        s = s - 1 < 0 ? n - 1 : s - 1;
    x += segmentStep(sinFixed(heading));
    z -= 256;
    y -= slopeStep(s, pitch);
}

void storeTraced(int32_t s, int32_t heading, int32_t x, int32_t z, int32_t y)
{
    ForkProjection::tracedSegment = s;
    ForkProjection::tracedHeading = heading;
    ForkProjection::tracedX = x;
    ForkProjection::tracedZ = z;
    ForkProjection::tracedY = y;
}

}

void ForkProjection::traceTrackPath(int32_t x, int32_t z, int32_t y, int32_t heading, int32_t from, int32_t to, int32_t cameraPitch, bool left)
{
    const int32_t n = TrackTables::trackSegmentCount;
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
            const int32_t e = TrackModel::findForkEntry(s);
            const int32_t j = e >= 0 ? -1 : TrackModel::findJoinEntry(s);
            if (e >= 0)
                s = valueAt(TrackTables::trackForks.get(), e + (left ? 2 : 3));
            else if (j >= 0)
                s = valueAt(TrackTables::trackJoins.get(), j + (left ? 2 : 3)); // the left branch's way on, or the right's
            else
                s = s + 1 >= n ? 0 : s + 1;
            heading += valueAt(TrackTables::segmentCurve.get(), s);
        }
    }
    storeTraced(s, heading, x, z, y);
}

void ForkProjection::startMainPassOnBranch(int32_t& segment, int32_t& heading, int32_t& x, int32_t& z, int32_t& y)
{
    const int32_t e = TrackModel::findForkEntryByBranch(segment);
    if (e < 0)
        return;
    IntArray* forks = TrackTables::trackForks;
    secondPassPending = 1;
    tracedOnLeft = segment == valueAt(forks, e + 2) ? 1 : 0;
    // Back to the fork segment's start; the pass that starts there takes its own branch at the
    // fork.
    traceTrackPath(x, z, y, heading, segment, valueAt(forks, e), RaceView::cameraPitch, tracedOnLeft);
    if (!tracedOnLeft) {
        // The eye is on the right branch: the main pass starts at the fork and shows the left
        // branch; the second pass starts at the eye and shows the eye's own branch.
        const int32_t s = tracedSegment, h = tracedHeading, tx = tracedX, tz = tracedZ, ty = tracedY;
        storeTraced(segment, heading, x, z, y);
        segment = s;
        heading = h;
        x = tx;
        z = tz;
        y = ty;
    }
}

void ForkProjection::recordForkAhead(int32_t segment, int32_t heading, int32_t x, int32_t z, int32_t y)
{
    secondPassPending = 1;
    storeTraced(segment, heading, x, z, y);
}

void ForkProjection::recordJoinAhead(int32_t row, int32_t lastSegment, int32_t segment, int32_t heading, int32_t x, int32_t z, int32_t y)
{
    const int32_t j = TrackModel::findJoinEntry(lastSegment);
    if (j < 0)
        return;
    IntArray* joins = TrackTables::trackJoins;
    secondPassPending = 1;
    tracedOnLeft = lastSegment == valueAt(joins, j) ? 1 : 0;
    joinRow = row;
    const int32_t joinSegment = valueAt(joins, j + 2);
    traceTrackPath(x, z, y, heading, segment, joinSegment, RaceView::cameraPitch, tracedOnLeft);
    // The second pass starts `row` segments before the other branch's last segment, walking
    // back along that branch (through the fork when it is shorter), so that its row row + 15
    // shows the other branch's last segment.
    int32_t s = tracedSegment, h = tracedHeading, tx = tracedX, tz = tracedZ, ty = tracedY;
    for (int32_t k = 0; k <= row; ++k)
        stepBack(s, h, tx, tz, ty, RaceView::cameraPitch, !tracedOnLeft);
    storeTraced(s, h, tx, tz, ty);
}

void ForkProjection::repairJoin()
{
    const int32_t j = joinRow;
    if (j < 0 || j + 1 >= RenderStatics::kVisibleRows)
        return;
    const int32_t joinPoint = j + 1;
    const int32_t last = j + RenderStatics::kSecondPassFirstRow;
    RenderStatics::rowScreenX->set(last + 1, RenderStatics::rowScreenX->get(joinPoint));
    RenderStatics::rowScreenY->set(last + 1, RenderStatics::rowScreenY->get(joinPoint));
    RenderStatics::rowScreenWidth->set(last + 1, RenderStatics::rowScreenWidth->get(joinPoint));
    int32_t x = RaceView::rowX->get(joinPoint), z = RaceView::rowZ->get(joinPoint), y = RaceView::rowY->get(joinPoint);
    for (int32_t r = last; r >= RenderStatics::kSecondPassFirstRow; --r) {
        const int32_t s = RenderStatics::rowSegment->get(r);
        const int32_t w = valueAt(TrackTables::segmentHalfWidth.get(), s);
        const int32_t dx = -sinFixed(RenderStatics::rowHeading->get(r));
        const int32_t dy = sinFixed(SegmentProjection::segmentPitch(s));
        const int32_t px = x, pz = z, py = y;
        x -= segmentStep(dx);
        z -= 256;
        y -= segmentStep(dy);
        SegmentProjection::projectSegmentEdge(s, r, 0, 0, SegmentProjection::segmentLift(s), x - w, z, y, px - w, pz, py);
        if (tolv::exceptionPending())
            return;
        RaceView::rowX->set(r, x);
        RaceView::rowZ->set(r, z);
        RaceView::rowY->set(r, y);
        RaceView::rowStepX->set(r, dx);
        RaceView::rowStepZ->set(r, 4096);
        RaceView::rowStepY->set(r, dy);
    }
}

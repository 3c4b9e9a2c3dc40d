/*
 * Projects the track ahead of the eye into the visible-row tables for one pass. Starting from a
 * segment, heading and camera-space position, projectSegments steps segment by segment. It
 * corrects the eye height to the player, fills side profiles and draw-list counts, stores each
 * row's start and step in RaceView, and projects each row's near edge through projectSegmentEdge,
 * then the pass's far end. At forks the main pass takes the left branch and the second pass,
 * written to rows 15 and up, the right. Fork and join positions are handed to ForkProjection so a
 * second pass can repeat the start.
 */
#include "game/race/TrackModel.h"
#include "game/race/cEntity.h"
#include "game/render/SegmentProjection.h"

#include "game/data/TrackTables.h"
#include "game/render/ForkProjection.h"
#include "game/render/RaceCamera.h"
#include "game/render/LayerEntities.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/base/GameState.h"
#include "game/race/RaceView.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"

#include <algorithm>

using render::jdiv;
using render::jrem;
using render::jshl;

using render::valueAt;
using render::segmentStep;
using render::sinFixed;

namespace {

// Side profile of a segment's surface: element side (0 left, 1 right) of TrackTables::surfaceOffsets.
int32_t sideProfile(int32_t segment, int32_t side)
{
    // With no profile table, or a surface index past its end, the profile is 0 (flat side).
    ObjectArray* profiles = TrackTables::surfaceOffsets;
    if (!profiles)
        return 0;
    const int32_t surface = valueAt(TrackTables::segmentFlags.get(), segment) & 0xFF;
    if (surface >= profiles->count())
        return 0;
    return valueAt(static_cast<IntArray*>(profiles->get(surface)), side);
}

int32_t wrap(int32_t s)
{
    const int32_t n = TrackTables::trackSegmentCount;
    // Only one step past the end wraps; the callers never step further.
    return s >= n ? 0 : s;
}

// The successor of s in a pass: at a fork the left branch in the main pass and the right one in
// the second; at the last segment of a branch the join segment.
int32_t successor(int32_t s, bool mainPass)
{
    const int32_t e = TrackModel::findForkEntry(s);
    // Fork entries keep the left branch at offset 2 and the right at offset 3. Join entries keep
    // the segment that follows at offset 2.
    if (e >= 0)
        return wrap(valueAt(TrackTables::trackForks.get(), e + (mainPass ? 2 : 3)));
    const int32_t j = TrackModel::findJoinEntry(s);
    if (j >= 0)
        return wrap(valueAt(TrackTables::trackJoins.get(), j + 2));
    return wrap(s + 1);
}

// The height of the track between the eye and the player at (segment, subPosition) on fork
// branch `branch`, so that the eye height stays relative to the player; the walk takes at least
// `atLeast` steps (RaceCamera::stepsRoundTheLoopToPlayer).
int32_t heightToPlayer(int32_t startSegment, int32_t segment, int32_t subPosition, int32_t branch, int32_t atLeast)
{
    const int32_t n = TrackTables::trackSegmentCount;
    int32_t resetSegment = -1;
    // While a second pass is pending over a branch, the walk zeroes the height on reaching
    // whichever of the traced and camera segments it did not start from. This measures height from
    // the branch point.
    if (ForkProjection::secondPassPending && ForkProjection::tracedSegment != RaceView::cameraSegment)
        resetSegment = startSegment == RaceView::cameraSegment ? int32_t(ForkProjection::tracedSegment) : int32_t(RaceView::cameraSegment);
    int32_t h = 0;
    int32_t s = RaceView::cameraSegment;
    int32_t pitchSegment = startSegment;
    int32_t steps = 0;
    // Runs until the rider's segment is reached and at least atLeast steps are done, so a rider a
    // full lap away is not taken as already reached.
    while (s != segment || steps < atLeast) {
        // The step bound stops a walk that never reaches the rider; the height then counts as 0.
        if (++steps > std::max(n, atLeast)) {
            tolv::log("Height walk did not reach the rider's segment");
            h = 0;
            break;
        }
        // The first step uses startSegment's pitch. Later steps use the pitch of the segment just
        // entered, relative to the camera pitch.
        h += segmentStep(sinFixed(SegmentProjection::segmentPitch(pitchSegment)));
        s = RaceCamera::nextSegmentForRider(s, branch);
        pitchSegment = s;
        if (s == resetSegment)
            h = 0;
    }
    // The partial segment is rounded to nearest: sinFixed 2048 and subPosition 128 give (262144 +
    // 2048) >> 12 = 64.
    h += (sinFixed(SegmentProjection::segmentPitch(segment)) * subPosition + 2048) >> 12;
    return h;
}

}

// Pitches are relative to the camera's, so a slope equal to cameraPitch projects flat.
int32_t SegmentProjection::segmentPitch(int32_t segment) { return valueAt(TrackTables::segmentSlope.get(), segment) - RaceView::cameraPitch; }

int32_t SegmentProjection::segmentLift(int32_t segment)
{
    const int32_t n = TrackTables::trackSegmentCount;
    ShortArray* starts = TrackTables::segmentFirstElement;
    if (segment < 0 || segment >= n || !starts)
        return 0;
    const int32_t end = valueAt(starts, segment + 1);
    for (int32_t e = valueAt(starts, segment); e < end; ++e) {
        // Only the first type-12 element of the segment counts.
        if (((valueAt(TrackTables::elementType.get(), e) & 0xFFFF) >> 12) == 12)
            return ((valueAt(TrackTables::elementValue.get(), e) & 0xFFFF) >> 6) & 0x3FC;
    }
    return 0;
}

void SegmentProjection::projectSegments(bool mainPass, int32_t segment, int32_t heading, int32_t x, int32_t z, int32_t y)
{
    const int32_t n = TrackTables::trackSegmentCount;
    // Missing tables leave the rows from the last frame untouched.
    if (n < 1 || !TrackTables::segmentCurve || !TrackTables::segmentHalfWidth || !RenderStatics::rowSegment)
        return;
    const int32_t first = mainPass ? 0 : RenderStatics::kSecondPassFirstRow;
    if (mainPass) {
        // A main pass forgets the previous frame's second pass; starting on a fork branch sets up
        // ForkProjection for it.
        ForkProjection::dropSecondPass();
        if (TrackModel::findForkEntryByBranch(segment) >= 0)
            ForkProjection::startMainPassOnBranch(segment, heading, x, z, y);
    }
    // The pass's start as given (before the height correction): the start a second pass repeats.
    const int32_t argSegment = segment, argHeading = heading, argX = x, argZ = z, argY = y;

    // Without a player the eye stands as over a player at the start of segment 0.
    cEntity* p = render::playerEntity();
    const int32_t h = p ? heightToPlayer(segment, p->segment, p->subPosition, p->forkBranch(p->segment), RaceCamera::stepsRoundTheLoopToPlayer())
                        : heightToPlayer(segment, 0, 0, 0, 0);
    // Over a gap fall the lift term cancels cameraLift, so only the walked height is subtracted.
    // Otherwise the player's surface height raises the eye.
    const int32_t v = !p ? 0 : p->gapFall ? -RaceView::cameraLift : p->surfaceHeight;
    y -= h + v + RaceView::cameraLift;

    // Side drops at the start segment: the climb since the eye entered the drop stretch.
    for (int32_t side = 0; side < 2; ++side) {
        tolv::Static<int32_t>& climb = side == 0 ? RenderStatics::leftSideClimb : RenderStatics::rightSideClimb;
        // Climb grows only when the eye enters a new segment during a race, by the full slope of
        // the segment just left. It is cleared as soon as the start segment's side stops dropping.
        if (sideProfile(segment, side) < 0) {
            if (segment != RaceView::previousCameraSegment && GameState::gameState >= GameState::kStateRace) {
                const int32_t before = segment - 1 < 0 ? n - 1 : segment - 1;
                climb += segmentStep(sinFixed(valueAt(TrackTables::segmentSlope.get(), before)));
            }
        } else {
            climb = 0;
        }
    }

    bool dropBaseSet[2] = { false, false };
    int32_t dropBase[2] = { 0, 0 };
    int32_t s = segment;
    int32_t a = heading;
    int32_t x1 = x, z1 = z, y1 = y;
    for (int32_t r = first; r < first + RenderStatics::kVisibleRows; ++r) {
        const int32_t w = valueAt(TrackTables::segmentHalfWidth.get(), s);
        const int32_t lift = segmentLift(s);
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t profile = sideProfile(s, side);
            int32_t value = profile;
            if (profile < 0) {
                // The first dropping row of this pass fixes the base height. Later dropping rows
                // hang from it, not from their own height.
                if (!dropBaseSet[side]) {
                    dropBaseSet[side] = true;
                    dropBase[side] = y;
                }
                int32_t climb = side == 0 ? RenderStatics::leftSideClimb : RenderStatics::rightSideClimb;
                if (climb < 0)
                    climb = 0;
                // Example: base 500, climb 20 and profile -3 give 500 - 20 - 30 = 450. A negative
                // climb is treated as 0.
                value = dropBase[side] - climb + 10 * profile;
            } else if (profile > 0) {
                // Raised sides scale the profile by 25; flat sides stay 0.
                value = 25 * profile;
            }
            (side == 0 ? RenderStatics::rowLeftSide : RenderStatics::rowRightSide)->set(r, value);
        }
        // Clears the row's draw list count for the entity layer to refill this frame.
        RenderStatics::rowEntityCount->set(r, 0);
        RenderStatics::rowHeading->set(r, a);

        // The row advances a fixed 256 in depth; x follows the heading and y the relative pitch,
        // each scaled to one segment by segmentStep.
        const int32_t dx = -sinFixed(a), dz = 4096, dy = sinFixed(segmentPitch(s));
        RenderStatics::rowSegment->set(r, s);
        RaceView::rowX->set(r, x);
        RaceView::rowZ->set(r, z);
        RaceView::rowY->set(r, y);
        RaceView::rowStepX->set(r, dx);
        RaceView::rowStepZ->set(r, dz);
        RaceView::rowStepY->set(r, dy);
        x1 = x + segmentStep(dx);
        z1 = z + 256;
        y1 = y + segmentStep(dy);
        // The near edge passed is the track's left edge, x - w; row width is rebuilt from w
        // inside.
        projectSegmentEdge(s, r, 0, 0, lift, x - w, z, y, x1 - w, z1, y1);
        if (tolv::exceptionPending())
            return;

        int32_t next;
        if (TrackModel::findForkEntry(s) >= 0) {
            // The arguments of this pass are recorded, not the current row, so the second pass
            // restarts from the same eye position.
            if (mainPass)
                ForkProjection::recordForkAhead(argSegment, argHeading, argX, argZ, argY);
            next = successor(s, mainPass);
        } else if (TrackModel::findJoinEntry(s) >= 0) {
            // A join on the pass's last row is not recorded.
            if (mainPass && r + 1 < RenderStatics::kVisibleRows)
                ForkProjection::recordJoinAhead(r, s, argSegment, argHeading, argX, argZ, argY);
            next = successor(s, mainPass);
        } else {
            next = wrap(s + 1);
        }
        s = next;
        // The curve of the segment being entered turns the heading before it is projected.
        a += valueAt(TrackTables::segmentCurve.get(), s);
        x = x1;
        z = z1;
        y = y1;
    }

    // The far end of the pass's last segment.
    const int32_t r = first + RenderStatics::kVisibleRows;
    const int32_t lastSegment = RenderStatics::rowSegment->get(r - 1);
    RenderStatics::rowScreenWidth->set(r, 0);
    RenderStatics::rowScale->set(r, 0);
    // z1 > 39 is the same near-plane test, z1 >= 40; a far end behind it keeps width and scale 0.
    if (z1 > 39) {
        const int32_t f = RaceView::focalLength;
        const int32_t scale = jdiv(jshl(f, 12), z1);
        RaceView::rowX->set(r, x1);
        RaceView::rowZ->set(r, z1);
        RaceView::rowY->set(r, y1);
        // The left edge uses the last segment's half width while the width uses the next
        // segment's, so the far end matches the next row's track.
        int32_t sx = RenderStatics::kCentreX + ((scale * (x1 - valueAt(TrackTables::segmentHalfWidth.get(), lastSegment))) >> 12);
        const int32_t wNext = valueAt(TrackTables::segmentHalfWidth.get(), s);
        int32_t width = (scale * wNext * 2) >> 12;
        // Widened when narrow; not limited above (the texture lines take the widest class).
        if (width < RenderStatics::kMinRowWidth) {
            // Narrow widths grow to 4 about their centre: width 2 moves sx left by 1.
            sx += (width - RenderStatics::kMinRowWidth) >> 1;
            width = RenderStatics::kMinRowWidth;
        }
        RenderStatics::rowScreenX->set(r, sx);
        RenderStatics::rowScreenWidth->set(r, width);
        // Screen rows are rounded to even: 201 becomes 202 and 200 stays 200.
        RenderStatics::rowScreenY->set(r, (RaceView::horizonY - ((scale * y1) >> 12) + 1) & ~1);
        RenderStatics::rowScale->set(r, scale);
        // The last row's drop as seen at the far end's depth.
        RenderStatics::rowDropScreenNext->set(r - 1, (RaceView::rowDrop->get(r - 1) * scale) >> 12);
        RenderStatics::rowQuarterScale->set(4 * r, scale);
    }
}

void SegmentProjection::projectSegmentEdge(int32_t segment, int32_t row, int32_t, int32_t, int32_t lift, int32_t x0, int32_t z0, int32_t y0,
                                           int32_t x1, int32_t z1, int32_t y1)
{
    const int32_t w = valueAt(TrackTables::segmentHalfWidth.get(), segment);
    // Row 0 and row 15 each start a pass, so they begin the running drop at 0.
    const bool firstRow = row == 0 || row == RenderStatics::kSecondPassFirstRow;
    RenderStatics::rowScreenWidth->set(row, 0);
    RenderStatics::rowScale->set(row, 0);
    if (z1 < RenderStatics::kNearPlane) {
        // Not visible. The running drop still carries on, so a later row never adds to a stale
        // value left by an earlier frame.
        RaceView::rowDrop->set(row, firstRow ? 0 : RaceView::rowDrop->get(row - 1) + TrackModel::findSegmentTag(segment));
        RenderStatics::rowDropScreen->set(row, 0);
        return;
    }
    const int32_t z0Unclipped = z0;
    if (z0 < RenderStatics::kNearPlane) {
        // The near end is moved along the segment to z = 40. Example: 0..256 deep with x 0..100
        // gives x0 = 100 * 40 / 256 = 15.
        x0 += jdiv((x1 - x0) * (RenderStatics::kNearPlane - z0), z1 - z0);
        y0 += jdiv((y1 - y0) * (RenderStatics::kNearPlane - z0), z1 - z0);
        z0 = RenderStatics::kNearPlane;
    }
    const int32_t f = RaceView::focalLength;
    // Scale is focal length in 12-bit fixed point over depth; screen offsets are value * scale >>
    // 12.
    const int32_t scale = jdiv(jshl(f, 12), z0);
    int32_t width = (scale * 2 * w) >> 12;
    int32_t sx = ((scale * x0) >> 12) + RenderStatics::kCentreX;
    if (width < RenderStatics::kMinRowWidth) {
        sx += (width - RenderStatics::kMinRowWidth) >> 1;
        width = RenderStatics::kMinRowWidth;
    } else if (width > RenderStatics::kMaxRowWidth) {
        // Keeps the point of the track under the eye in place.
        sx += jdiv((RaceCamera::cameraX + w) * (width - RenderStatics::kMaxRowWidth), 2 * w);
        width = RenderStatics::kMaxRowWidth;
    }
    RenderStatics::rowScreenX->set(row, sx);
    RenderStatics::rowScreenY->set(row, (RaceView::horizonY - (((y0 + lift) * scale) >> 12) + 1) & ~1);
    RenderStatics::rowScreenWidth->set(row, width);
    if (firstRow) {
        RaceView::rowDrop->set(row, 0);
        RenderStatics::rowDropScreen->set(row, 0);
    } else {
        // The previous row's drop seen at this row's start depth, where that row's far end meets
        // this one.
        RenderStatics::rowDropScreenNext->set(row - 1, (RaceView::rowDrop->get(row - 1) * scale) >> 12);
        RaceView::rowDrop->set(row, RaceView::rowDrop->get(row - 1) + TrackModel::findSegmentTag(segment));
        RenderStatics::rowDropScreen->set(row, (RaceView::rowDrop->get(row) * scale) >> 12);
    }
    RenderStatics::rowScale->set(row, scale);
    RenderStatics::rowQuarterScale->set(4 * row, scale);
    // The three further quarter scales use the unclipped near depth plus 64, 128 and 192, each
    // clamped to the near plane.
    for (int32_t k = 1; k <= 3; ++k)
        RenderStatics::rowQuarterScale->set(4 * row + k, jdiv(jshl(f, 12), std::max(z0Unclipped + 64 * k, RenderStatics::kNearPlane)));
}

/*
 * Places the race eye once a frame. It starts from the player's position, steps back over whole
 * 256-unit segments to make room for the offset, any pull-back and the speed pull-back, turns the
 * heading by the curve, delayed bank and curve lean, then walks forward through forks and joins to
 * turn the lateral offset between eye and rider into cameraX. eyeStepsBack, written before that
 * walk, tells the walk how far round a short loop it must go. The other methods convert clip and
 * translation rectangles from screen coordinates by the stored camera offset, blend and brighten
 * colours, and draw cached rider frames.
 */
#include "game/race/TrackModel.h"
#include "game/race/cEntity.h"
#include "game/render/RaceCamera.h"

#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RidingModes.h"
#include "game/render/LayerEntities.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/RenderStatics.h"
#include "game/base/GameState.h"
#include "game/race/RaceView.h"
#include "platform/lcdui/Graphics.h"
#include "runtime/Log.h"

#include <algorithm>

using render::jdiv;
using render::jrem;
using render::jshl;

using render::valueAt;
using render::sinFixed;

namespace {

// Handles an overshoot of one step only: with 40 segments, 40 becomes 0 and -1 becomes 39. A track
// with no segments yields 0.
int32_t wrapSegment(int32_t s)
{
    const int32_t n = TrackTables::trackSegmentCount;
    if (n < 1)
        return 0;
    if (s >= n)
        return 0;
    if (s < 0)
        return s + n;
    return s;
}

}

int32_t RaceCamera::nextSegmentForRider(int32_t s, int32_t forkBranch)
{
    const int32_t e = TrackModel::findForkEntry(s);
    // Fork rows hold the branches' next segments at offsets 2 and 3; branch 1 takes offset 3.
    if (e >= 0)
        return wrapSegment(valueAt(TrackTables::trackForks.get(), e + (forkBranch == 1 ? 3 : 2)));
    const int32_t j = TrackModel::findJoinEntry(s);
    // A join row names the segment that follows the join at offset 2.
    if (j >= 0)
        return wrapSegment(valueAt(TrackTables::trackJoins.get(), j + 2));
    return wrapSegment(s + 1);
}

int32_t RaceCamera::stepsRoundTheLoopToPlayer()
{
    const int32_t n = TrackTables::trackSegmentCount;
    // When the eye stepped back a full lap or more, the walk must pass the player's segment that
    // many steps in; otherwise it can stop on first reaching it.
    return n > 0 && eyeStepsBack >= n ? eyeStepsBack.get() : 0;
}

int32_t RaceCamera::previousSegmentForEye(int32_t s)
{
    // If s is where a fork branch begins, the segment before it is the fork's own segment, stored
    // at the row's start.
    const int32_t e = TrackModel::findForkEntryByBranch(s);
    if (e >= 0)
        return wrapSegment(valueAt(TrackTables::trackForks.get(), e));
    return wrapSegment(s - 1);
}

void RaceCamera::updateCamera()
{
    const int32_t state = GameState::gameState;
    if (state >= GameState::kStatePauseMenu && state <= GameState::kStateSelection)
        return;
    cEntity* p = render::playerEntity();
    if (!p)
        return;
    const int32_t n = TrackTables::trackSegmentCount;
    if (n < 1)
        return;
    IntArray* curve = TrackTables::segmentCurve;

    int32_t segment = p->segment;
    // The eye starts scaleNumerator sub-units behind the rider.
    int32_t subPosition = p->subPosition - Game::scaleNumerator;
    if (p->segment != p->prevSegment)
        RaceView::aimCurveLean(3 * valueAt(curve, jrem(segment + RenderStatics::curveLookAhead, n)));
    int32_t stepsBack = 0;
    // Can step back several segments. Example: subPosition 40 with an offset of 300 gives -260,
    // then -4, then 252, two segments back.
    while (subPosition < 0) {
        subPosition += 256;
        segment = previousSegmentForEye(segment);
        ++stepsBack;
    }

    // A temporary pull-back along the track, which grows while its speed is positive.
    if (RaceView::pullBackActive) {
        subPosition -= RaceView::pullBackDistance;
        const int32_t oldSpeed = pullBackSpeed;
        const int32_t ticks = GameState::frameTick;
        // The speed grows by accel x ticks. The distance grows by the speed from before this
        // frame's increase, so each frame's growth lags one step behind.
        pullBackSpeed += ((jshl(RenderStatics::pullBackAccel, 12) * ticks) >> 12) >> 12;
        RaceView::growPullBack(((jshl(oldSpeed, 12) * ticks) >> 12) >> 12);
        if (subPosition < 0) {
            subPosition += 256;
            // A single plain step back with wrap; unlike the loop above it does not follow fork
            // branches.
            segment = segment - 1 < 0 ? n - 1 : segment - 1;
            ++stepsBack;
        }
    } else {
        pullBackSpeed = RenderStatics::pullBackStartSpeed;
    }
    if (RenderStatics::speedPullBack) {
        subPosition -= RidingModes::modeSpeedRatio(p->speed);
        if (subPosition < 0) {
            subPosition += 256;
            segment = segment - 1 < 0 ? n - 1 : segment - 1;
            ++stepsBack;
        }
    }
    // Stored before the walk, which reads it through stepsRoundTheLoopToPlayer.
    eyeStepsBack = stepsBack;

    cameraX = p->lateral - Entity::bankDegrees;
    // The heading turns by the share of this segment's curve already covered: curve x subPosition
    // / 256.
    int32_t heading = -((valueAt(curve, segment) * subPosition) >> 8);

    // The view follows the rider's bank angle through a delay line.
    if (IntArray* history = RenderStatics::steerHistory) {
        const int32_t delay = RenderStatics::steerDelay;
        // The history is a delay line of delay + 1 entries: shift everything one place toward 0,
        // push the current bank at the end and apply the oldest, so the view follows the bank
        // delay frames late.
        for (int32_t i = 0; i < delay; ++i)
            history->set(i, history->get(i + 1));
        history->set(delay, Entity::bankAngleUnits);
        heading += history->get(0);
    }

    // Lean into the curve ahead.
    int32_t k = GameState::frameTick * 3 / 2;
    // The lean ease takes a 4096-based amount, so it is kept within one full unit.
    k = render::clampInt(k, 0, 4096);
    heading -= RaceView::easeCurveLean(k);
    RaceView::placeEye(segment, subPosition, heading);

    // Lateral drift between the eye and the rider: walk the segments in between. A walk that
    // does not reach the rider's segment within one lap (inconsistent fork or join tables)
    // stops there.
    int32_t h = heading;
    int32_t s = segment;
    int32_t steps = 0;
    const int32_t branch = p->forkBranch(p->segment);
    const int32_t round = stepsRoundTheLoopToPlayer();
    // Each step adds the drift across one whole segment, 256 x -sin(heading), rounded from 12-bit
    // fixed point, then moves on along the rider's branch and turns by that segment's curve.
    while (s != p->segment || steps < round) {
        // A limit of a lap, or of the steps needed round the loop, whichever is more.
        if (++steps > std::max(n, round)) {
            tolv::log("Camera walk did not reach the rider's segment");
            break;
        }
        cameraX += (jshl(-sinFixed(h), 8) + 2048) >> 12;
        s = nextSegmentForRider(s, branch);
        h += valueAt(curve, s);
    }
    // The final partial segment up to the rider's own sub-position, computed in 64 bits so that
    // the product cannot overflow.
    cameraX += static_cast<int32_t>((-static_cast<int64_t>(sinFixed(h)) * p->subPosition + 2048) >> 12);
    cameraX += RaceView::cameraLateralShift;

    // A drop tag on the eye's new segment lowers everything after it.
    if (RaceView::cameraSegment != RaceView::previousCameraSegment) {
        // Only a negative tag counts as a drop; it lowers the rider and keeps the eye above the
        // drop.
        const int32_t tag = TrackModel::findSegmentTag(RaceView::cameraSegment);
        if (tag < 0) {
            p->dropUnderEye(tag);
            RaceView::keepEyeOverDrop(tag);
        }
    }
}

void RaceCamera::setCameraTranslation(int32_t x, int32_t y)
{
    // The target translation minus the translation stored last time, and noteTranslation then
    // records the new one.
    RenderDraw::translate(render::graphics(), x - RenderStatics::cameraOffsetX, y - RenderStatics::cameraOffsetY);
    RenderStatics::noteTranslation(x, y);
}

void RaceCamera::setClipInCamera(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Subtracting the stored offset makes a rectangle given in screen coordinates land at the same
    // pixels however the buffer is translated.
    RenderDraw::setClip(render::graphics(), x - RenderStatics::cameraOffsetX, y - RenderStatics::cameraOffsetY, w, h);
}

void RaceCamera::clipRectUnshaken(int32_t x, int32_t y, int32_t w, int32_t h)
{
    RenderDraw::clipRect(render::graphics(), x - RenderStatics::cameraOffsetX, y - RenderStatics::cameraOffsetY, w, h);
}

int32_t RaceCamera::mixColour(int32_t rgb0, int32_t rgb1, int32_t a)
{
    // a is rgb0's weight in 256ths; the limits skip the blend.
    if (a < 1)
        return rgb1;
    if (a >= 256)
        return rgb0;
    int32_t out = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t c0 = (rgb0 >> shift) & 0xFF;
        const int32_t c1 = (rgb1 >> shift) & 0xFF;
        // Example: a = 64, c0 = 255, c1 = 0 gives (255 x 64) >> 8 = 63.
        out |= (((c1 * (256 - a) + c0 * a) >> 8) & 0xFF) << shift;
    }
    return static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(out));
}

int32_t RaceCamera::brightenColour(int32_t rgb, int32_t d)
{
    // A negative d darkens. Example: channel 0x10 with d = -0x20 clamps to 0.
    const int32_t r = render::clampInt(((rgb >> 16) & 0xFF) + d, 0, 255);
    const int32_t g = render::clampInt(((rgb >> 8) & 0xFF) + d, 0, 255);
    const int32_t b = render::clampInt((rgb & 0xFF) + d, 0, 255);
    return static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(r << 16 | g << 8 | b));
}

void RaceCamera::paintCachedFrameAt(int32_t slot, int32_t scale, int32_t x, int32_t y, int32_t flags)
{
    RenderDraw::drawScaledFrame(render::graphics(), slot, scale, scale, x, y, flags);
}

void RaceCamera::drawGridFrame(int32_t rider, int32_t column, int32_t scale, int32_t x, int32_t y, int32_t flags)
{
    // The look is the rider number modulo 3 taken non-negative, so a negative number still
    // names one of the three looks.
    int32_t look = jrem(rider, 3);
    // jrem keeps the dividend's sign: rider -4 gives -1, corrected to look 2.
    if (look < 0)
        look += 3;
    RenderDraw::drawScaledFrame(render::graphics(), look * 3 + column, scale, scale, x, y, flags);
}

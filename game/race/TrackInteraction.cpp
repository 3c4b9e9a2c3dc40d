// The per-step test that keeps a rider on the slope: the rider against the track elements of
// the segments it crossed in the step (placements, pickups, ramps, rails and track models) and
// the player against the borders. Riders never collide with one another.

#include "game/base/SoundSettings.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RampProfile.h"
#include "game/race/TrackModel.h"
#include "game/race/cEntity.h"
#include "game/race/RaceView.h"
#include "game/base/GameTables.h"
#include "game/base/TableBuilders.h"
#include "runtime/JavaMath.h"

namespace {

// Riders whose visibleRow lies outside 0..13 are not tested at all, so only riders inside the 14
// projected rows touch track elements or borders.
constexpr int32_t kVisibleRows = 14;

}

// Halves the speed with Java-style integer division, then shifts the rider 40 lateral units for
// mode 1 (ramps and rails) or 100 otherwise (the border). Side 1 pushes toward positive lateral
// with knockDir +1, and any other side pushes negative. For example, lateral 500, side 2, mode 0
// gives 400. turnReturnRate is zeroed along with the knock.
void cEntity::knockSideways(int32_t side, int32_t mode)
{
    speed = tolv::jdiv(speed, 2);
    int32_t shift = mode == 1 ? 40 : 100;
    lateral += side == 1 ? shift : -shift;
    knocked = true;
    knockDir = side == 1 ? 1 : -1;
    knockMode = mode;
    turnReturnRate = 0;
}

// Clamped at zero, so a loss larger than the balance empties it; trackInteract passes the whole
// balance to empty it before a fall.
void cEntity::loseBalance(int32_t points)
{
    balance -= points;
    if (balance < 0)
        balance = 0;
}

// True when a ramp element in one of the next `rows` segments, starting at the rider's own,
// overlaps the rider's span widened to the half-width parameter plus 42. The scan stops at the
// loop's end instead of wrapping. Example: lateral 0 and half-width 30 give reach 72, and a ramp
// spanning 50..200 matches because -72 < 200 and 72 >= 50.
bool cEntity::spanAhead(int32_t rows)
{
    if (onSurface || rows < 1)
        return false;
    int32_t reach = param(kParamHalfWidth) + 42;
    for (int32_t k = 0; k < rows && segment + k < TrackTables::trackSegmentCount; ++k) {
        int32_t s = segment + k;
        for (int32_t e = TrackModel::firstElementOf(s); e < TrackModel::endElementOf(s); ++e) {
            if ((game_tables::valueAt(TrackTables::elementType, e) & 0xF000) != TrackModel::kElementRamp)
                continue;
            if (lateral - reach < game_tables::valueAt(TrackTables::elementRight, e) && lateral + reach >= game_tables::valueAt(TrackTables::elementLeft, e))
                return true;
        }
    }
    return false;
}

namespace {

// Scans RaceStatics::trackObjects in order and returns the first cEntity that is not active, or
// null when the list is missing or holds none.
cEntity* firstInactiveTrackObject()
{
    ObjectArray* objects = RaceStatics::trackObjects;
    for (int32_t i = 0; objects && i < objects->count(); ++i) {
        Object* o = objects->get(i);
        if (o && o->classId == cEntity::kClassId && !static_cast<cEntity*>(o)->active)
            return static_cast<cEntity*>(o);
    }
    return nullptr;
}

// A placed object of kind placementKind[id]: a hit effect, or the kind's effect on the rider.
bool hitPlacedObject(cEntity* r, int32_t s, int32_t id, int32_t extent, int32_t left, int32_t right)
{
    int32_t n = TrackTables::trackSegmentCount;
    // Tracks without placement tables have no placed objects.
    if (!TrackTables::placementX || !TrackTables::placementKind || !TrackTables::objectKindWidth)
        return false;
    int32_t x = game_tables::valueAt(TrackTables::placementX, id);
    int32_t objectKind = game_tables::valueAt(TrackTables::placementKind, id);
    int32_t w = game_tables::valueAt(TrackTables::objectKindWidth, objectKind);
    // A kind of width 0 ends the rider's element test for this step without any effect.
    if (w == 0)
        return true;
    int32_t half = w / 2;
    // A gap under 1 unit on either side means no overlap. Example: x 300 and width 100 span
    // 250..350, and a rider with left 340 leaves 350 - 340 = 10, so it overlaps.
    if (x + half - left < 1 || right - (x - half) < 1)
        return false;
    IntArray* hitEffects = TrackTables::objectKindHitEffect;
    // A kind whose effect pair (at objectKind * 2) has a positive sprite only shows that effect
    // and shakes the screen; it leaves the rider untouched and lets the test go on.
    if (hitEffects && game_tables::valueAt(hitEffects, objectKind * 2) > 0) {
        cEntity::hitEffectSprite = game_tables::valueAt(hitEffects, objectKind * 2);
        cEntity::hitEffectAnim = game_tables::valueAt(hitEffects, objectKind * 2 + 1);
        cEntity::hitEffectTime = Entity::time400ms;
        cEntity::hitEffectOffsetX = tolv::jdiv((x - r->lateral) * RaceView::focalLength, Game::scaleNumerator);
        SoundSettings::startScreenShake(Game::fallShakeTime, 0, 1, 2);
        return false;
    }
    switch (game_tables::valueAt(TrackTables::objectKindEffect, objectKind)) {
    case 0:
        // An overlap under 100 at one edge is a graze: the rider is set just outside that edge.
        // Example: object edge 350 and rider left 320 give 30, so lateral becomes 350 + extent and
        // the rider bumps left.
        if (x + half - left < 100) {
            r->lateral = x + half + extent;
            r->setState(cEntity::kRiderBumpLeft, -1);
        } else if (right - (x - half) < 100) {
            r->lateral = x - half - extent;
            r->setState(cEntity::kRiderBumpRight, -1);
        } else {
            // A deep hit puts the rider back to the start of the r->segment it hit. The r->segment
            // lies at or behind the rider, also when the step wrapped past the loop's end.
            int32_t back = s - r->segment;
            // Example: n 200, the rider now on segment 2 after wrapping, and s 198. back is 196 -
            // 200 = -4, and advance(-4 * 256 - subPosition) leaves the rider at sub-position 0 of
            // segment 198.
            if (back > 0)
                back -= n;
            r->advance((back << 8) - r->subPosition);
            r->setState(cEntity::kRiderFall, -1);
            return true;
        }
        // The next step's sweep starts from the corrected position.
        r->prevLateral = r->lateral;
        return false;
    case 1:
        // Effect 1 quarters and effect 2 halves both the speed and the target speed; effect 3
        // turns the lean into lateral and knock velocity.
        r->speed = tolv::jdiv(r->speed, 4);
        r->targetSpeed = tolv::jdiv(r->targetSpeed, 4);
        return false;
    case 2:
        r->speed = tolv::jdiv(r->speed, 2);
        r->targetSpeed = tolv::jdiv(r->targetSpeed, 2);
        return false;
    case 3:
        r->lateralVelocity = r->lean * 100;
        r->knockVelocity = r->lean * 100;
        return false;
    default:
        return false;
    }
}

// A pickup: the first loose object takes the start value of the pickup's kind.
bool startPickup(cEntity* r, int32_t id)
{
    int32_t n = TrackTables::trackSegmentCount;
    // Only kind-0 riders start pickups, and none does so inside the last 28 segments of the final
    // lap. The result is always false, so the element test goes on.
    if (r->kind != 0 || !TrackTables::placementKind || !TrackTables::objectKindParams)
        return false;
    if (r->lap >= RaceProgressStatics::lapCount && r->segment >= n - 28)
        return false;
    cEntity* object = firstInactiveTrackObject();
    if (!object)
        return false;
    // The first loose object gets the kind's start value; it stays inactive. A kind without
    // parameters starts nothing.
    const int32_t objectKind = game_tables::valueAt(TrackTables::placementKind, id);
    IntArray* params = game_tables::intRowAt(TrackTables::objectKindParams, objectKind);
    if (!params || params->count() < 2)
        return false;
    object->followTimer = params->get(1);
    return false;
}

// A ramp or a rail: the rider below its top and inside its bounds is knocked aside (or, on a
// low rail with the option set, lifted onto it).
bool hitRampOrRail(cEntity* r, int32_t s, int32_t e, bool rail, int32_t extent)
{
    // A rail packs its base in the high byte and its rise in the low byte, each in steps of 4:
    // word 0x0A05 gives base 40 and rise 20. A ramp's word is its base, and its rise comes from
    // its profile.
    int32_t word = game_tables::valueAt(TrackTables::elementValue, e);
    int32_t base;
    int32_t rise;
    if (rail) {
        base = (word >> 8) * 4;
        rise = (word & 255) * 4;
    } else {
        base = word * 4;
        rise = RampProfile::rampProfileHeight(e);
    }
    // On the rider's own segment the top is interpolated by subPosition / 256; segments already
    // passed count their full rise. Example: base 40, rise 20 and subPosition 128 give 50.
    int32_t top = s == r->segment ? base + tolv::jdiv(r->subPosition * rise, 256) : base + rise;
    int32_t boundLeft = game_tables::valueAt(TrackTables::elementLeft, e);
    int32_t boundRight = game_tables::valueAt(TrackTables::elementRight, e);
    if (!rail) {
        // A ramp's bounds widen by a third of its base height on each side.
        int32_t widen = tolv::jdiv(word * 4, 3);
        boundLeft -= widen;
        boundRight += widen;
    }
    // The sweep spans both the previous and the current lateral position plus the extent, so a
    // rider that crossed the element within one step still hits it.
    int32_t sweepStart = (r->lateral < r->prevLateral ? r->lateral : r->prevLateral) - extent;
    int32_t sweepEnd = (r->lateral > r->prevLateral ? r->lateral : r->prevLateral) + extent;
    if (!r->onSurface && !r->grinding && r->surfaceHeight + r->height < top && sweepStart <= boundRight && sweepEnd > boundLeft) {
        // A rider at least 10 high against a rail ends the step's test without being knocked.
        if (rail && r->height >= 10)
            return true;
        // A kind-0 rider meeting a rail whose top is under 180, with the option set, is lifted
        // onto it and becomes airborne.
        if (rail && r->kind == 0 && GameTables::optionFlag4 && top < 180) {
            r->recordTakeOff();
            r->height += top;
            r->airborne = true;
            RaceView::showReducedAirControls();
            return true;
        }
        int32_t side;
        // The half of the element the rider is on decides which side it is pushed out to.
        if (r->lateral > (boundLeft + boundRight) / 2) {
            r->lateral = boundRight + extent;
            r->setState(cEntity::kRiderBumpLeft, -1);
            side = 1;
        } else {
            r->lateral = boundLeft - extent;
            r->setState(cEntity::kRiderBumpRight, -1);
            side = 2;
        }
        r->knockSideways(side, 1);
        return true;
    }
    r->prevLateral = r->lateral;
    return false;
}

// One element of r->segment s; true when the rider's test ends for this step.
bool interactElement(cEntity* r, int32_t s, int32_t e, int32_t extent, int32_t left, int32_t right)
{
    // The type word holds the kind in its high nibble, the id in its low 11 bits, and a flag in
    // bit 0x800 that goes to collideTrackElements.
    int32_t type = game_tables::valueAt(TrackTables::elementType, e);
    int32_t t = type & 0xF000;
    int32_t id = type & 0x7FF;

    // Checked before each element, so a hazard-fall segment without elements does not trip a
    // rider; only riders lower than 11 fall.
    if (r->height < 11 && TrackModel::zoneModeAt(s) == TrackModel::kZoneHazardFall) {
        r->setState(cEntity::kRiderHazardFall, -1);
        return true;
    }
    if (r->onObject) {
        // While riding an object only that object's element is tested, until it continued here.
        if (t == TrackModel::kElementModel && id == r->objectSegment && !r->objectFlags[0])
            r->collideTrackElements(id, s, e, (type & 0x800) != 0, false, extent, extent, left, right);
        return false;
    }
    switch (t) {
    case TrackModel::kElementModel:
        return r->collideTrackElements(id, s, e, (type & 0x800) != 0, false, extent, extent, left, right);
    case TrackModel::kElementPlacement:
        return hitPlacedObject(r, s, id, extent, left, right);
    case TrackModel::kElementPickup:
        return startPickup(r, id);
    case TrackModel::kElementRamp:
    case TrackModel::kElementRail:
        return hitRampOrRail(r, s, e, t == TrackModel::kElementRail, extent);
    default:
        return false;
    }
}

void leaveEndedSurfaces(cEntity* r)
{
    // objectFlags[0] and [2] are cleared before each segment's elements. When none of them leaves
    // [0] set, the rider drops off its object: airborne, 100 higher, and for kind 0 the balance
    // and view are restored.
    if (r->onObject && !r->objectFlags[0]) {
        r->onObject = false;
        r->objectSegment = -1;
        if (r->kind == 0) {
            RaceStatics::stopBalance();
            RaceStatics::returnViewFromObject();
        }
        r->airborne = true;
        r->height += 100;
        r->elementHit = false;
    }
    // A rider whose platform was not renewed by this segment ([1] set, [2] clear) leaves it 100
    // above the platform's height.
    if (r->objectFlags[1] && !r->objectFlags[2]) {
        r->height = r->platformHeight + 100;
        r->platformHeight = 0;
        r->airborne = true;
        r->objectFlags[1] = false;
    }
}

}

// Walks every segment crossed since the last step, from prevSegment + 1 (or the current one when
// it is unchanged) through segment, wrapping at n. Example: n 200, prevSegment 198 and segment 1
// test 199, 0 and 1. The guard caps the walk at n + 1 segments.
void cEntity::trackInteract()
{
    if (fallen || visibleRow < 0 || visibleRow > kVisibleRows - 1)
        return;
    int32_t n = TrackTables::trackSegmentCount;
    int32_t extent = halfWidth();
    int32_t left = lateral - extent;
    int32_t right = lateral + extent;
    hitSide = lateral >= 0 ? 1 : -1;

    int32_t s = prevSegment == segment ? segment : prevSegment + 1;
    // A step covers at most the whole loop once.
    for (int32_t guard = 0; guard <= n; ++guard) {
        if (s >= n)
            s = 0;
        objectFlags[0] = false;
        objectFlags[2] = false;
        for (int32_t e = TrackModel::firstElementOf(s); e < TrackModel::endElementOf(s); ++e) {
            if (interactElement(this, s, e, extent, left, right))
                return;
        }
        leaveEndedSurfaces(this);
        if (s == segment)
            break;
        ++s;
    }
    // A rider that fell during the walk gets no border or balance test.
    if (fallen)
        return;

    // Kind-0 borders lie at ±(halfWidth + 2 × margin). Example: halfWidth 300 and margin 20 give
    // ±340. A lateral of 330 with extent 20 reaches 350, so lateral becomes 320, then the knock
    // moves it to 220.
    if (kind == 0) {
        int32_t margin = TrackTables::trackBorderWidth;
        int32_t halfWidth = TrackModel::halfWidthAt(segment);
        int32_t leftBorder = -halfWidth - 2 * margin;
        int32_t rightBorder = halfWidth + 2 * margin;
        int32_t side = 0;
        if (lateral - extent < leftBorder) {
            lateral = leftBorder + extent;
            setState(kRiderBumpLeft, -1);
            side = 1;
        } else if (lateral + extent > rightBorder) {
            lateral = rightBorder - extent;
            setState(kRiderBumpRight, -1);
            side = 2;
        }
        if (side != 0)
            knockSideways(side, 0);
    }
    // A kind-1 rider in its state that overlaps an edge fully (2), or partly (1) on edge side 1 or
    // 2, loses all its balance and falls.
    if (kind == 1 && inState && (edgeOverlap == 2 || (edgeOverlap == 1 && (edgeSide == 1 || edgeSide == 2)))) {
        loseBalance(balance);
        setState(kRiderFall, -1);
    }
}

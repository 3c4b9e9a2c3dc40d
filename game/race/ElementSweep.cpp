// Ramps, rails and ledges under the rider: the sweep over the elements of the segments crossed
// in a motion step (getting onto a rail or a ramp, the surface height, leaving a rail, the grind
// and its scoring, falling off the balance) and the launch at the end of a ramp or rail; and the
// ramp's height profile.

#include "game/base/Career.h"
#include "game/race/cEntity.h"

#include "game/base/CoreMaths.h"
#include "game/base/KeyInput.h"
#include "game/base/Util.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/RampProfile.h"
#include "game/race/TrickScoring.h"
#include "game/race/RaceView.h"
#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

using namespace race_maths;

namespace {

constexpr int32_t kKindMask = 0xF000;
constexpr int32_t kRampKind = 0xA000;
constexpr int32_t kRailKind = 0xB000;
constexpr int32_t kLedgeKind = 0xC000;
constexpr int32_t kLedgeSpan = 3000;
constexpr int32_t kRailReach = 80;
constexpr int32_t kRailHeightLimit = 700;
constexpr int32_t kRailSoundPlain = 21;
constexpr int32_t kRailSoundOther = 20;
constexpr int32_t kLaunchSound = 18;
// The lowest speed (raw fixed units) at which a grind or an object ride goes on.
constexpr int32_t kGrindMinimumSpeed = 30;

int32_t shortAt(ShortArray* table, int32_t i)
{
    if (!tolv::nullCheck(table))
        return 0;
    return table->get(i);
}

void addStat(int32_t index, int32_t amount)
{
    IntArray* stats = Career::raceStats;
    if (tolv::nullCheck(stats))
        stats->set(index, stats->get(index) + amount);
}

// Local index of element e within segment s, or -1.
int32_t localIndexOf(int32_t e, int32_t s)
{
    ShortArray* first = TrackTables::segmentFirstElement;
    if (!first)
        return -1;
    int32_t start = first->get(s);
    return e >= start && e < first->get(s + 1) ? e - start : -1;
}

// The k-th element of segment s is a rail.
bool railAtLocalIndex(int32_t s, int32_t k)
{
    ShortArray* first = TrackTables::segmentFirstElement;
    if (!first || k < 0)
        return false;
    int32_t e = first->get(s) + k;
    if (e >= first->get(s + 1))
        return false;
    return (shortAt(TrackTables::elementType, e) & kKindMask) == kRailKind;
}

}

// What the rider code needs of one element: its kind, bounds, base and rise.
struct cEntity::ElementShape {
    int32_t index = -1;
    int32_t kind = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t base = 0;
    int32_t rise = 0;
    int32_t style = 0;
    int32_t subKind = 0;

    bool isRamp() const { return kind == kRampKind; }
    bool isRail() const { return kind == kRailKind; }
    bool isLedge() const { return kind == kLedgeKind; }
};

cEntity::ElementShape cEntity::shapeOf(int32_t e)
{
    ElementShape s;
    s.index = e;
    int32_t type = shortAt(TrackTables::elementType, e);
    int32_t value = shortAt(TrackTables::elementValue, e);
    s.kind = type & kKindMask;
    s.subKind = (type >> 8) & 0xF;
    IntArray* words = TrackTables::elementWord;
    if (words)
        s.style = (words->get(e) >> 8) & 0xFF;
    if (s.isRamp()) {
        s.left = shortAt(TrackTables::elementLeft, e);
        s.right = shortAt(TrackTables::elementRight, e);
        s.base = value * 4;
        s.rise = RampProfile::rampProfileHeight(e);
    } else if (s.isRail() || s.isLedge()) {
        int32_t packed = value & 0xFFFF;
        s.base = (packed >> 6) & 0x3FC;
        s.rise = (packed & 0xFF) * 4;
        if (s.isRail()) {
            s.left = shortAt(TrackTables::elementLeft, e);
            s.right = shortAt(TrackTables::elementRight, e);
            if (s.base > kRailHeightLimit)
                s.base = 0;
            if (s.rise > kRailHeightLimit)
                s.rise = 0;
        } else {
            s.left = -kLedgeSpan;
            s.right = kLedgeSpan;
        }
    }
    return s;
}

// What the sweep keeps between its steps: the element found in the segment being scanned and
// whether the rider overlaps it, the surface top under the rider, whether that segment is the
// one the rider stands in, the last element found and whether a grind started in this sweep.
struct cEntity::SweepScan {
    ElementShape found;
    bool foundOverlaps = false;
    int32_t top = 0;
    bool riderSegment = false;
    int32_t lastElement = -1;
    bool grindStarted = false;
};

int32_t RampProfile::rampProfileHeight(int32_t e)
{
    ShortArray* starts = TrackTables::elementParamA;
    ShortArray* ends = TrackTables::elementParamB;
    if (!tolv::nullCheck(starts) || !tolv::nullCheck(ends))
        return 0;
    int32_t a = starts->get(e);
    int32_t b = ends->get(e);
    int32_t d = b - a;
    const int32_t angles[4] = { a, a + d / 3, a + 2 * d / 3, b };
    int32_t sum = 0;
    for (int32_t x : angles)
        sum += CoreMaths::mulFixed(CoreMaths::cosFixed(CoreMaths::angleQuarter - tolv::jdiv(x * CoreMaths::anglePeriod, 360)), 256);
    return sum;
}

void cEntity::endBalance()
{
    RaceStatics::endBalance();
}

void cEntity::sweepElements(int32_t dt)
{
    const int32_t n = TrackTables::trackSegmentCount;
    ShortArray* first = TrackTables::segmentFirstElement;
    if (n <= 0 || !first)
        return;

    // Every segment crossed in the motion step, from the previous one to the current one.
    SweepScan scan;
    int32_t s = prevSegment;
    for (int32_t guard = 0; guard <= n; ++guard) {
        scanSegmentElements(scan, s);
        mountRailFromAbove(scan);
        rideOntoSurface(scan);
        startRailBalance(scan, s, n);
        if (s == segment)
            break;
        s = s + 1 >= n ? 0 : s + 1;
    }

    // Once, with what the last segment's scan found.
    int32_t hw = halfWidth();
    fallOffBalance(scan, hw);
    settleSurfaceHeight(scan);
    if (!overRail && grinding)
        leaveRail();
    scoreGrindTime(dt, scan, hw);

    // The launch at the end of a ramp, a rail or a surface.
    const ElementShape& found = scan.found;
    bool onSomething = (found.isRamp() && scan.foundOverlaps) || (found.isRail() && scan.foundOverlaps) || found.isLedge();
    if (!onSomething && surfaceHeight > 0)
        launchFromSurface(scan.lastElement);
}

void cEntity::scanSegmentElements(SweepScan& scan, int32_t s)
{
    // The first element of segment s the rider stands on: a ramp or a rail it overlaps, or any
    // ledge.
    const bool player = isPlayer();
    ShortArray* first = TrackTables::segmentFirstElement;
    scan.found = ElementShape();
    scan.foundOverlaps = false;
    int32_t end = first->get(s + 1);
    for (int32_t e = first->get(s); e < end; ++e) {
        ElementShape shape = shapeOf(e);
        bool lifting = shape.isRamp() || shape.isRail() || shape.isLedge();
        if (!lifting && !onObject)
            continue;
        if (player)
            cEntity::onRampElement = shape.isRamp();
        if (!lifting)
            continue;
        int32_t hw = halfWidth() + (shape.isRail() ? kRailReach : 0);
        bool overlaps = lateral - hw < shape.right && shape.left <= lateral + hw;
        if (shape.isRamp() && overlaps) {
            if (player && !inState)
                cEntity::overRamp = true;
        } else if (!(shape.isRail() && overlaps) && !shape.isLedge()) {
            continue;
        }
        scan.found = shape;
        scan.foundOverlaps = overlaps;
        scan.lastElement = e;
        break;
    }
    // The player leaves the ramp he was over in the first segment whose scan finds him over none:
    // that counts it ridden, once, if he stood on it (a kicker flown over or brushed past from
    // the side is not ridden). Waiting for some other element to come by would count a run of
    // kickers with nothing between them as one ramp, or none, and another rider's scan would
    // count the player's ramp while he is still on it.
    if (player && cEntity::overRamp && !(scan.found.isRamp() && scan.foundOverlaps)) {
        if (onSurface)
            addStat(0, 1);
        cEntity::overRamp = false;
    }
    // The top rises along the element through the rider's own segment.
    scan.riderSegment = s == segment;
    if (scan.found.index >= 0)
        scan.top = scan.found.base + (scan.riderSegment ? tolv::jdiv(scan.found.rise * subPosition, 256) : scan.found.rise);
}

void cEntity::mountRailFromAbove(SweepScan& scan)
{
    const ElementShape& found = scan.found;
    overRail = found.isRail() && scan.foundOverlaps;
    if (!overRail && railLanding) {
        railLeft = true;
        railLanding = false;
    }

    // Coming down onto the rail starts a grind (rail to rail scores a bonus); a fallen rider is
    // put beside it.
    if (overRail && !grinding) {
        if (!fallen && height < prevHeight && height - scan.top + surfaceHeight < 31) {
            if (isPlayer() && !railLanding) {
                if (railLeft) {
                    addStat(6, 1);
                    addStat(5, 1);
                    addStat(8, 500);
                    Util::debugPrintln(StaticClass::stringConstant(tolv::sc::kRailToRailLine));
                }
                TrickScoring::awardTrick(78, 0);
                railStart();
            }
            verticalSpeed = 0;
            slideVelocity = 0;
            grinding = true;
            railAnimBase = 0;
            trickTime = 0;
            scoreLanding();
            scan.grindStarted = true;
            turnAngle = 0;
        } else if (fallen) {
            lateral = lateral < (found.left + found.right) / 2 ? found.left - 70 : found.right + 70;
            turnAngle = 0;
        }
    }
}

void cEntity::rideOntoSurface(SweepScan& scan)
{
    // Riding onto an element on the ground: a rail at ground level starts a grind, a ramp puts
    // the rider on its surface unless it is already above a raised element.
    const bool player = isPlayer();
    const ElementShape& found = scan.found;
    if (found.index >= 0 && !grinding && !onSurface && scan.foundOverlaps) {
        bool skip = false;
        if (found.base == 0 && height <= scan.top) {
            if ((boostTimer < 1 || !player) && found.isRail() && !fallen) {
                if (player) {
                    TrickScoring::awardTrick(78, 0);
                    railStart();
                }
                verticalSpeed = 0;
                slideVelocity = 0;
                grinding = true;
                railAnimBase = 0;
                trickTime = 0;
                turnAngle = 0;
                scoreLanding();
                scan.grindStarted = true;
            }
        } else if (found.base != 0 && height - scan.top < 1) {
            skip = true;
        }
        // The rider gets onto a ramp only in the segment it stands in: the surface height and
        // the launch are read from that segment's scan, so a ramp met only in a segment the step
        // leaves would be counted with no launch, and would leave the rider on a surface it is not
        // on until some later ramp launches it uncounted. A ramp on the snow is ridden up from
        // below, so only a rider at or below its surface gets onto it, and one flown over is not;
        // a raised ramp is got onto from above, coming down onto it (a rider below its surface
        // is left out just above).
        const bool reachable = found.base != 0 || height <= scan.top;
        if (!skip && found.isRamp() && scan.riderSegment && reachable) {
            if (player)
                RaceStatics::countRampEntered();
            onSurface = true;
        }
    }
}

void cEntity::startRailBalance(const SweepScan& scan, int32_t s, int32_t n)
{
    // A grind on a rail that goes on into the next segment starts the balance, upright, also
    // when one was already running.
    const ElementShape& found = scan.found;
    if (scan.grindStarted && isPlayer() && found.isRail()) {
        int32_t next = s + 1 >= n ? 0 : s + 1;
        if (railAtLocalIndex(next, localIndexOf(found.index, s))) {
            RaceStatics::startBalance();
            trickInput = false;
            KeyInput::releaseOtherKeys(-1);
            gear = 1;
            cEntity::gearTwoSet = false;
            speed = clampInt(speed, Game::speed45, Game::speed75);
            Util::playSound(found.subKind == 0 ? kRailSoundPlain : kRailSoundOther, 1, 1);
        }
    }
}

void cEntity::fallOffBalance(const SweepScan& scan, int32_t hw)
{
    // A balance angle past 65 degrees either way throws the player off the rail or the object
    // to that side.
    const ElementShape& found = scan.found;
    if (isPlayer() && RaceStatics::balanceActive) {
        int32_t deg = tolv::jshr(RaceStatics::balanceAngle * 360, 11);
        if (deg > 155 || deg < 25) {
            int32_t left = found.index >= 0 ? found.left : lateral;
            int32_t right = found.index >= 0 ? found.right : lateral;
            RaceStatics::endBalance();
            if (onObject) {
                onObject = false;
                left = objectLeft;
                right = objectRight;
                RaceStatics::returnViewFromObject();
            } else {
                grinding = false;
            }
            stopEffect();
            lateral = deg < 91 ? right + hw + 80 : left - hw - 80;
            setState(kRiderFall, -1);
            addRailDistance();
            height = 0;
        }
    }
}

void cEntity::settleSurfaceHeight(const SweepScan& scan)
{
    // The surface height under the rider: the top of a ramp or ledge it is on (a styled one
    // starts the camera's ease and a clock phase once), or half way to a ground rail's top.
    const bool player = isPlayer();
    const ElementShape& found = scan.found;
    bool grindingHere = grinding && overRail;
    if ((!player || !inState) && scan.foundOverlaps) {
        if (!grindingHere) {
            if (onSurface || found.isLedge()) {
                if (height < scan.top)
                    surfaceHeight = scan.top - height;
                if (player && found.style != 0 && !cEntity::surfaceCameraSet) {
                    cEntity::surfaceCameraSet = true;
                    cEntity::cameraDistanceTarget = RaceView::cameraDistance.get();
                    cEntity::cameraEaseOnLanding = true;
                    RaceTiming::startClockPhase();
                }
                if (height < 0)
                    height = 0;
            }
        } else {
            int32_t highest = found.base > found.base + found.rise ? found.base : found.base + found.rise;
            surfaceHeight += (highest - surfaceHeight) >> 1;
            height = 0;
        }
    }
}

void cEntity::leaveRail()
{
    // Off the end or the side of the rail: the grind ends, and the surface height less 30 is
    // added to the rider's height.
    railLeft = true;
    railLanding = false;
    addRailDistance();
    grinding = false;
    if (isPlayer())
        endBalance();
    stopEffect();
    leftRailFlag = true;
    height = height + surfaceHeight - 30;
    if (height < 0)
        height = 0;
    // The key buffer is the player's: another rider leaving a rail leaves his keys alone.
    if (isPlayer())
        TrickScoring::clearComboKeys();
}

void cEntity::scoreGrindTime(int32_t dt, const SweepScan& scan, int32_t hw)
{
    // The grind and the ride on an object score by their time; the grinding rider is held on
    // the rail's middle, and a player too slow to go on drops off to the left.
    const bool player = isPlayer();
    const ElementShape& found = scan.found;
    if (grinding || onObject) {
        // The combination is the player's: another rider's grind adds nothing to it.
        if (trickTime == 0 && player)
            TrickScoring::addTrickToCombo();
        trickTime += dt;
        if (player)
            TrickScoring::scoreTrickWithRepeats(tolv::jshr(trickTime * 300, 12));
        if (grinding)
            lateral = (found.left + found.right) / 2;
        if (player && speed < kGrindMinimumSpeed) {
            if (grinding) {
                lateral = found.left - hw - 80;
                grinding = false;
            } else {
                RaceStatics::returnViewFromObject();
                lateral = objectLeft - hw - 80;
                onObject = false;
            }
            RaceStatics::endBalance();
            stopEffect();
            setState(kRiderFall, -1);
            addRailDistance();
        }
    }
}

void cEntity::launchFromSurface(int32_t lastElement)
{
    const bool player = isPlayer();
    // The key buffer and the skipped launch are the player's: another rider's launch neither
    // reads nor clears them.
    const bool skip = player && cEntity::skipLaunch;
    if ((!airborne || rampJumpHeld) && !skip) {
        int32_t base = 0;
        int32_t rise = 0;
        if (lastElement >= 0) {
            ElementShape shape = shapeOf(lastElement);
            base = shape.base;
            rise = shape.rise;
            if (rise < base || (shape.isRail() && base < rise)) {
                base = 0;
                rise = 0;
            }
        }
        int32_t a = Util::atan2Angle256(256, rise - base);
        speed = tolv::jshr(cosDeg(a) * speed, 12) / 9 * 7;
        verticalSpeed = tolv::jshr(cosDeg(90 - a) * speed, 12) * 2;
        int32_t q = surfaceHeight / 700;
        if (q > 0)
            verticalSpeed = verticalSpeed / q;
        if (player)
            recordTakeOff();
        airborne = true;
        apexHold = 0;
        if (player)
            TrickScoring::clearComboKeys();
        if (player && onSurface) {
            Util::playSound(kLaunchSound, 1, 1);
            if (rampJumpHeld)
                RaceStatics::lengthenTakeOffSpray();
            if (surfaceJumpHeld) {
                surfaceJumpHeld = false;
                surfaceHeight += 500;
                Util::debugPrintln(StaticClass::stringConstant(tolv::sc::kSurfaceJumpLine));
            }
        }
    }
    if (!skip) {
        if (leftRailFlag)
            leftRailFlag = false;
        else
            height += surfaceHeight;
    } else {
        cEntity::skipLaunch = false;
        height = 0;
        surfaceHeight = 0;
    }
    if (player)
        RaceView::liftCamera(surfaceHeight);
    surfaceHeight = 0;
    if (onSurface) {
        onSurface = false;
        if (player && cEntity::restoreViewOnLeave) {
            cEntity::restoreViewOnLeave = false;
            RaceStatics::returnViewToRest();
        }
    }
}

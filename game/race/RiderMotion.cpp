// The rider motion step (speed, steering and carving, bend push, the player's bank, lateral and
// forward motion, jumps and landings) and the state step (state timers, knocks, the fall's
// slow-down, the slide position and the player's recovery).

#include "game/race/cEntity.h"

#include "game/base/KeyInput.h"
#include "game/base/Util.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RidingModes.h"
#include "game/race/TrackModel.h"
#include "game/race/TrickScoring.h"
#include "game/base/GameState.h"
#include "game/race/RaceView.h"
#include "game/base/GameTables.h"
#include "runtime/Exceptions.h"

using namespace race_maths;

namespace {

constexpr int32_t kCarveSound = 16;
constexpr int32_t kZoneMask = 0x7000;
constexpr int32_t kGapZone = 0x4000;

int32_t segmentTableValue(IntArray* table, int32_t segment)
{
    if (!tolv::nullCheck(table))
        return 0;
    return table->get(segment);
}

bool isGapSegment(int32_t segment)
{
    return (segmentTableValue(TrackTables::segmentFlags, segment) & kZoneMask) == kGapZone;
}

bool steeringKeyHeld() { return KeyInput::snapshotOf(3) > 0 || KeyInput::snapshotOf(4) > 0; }

}

void cEntity::updatePhysics(int32_t dt, int32_t steerTarget)
{
    easeCameraAfterLanding();
    limitBankAtWalls();

    // The values at the start of the step.
    prevLateral = lateral;
    prevSubPosition = subPosition;
    prevHeight = height;
    prevSegment = segment;
    prevLap = lap;

    // A slow-down cuts an opponent's target to a fifth while it runs.
    if (slowTimer > 0) {
        slowTimer -= dt;
        if (!isPlayer())
            targetSpeed = targetSpeed * 20 / 100;
    }

    approachTargetSpeed(dt);
    if (!inState) {
        if (steerTarget == 0)
            releaseSteering(dt);
        else
            steerToTarget(dt, steerTarget);
    }
    int32_t v = effectiveSpeed();
    pushAroundBend(dt, v);
    bankPlayer(dt);
    moveAlongTrack(dt, v);
    fallOrLand(dt);
    checkTrackEdges();
    finishMotionStep(dt);
}

void cEntity::easeCameraAfterLanding()
{
    if (isPlayer() && cEntity::cameraEasing) {
        RaceStatics::easeViewOffset(cEntity::cameraEaseStep, cEntity::cameraEaseSteps, cEntity::viewOffsetStart, cEntity::viewOffsetTarget);
        RaceView::easeCameraDistance(cEntity::cameraEaseStep, cEntity::cameraEaseSteps, cEntity::cameraDistanceStart, cEntity::cameraDistanceTarget);
        cEntity::cameraEaseStep += 1;
        if (RaceStatics::viewOffset == cEntity::viewOffsetTarget && RaceView::cameraDistance == cEntity::cameraDistanceTarget) {
            cEntity::cameraEaseStep = 0;
            cEntity::cameraEasing = false;
        }
    }
}

void cEntity::limitBankAtWalls()
{
    // Barrier elements (type ids 19..32) limit the player's bank: by the bend, or on a straight
    // by the room left to the track's edge.
    cEntity::wallPushLeft = 0;
    cEntity::wallPushRight = 0;
    if (isPlayer()) {
        ShortArray* first = TrackTables::segmentFirstElement;
        ShortArray* types = TrackTables::elementType;
        if (first && types) {
            int32_t bend = tolv::jshr(segmentTableValue(TrackTables::segmentCurve, segment) * 360, 11);
            int32_t end = first->get(segment + 1);
            for (int32_t e = first->get(segment); e < end && cEntity::wallPushLeft == 0 && cEntity::wallPushRight == 0; ++e) {
                int32_t id = types->get(e) & 0x7FF;
                if (id < 19 || id > 32)
                    continue;
                if (lateral < 0)
                    cEntity::wallPushLeft = bend != 0 ? toFixed(bend) : mulFixed(toFixed(lateral - trackLeftEdge() - 40), 1024);
                else
                    cEntity::wallPushRight = bend != 0 ? toFixed(bend) : mulFixed(toFixed(trackRightEdge() - lateral - 40), 1024);
            }
        }
    }
}

void cEntity::approachTargetSpeed(int32_t dt)
{
    // Speed toward the target below 20 units of height; the difference times the fraction is
    // taken in 64 bits. Without a target the rider coasts down, four times as fast once the race
    // is over.
    if (!inState && height < 20) {
        if (targetSpeed != 0) {
            int32_t rate = targetSpeed >= speed ? Entity::accelRate.get() : 5 * 4096;
            int32_t k = clampInt(tolv::jshr(rate * dt, 12), 0, 4096);
            int32_t next = speed + tolv::l2i((static_cast<int64_t>(targetSpeed) - speed) * k >> 12);
            speedDelta = next - speed;
            speed = next;
        } else {
            int32_t d = coastDecel;
            if (RaceStatics::raceOver)
                d *= 4;
            speedDelta = -tolv::jshr(d * dt, 12);
            speed += speedDelta;
            if (speed < 0)
                speed = 0;
        }
    }
    if (speed == 0) {
        lateralVelocity = 0;
        driftVelocity = 0;
        if (isPlayer())
            cEntity::curvePush = 0;
    }
}

void cEntity::releaseSteering(int32_t dt)
{
    // No steering target: a carve ends after half its time, the turn angle returns toward
    // straight, and an opponent's lateral velocity is damped.
    const bool player = isPlayer();
    if (carving) {
        if (carveTime < Entity::carveTime / 2) {
            carveTime += dt;
        } else {
            carveTime = 0;
            lateralVelocity = maxLateralSpeed == 0 ? 0 : tolv::jdiv(Entity::bankAngleUnits * maxLateralSpeed, Entity::bankLimit);
            carveVelocity = 0;
            carving = false;
        }
    }
    if (!GameTables::optionFlag3) {
        turnRate = cEntity::turnRateStart;
    } else if (!airborne) {
        if (turnAngle != 0 && !knocked) {
            turnReturnRate += tolv::jshr(RidingModes::ridingModeBase() * dt, 12);
            if (player && spanAhead(10))
                turnReturnRate += tolv::jshr(toFixed(360) * dt, 12);
        }
        turnAngle = towardZero(turnAngle, mulFixed(turnReturnRate, dt));
    }
    if (!player) {
        int32_t damp = tolv::jshr(maxLateralSpeed * dt * 3, 12) * Entity::opponentLateralDamping / 100;
        damp = damp - damp * 90 / 100;
        if (absInt(damp) < absInt(lateralVelocity))
            lateralVelocity = towardZero(lateralVelocity, absInt(damp));
        else
            lateralVelocity = 0;
    }
    lateralStep = 0;
}

void cEntity::steerToTarget(int32_t dt, int32_t steerTarget)
{
    // A carve ends when its time is up or the steering goes against the lean and the motion; a
    // full lean toward the target starts one.
    if (carving && (carveTime >= Entity::carveTime || (!Util::sameSign(steerTarget, lean) && !Util::sameSign(lean, lateralVelocity)))) {
        carveTime = 0;
        lateralVelocity = maxLateralSpeed == 0 ? 0 : tolv::jdiv(Entity::bankAngleUnits * maxLateralSpeed, Entity::bankLimit);
        carveVelocity = 0;
        carving = false;
    }
    if (!carving && absInt(lean) >= Entity::carveLean && (lean > 0) == (steerTarget > 0)) {
        carving = true;
        carveVelocity = lateralVelocity;
    }
    turnReturnRate = 0;
    if (!airborne)
        turnOnGround(dt);
    // The lateral and the drift velocities move toward the target by the rider's inertia, at
    // least one unit; twice as fast in the air, and an opponent's four times as fast.
    int32_t inertia = param(kParamInertia);
    int32_t x = carving ? carveVelocity : lateralVelocity;
    int32_t q = tolv::jdiv(tolv::jdiv(dt * (steerTarget - x), inertia) * Entity::lateralGain, 100);
    if (x != steerTarget && q == 0)
        q = steerTarget > x ? 1 : -1;
    if (height != 0)
        q *= 2;
    if (!isPlayer())
        q *= 4;
    if (carving)
        carveVelocity += q;
    else
        lateralVelocity += q;
    lateralStep = q;
    int32_t q2 = tolv::jdiv(tolv::jdiv(dt * (steerTarget - driftVelocity), inertia) * Entity::lateralGain, 100);
    if (driftVelocity != steerTarget && q2 == 0)
        q2 = steerTarget > driftVelocity ? 1 : -1;
    if (height != 0)
        q2 *= 2;
    driftVelocity += TrackTables::driftGripPercent * q2 / 100;
    if (carving)
        carveTime += dt;
}

void cEntity::turnOnGround(int32_t dt)
{
    // The turn rate eases toward the speed profile's; the turn angle moves by it in the turn
    // direction (twice as fast back across straight in a hard turn) within the turn limits, and
    // the player's carve sound plays when the angle crosses straight.
    turnRateTarget = RidingModes::speedProfileValue();
    turnRate += tolv::jshr((turnRateTarget - turnRate) * clampInt(dt, 0, 4096), 12);
    int32_t u = mulFixed(turnRate, dt);
    int32_t before = turnAngle;
    if (turnDir == 1)
        turnAngle += (cEntity::wideTurn && turnAngle < 0) ? 2 * u : u;
    else if (turnDir == 2)
        turnAngle -= (cEntity::wideTurn && turnAngle > 0) ? 2 * u : u;
    int32_t limit = toFixed(cEntity::maxTurnAngle);
    int32_t wholeDegrees = tolv::jdiv(turnAngle, 4096);
    if (!cEntity::wideTurn && absInt(wholeDegrees) > cEntity::maxTurnAngle) {
        // Back from a hard turn: toward the normal limit by twice the step.
        turnAngle = turnAngle > 0 ? toward(turnAngle, limit, 2 * u) : toward(turnAngle, -limit, 2 * u);
    } else {
        int32_t bound = cEntity::wideTurn ? toFixed(cEntity::maxTurnAngleWide) : limit;
        turnAngle = clampInt(turnAngle, -bound, bound);
    }
    bool crossed = (turnDir == 1 && before <= 0 && turnAngle > 0) || (turnDir == 2 && before >= 0 && turnAngle < 0);
    if (isPlayer() && crossed && speed > 0 && !Util::isSoundPlayingGuarded(1))
        Util::playSound(kCarveSound, 1, 1);
}

int32_t cEntity::effectiveSpeed()
{
    // The soft cap: half of the player's speed above it does not count; opponents use the
    // player's last excess.
    if (isPlayer()) {
        int32_t over = speed - Game::softSpeedCap;
        cEntity::speedExcess = speed > Game::softSpeedCap ? over - (over >> 1) : 0;
    }
    return speed - cEntity::speedExcess > 0 ? speed - cEntity::speedExcess : speed;
}

void cEntity::pushAroundBend(int32_t dt, int32_t v)
{
    // The bend pushes the rider sideways; (v << 12) is taken in 64 bits, as speeds past 128 m/s
    // would wrap it.
    if (!knocked && slideVelocity == 0 && !RaceStatics::balanceActive) {
        int32_t curve = segmentTableValue(TrackTables::segmentCurve, segment);
        int32_t speedPart = tolv::l2i(tolv::jldiv(static_cast<int64_t>(v) << 12, Entity::curveSpeedUnit));
        int32_t weighted = tolv::jshr(speedPart * 1300, 12);
        int32_t curvePart = tolv::jdiv(tolv::jshl(curve, 12), Entity::curveUnit);
        int32_t push = tolv::jshr(tolv::jshr(weighted * curvePart, 12) * dt, 12);
        push = push * 50 / 100;
        cEntity::curvePush = push;
        lateral += push;
    }
}

void cEntity::bankPlayer(int32_t dt)
{
    // The moving player's bank follows the turn angle at a rate that grows in deep turns and is
    // slower while steering; barrier elements limit it.
    if (isPlayer() && speed > 0) {
        bool steering = steeringKeyHeld() && !RaceStatics::balanceActive;
        Entity::easeBank(dt, turnAngle, steering, cEntity::wallPushLeft, cEntity::wallPushRight);
    }
}

void cEntity::moveAlongTrack(int32_t dt, int32_t v)
{
    const bool player = isPlayer();
    // Sideways by the turn angle, unless knocked against it; a slide moves the rider by its own
    // velocity, which dies down.
    if (slideVelocity == 0 && !RaceStatics::balanceActive) {
        int32_t side = mulFixed(sinDeg(fromFixed(turnAngle)), v);
        if (!(knocked && !Util::sameSign(turnAngle, knockDir)))
            lateral += unitsOf(mulFixed(side, dt));
    } else if (absInt(slideVelocity) <= 890) {
        lateral -= tolv::jshr(slideVelocity * dt, 12);
        slideVelocity = towardZero(slideVelocity, absInt(slideVelocity) >= 63 ? 63 : 31);
    }

    // Forward by the turn angle; shortened near the top of a jump.
    stepDistance = unitsOf(mulFixed(dt, mulFixed(cosDeg(fromFixed(turnAngle)), v) + cEntity::forwardExtraPercent * v / 100));
    if (height != 0 && absInt(verticalSpeed) < 4096 / 10)
        stepDistance = tolv::jshr((409 + absInt(verticalSpeed)) * stepDistance * 5, 12);
    if (player && height == 0) {
        // The bend carries the rider outward by the distance as well; on a straight it does not.
        int32_t curve = segmentTableValue(TrackTables::segmentCurve, segment);
        lateral += mulFixed(sinDeg(curve / 2), stepDistance);
    }

    advance(stepDistance);
    segmentSlope = segmentTableValue(TrackTables::segmentSlope, segment);

    // A drop-off tag on a new segment lifts an opponent or an object into the air above it.
    if (segment != prevSegment && !player) {
        int32_t tag = TrackModel::findSegmentTag(segment);
        if (tag < 0) {
            height -= tag;
            airborne = true;
        }
    }
}

void cEntity::fallOrLand(int32_t dt)
{
    // On the ground the player falls into a gap segment; in the air the rider rises and falls
    // by the gravity (none during the countdown), falls into a gap or lands.
    const bool player = isPlayer();
    landed = false;
    bool onGround = (height < 1 && !airborne && !gapFall) || onObject;
    if (onGround) {
        if (isGapSegment(segment) && player && !fallen && !onObject && !grinding && !onSurface) {
            setState(kRiderGapFall, -1);
            cEntity::gapFallPending = true;
        }
    } else {
        surfaceHeight -= tolv::jshr(tolv::jdiv(surfaceHeight, 3) * dt, 12);
        if (surfaceHeight < 0)
            surfaceHeight = 0;
        height += unitsOf(mulFixed(verticalSpeed, dt));
        if (GameState::gameState != GameState::kStateCountdown) {
            int32_t g = height > jumpPeak ? RaceStatics::gravityUp.get() : RaceStatics::gravityDown.get();
            verticalSpeed -= tolv::jshr(g * dt, 12);
        }
        if (height > jumpPeak)
            jumpPeak = height;
        bool gap = isGapSegment(segment);
        if (height < 51 && gap && player && !gapFall && !onObject && !grinding && !onSurface) {
            setState(kRiderGapFall, -1);
            cEntity::gapFallPending = true;
        }
        if (height < 1 && !gap)
            touchDown();
    }
}

void cEntity::touchDown()
{
    // The landing: riding mode 1 goes back to 0, the camera eases back after a surface, and
    // the jump's peak and landing speed are kept for the scoring.
    const bool player = isPlayer();
    if (player)
        RaceStatics::landInMode();
    landed = true;
    if (player) {
        if (cEntity::cameraEaseOnLanding) {
            cEntity::cameraEasing = true;
            cEntity::cameraEaseOnLanding = false;
        }
        cEntity::viewOffsetStart = RaceStatics::viewOffset.get();
        cEntity::cameraDistanceStart = RaceView::cameraDistance.get();
    }
    rampJumpHeld = false;
    RaceStatics::readyLandingSpray();
    lastJumpPeak = jumpPeak;
    if (player && jumpPeak > 1000)
        bigAir = true;
    landingSpeed = verticalSpeed;
    verticalSpeed = 0;
    slideVelocity = 0;
    height = 0;
    if (!onSurface)
        surfaceHeight = 0;
    jumpPeak = 0;
}

void cEntity::finishMotionStep(int32_t dt)
{
    // Not on the results screen nor in a reload step: the nudge and slow-down timers, the
    // landing's trick and score, and the sweep over the elements crossed.
    int32_t state = GameState::gameState;
    if (state == GameState::kStateResults || state == GameState::kStateSpriteReload)
        return;
    nudgeTimer = towardZero(nudgeTimer, 1);
    if (slowGuard > 0) {
        slowGuard -= dt;
        slowTimer = 0;
    }
    visible = true;
    if (nudgeTimer == 0 && nudgeHold < 1)
        nudgeValue = 0;
    if (landed) {
        // A trick whose animation is not near its end at the landing ends in state 0, knocked
        // sideways first on a rail.
        airborne = false;
        RaceView::showFullAirControls();
        if (trickPending) {
            if (!atAnimNearEnd()) {
                if (grinding)
                    knockSideways(lateral < 1 ? 2 : 1, 0);
                setState(kRiderFall, -1);
            }
            trickPending = false;
        }
        if (isPlayer() && !grinding && !onObject && !fallen)
            TrickScoring::updateTricks();
        scoreLanding();
    }
    sweepElements(dt);
}

void cEntity::physicsStep(int32_t dt)
{
    if (!active)
        return;
    if (!fallen) {
        recoverFromKnock(dt);
        return;
    }

    stateTimer = stateTimer > dt ? stateTimer - dt : 0;
    if (isPlayer()) {
        const int32_t n = TrackTables::trackSegmentCount;
        moveSlidePosition(dt, n);
        slowDownFallenPlayer(dt, n);
        return;
    }

    // A fallen opponent or object slows to a stop, then gets up.
    if (speed < 1) {
        speed = 0;
        lateralVelocity = 0;
        driftVelocity = 0;
    }
    if (kind == kOpponent) {
        int32_t k = clampInt(dt >> 1, 0, 4096);
        speed -= tolv::jshr(speed * k, 12);
        if (speed < race_units::kmh(10))
            speed = 0;
        int32_t k3 = clampInt(tolv::jshr(dt * 3, 1), 0, 4096);
        lateralVelocity -= tolv::jshr(lateralVelocity * k3, 12);
        driftVelocity -= tolv::jshr(driftVelocity * k3, 12);
    }
    if (speed == 0 && stateTimer == 0) {
        height = 0;
        gapFall = false;
        inState = false;
        fallen = false;
        finishAnim = false;
    }
}

void cEntity::recoverFromKnock(int32_t dt)
{
    // A rider on its feet: the state ends when its timer runs out; a knock turns the rider up to
    // 20 degrees toward its side, then ends.
    if (!knocked) {
        if (stateTimer > 0) {
            stateTimer -= dt;
            if (stateTimer < 1) {
                inState = false;
                if (!isPlayer())
                    lean = 0;
            }
        }
    } else if (knockMode == 1) {
        knocked = false;
        turnAngle = 0;
    } else {
        int32_t step = mulFixed(cEntity::turnRateStart, dt);
        if (knockDir >= 1 && fromFixed(turnAngle) <= 19) {
            turnAngle += step;
            if (turnAngle > toFixed(20))
                turnAngle = toFixed(20);
        } else if (knockDir < 0 && fromFixed(turnAngle) > -20) {
            turnAngle -= step;
            if (turnAngle < -toFixed(20))
                turnAngle = -toFixed(20);
        } else {
            knocked = false;
        }
    }
}

void cEntity::moveSlidePosition(int32_t dt, int32_t n)
{
    // The slide position goes on down the track from where the player fell, slowing, unless a
    // hazard zone lies within the next 30 segments; while it is off it follows the player.
    if (cEntity::slideCheckPending) {
        cEntity::slideCheckPending = false;
        bool hazard = false;
        for (int32_t i = 0; i < 30 && n > 0 && !hazard; ++i) {
            int32_t mode = segmentTableValue(TrackTables::segmentFlags, (segment + i) % n) & kZoneMask;
            hazard = mode == 0x1000 || mode == 0x3000;
        }
        cEntity::slideOn = !hazard;
    }
    if (!cEntity::slideOn || cEntity::slideSpeed < 0) {
        cEntity::slideSpeed = speed;
        cEntity::slideSegment = segment;
        cEntity::slideSubPosition = subPosition;
        cEntity::slideLap = lap;
    }
    if (cEntity::slideOn) {
        if (!(RaceProgressStatics::lapCount < cEntity::slideLap)) {
            int32_t k = clampInt(dt * 6 / 5, 0, 4096);
            cEntity::slideSpeed = cEntity::slideSpeed - tolv::jshr(cEntity::slideSpeed * k, 12);
        }
        cEntity::slideSubPosition += tolv::jshr(cEntity::slideSpeed * dt, 12) / 80;
        while (cEntity::slideSubPosition >= 256) {
            cEntity::slideSubPosition -= 256;
            cEntity::slideSegment += 1;
            if (cEntity::slideSegment >= n) {
                cEntity::slideSegment = 0;
                cEntity::slideLap += 1;
            }
        }
    }
}

void cEntity::slowDownFallenPlayer(int32_t dt, int32_t n)
{
    // The fallen player slows down (a hard fall holds a set speed for a while); once nearly
    // still on the ground the race restarts, after a gap fall five segments past the last safe
    // one.
    int32_t k = clampInt(tolv::jshr(dt * 3, 1), 0, 4096);
    if (!hardFall) {
        speed = speed - tolv::jshr(speed * k, 12);
    } else {
        bool held = stateTimer > Game::cameraEaseTime && stateTimer < 2 * Game::cameraEaseTime;
        speed = held ? Game::hardFallSpeed.get() : 0;
    }
    lateralVelocity -= tolv::jshr(lateralVelocity * k, 12);
    driftVelocity -= tolv::jshr(driftVelocity * k, 12);
    if (speed < race_units::kmh(10) && absInt(lateralVelocity) < 50 && height < 1 && stateTimer == 0) {
        RaceStatics::startRespawn(cEntity::gapFallPending);
        if (!cEntity::gapFallPending)
            height = 0;
        cEntity::slideSpeed = -1;
        // The change of state drops the pointer's release with it.
        GameState::setStateWithReturn(GameState::kStateRespawn, GameState::kStateRace);
        if (cEntity::gapFallPending) {
            // Five segments past the last safe one, kept on the loop.
            segment = n > 0 ? ((RaceStatics::lastSafeSegment + 5) % n + n) % n : 0;
            cEntity::gapFallPending = false;
        }
    }
}

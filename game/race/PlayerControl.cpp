// The player step: the frame's keys become the gear, the steering target, the turn direction,
// braking, jump charging and the jump; then the target speed from the gear, the riding mode and
// the slope; the motion step; the lean from the carving angle, the rail speed rules, the
// animation choice, the spray and the balance refill.

#include "game/race/cEntity.h"

#include "game/base/KeyInput.h"
#include "game/base/Util.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceStatics.h"
#include "game/race/RidingModes.h"
#include "game/race/TrackModel.h"
#include "game/race/TrickScoring.h"
#include "game/base/GameState.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceView.h"
#include "runtime/Exceptions.h"

using namespace race_maths;

namespace {

constexpr int32_t kStartSound = 19;
constexpr int32_t kChargeFull = 2000;
constexpr int32_t kLongPressFrames = 15;
// The event kind whose forced-speed phases hold the rider at the forced speed.
constexpr int32_t kForcedSpeedEvent = 2;

int32_t keyOf(int32_t k) { return KeyInput::snapshotOf(k); }

}

void cEntity::updatePlayer(int32_t dt)
{
    beginPlayerStep(dt);

    // The frame's keys; the camera values are saved before the control changes them.
    bool onGround = height == 0;
    int32_t steer = 0;
    int32_t jumpKey = keyOf(5);
    if (jumpKey >= 0)
        keyValue = jumpKey;
    cEntity::savedFocalLength = RaceView::focalLength.get();
    cEntity::savedCameraDistance = RaceView::cameraDistance.get();
    bool up = KeyInput::held(1);

    // Control: the autopilot, the keys on the ground, or the air control.
    if (RaceStatics::autoPilot) {
        balance = balanceMax;
        steer = steerToward(0);
        if (aiJumpTimer > 0)
            aiJumpTimer -= dt;
    } else if (!fallen && !grinding && !onObject && !cEntity::controlPause) {
        if (!airborne)
            steer = groundControl(dt, jumpKey, up);
        else
            steer = airControl(dt);
    }

    if (RaceStatics::balanceActive)
        railBalanceStep(dt);

    if (cEntity::controlTimer > 0) {
        cEntity::controlTimer -= dt;
        if (cEntity::controlTimer < 0)
            cEntity::controlTimer = 0;
    }
    if (boostTimer > 0)
        boostTimer -= GameState::frameTick;

    // The tuck: the up key held on the ground while no jump is charging.
    if (trickInput && onGround && !jumpCharging)
        gear = 2;

    chooseTargetSpeed(dt);

    // Starting from standstill.
    if (gear > 0 && speed == 0 && !inState) {
        Util::playSound(kStartSound, 1, 1);
        cEntity::startSoundHold = Entity::time800ms.get();
    }

    // Twenty seconds without a key halve the target.
    if (RaceTiming::raceIdleTime >= static_cast<int64_t>(race_units::ms(20000)))
        targetSpeed = targetSpeed / 2;

    cEntity::lastSteer = steer;
    updatePhysics(dt, steer);

    if (speed > 0) {
        cEntity::blinkTimer -= dt;
        if (cEntity::blinkTimer < 1)
            tickBlink(0);
    }

    leanAndRailSpeed(dt, steer);
    chooseAnim(dt);
    throwSpray(dt);
}

void cEntity::beginPlayerStep(int32_t dt)
{
    prevLean = lean;
    cEntity::opponentsAheadPrev = RaceProgressStatics::opponentsAhead.get();
    stepEffect(dt);
    if (cEntity::hitEffectTime > 0)
        cEntity::hitEffectTime -= dt;

    // The boost drains its meter while it runs on the ground.
    if (cEntity::gearTwoSet) {
        RaceStatics::drainBoostMeter(dt * 70 / 100);
        if (!(RaceStatics::boostMeter > 0 && height < 1)) {
            cEntity::gearTwoSet = false;
            gear = 1;
        }
    }
}

int32_t cEntity::groundControl(int32_t dt, int32_t jumpKey, bool up)
{
    trickPending = false;
    trickPhase = -1;
    TrickScoring::clearTrickAxes();
    int32_t steer = steerFromKeys();
    if (KeyInput::held(2) && !jumpCharging) {
        brakeOnCameraSegment();
    } else if (jumpKey < 0 && trickInput) {
        jumpFromGround();
    } else if (jumpKey == 0) {
        // The jump key idle: the charge is dropped and the boost ends.
        if (!up || jumpCharging) {
            jumpCharging = false;
            trickInput = false;
            cEntity::gearTwoSet = false;
            if (speed > 0)
                gear = 1;
        }
        if (up)
            trickInput = true;
    } else if (jumpKey > 0) {
        // Charging the jump.
        cEntity::jumpCharge += static_cast<int64_t>(dt) * 4;
        jumpCharging = true;
        trickInput = true;
    }
    return steer;
}

int32_t cEntity::steerFromKeys()
{
    // Left wins when both are held.
    int32_t steer = 0;
    bool left = KeyInput::held(3);
    bool right = KeyInput::held(4);
    if (left && !knocked && !jumpCharging) {
        steer = -maxLateralSpeed;
        turnDir = 2;
    } else if (right && !knocked && !jumpCharging) {
        steer = maxLateralSpeed;
        turnDir = 1;
    } else {
        turnDir = 0;
    }
    if (left || right)
        cEntity::wideTurn = false;
    // The hard turn: its boost grows 3, 9, 81 while held and restarts on a change of side.
    bool hardLeft = KeyInput::held(7) && left;
    bool hardRight = KeyInput::held(8) && right;
    if (hardLeft || hardRight) {
        turnRate = toFixed(360 - cEntity::wideBoost);
        if (cEntity::wideBoost == 0)
            cEntity::wideBoost = 3;
        int32_t squared = cEntity::wideBoost * cEntity::wideBoost;
        if (360 - squared > 100)
            cEntity::wideBoost = squared;
        cEntity::wideTurn = true;
        bool otherSide = hardLeft ? cEntity::wideSide >= 0 : cEntity::wideSide < 1;
        if (otherSide)
            cEntity::wideBoost = 0;
        cEntity::wideSide = hardLeft ? -1 : 1;
    } else {
        cEntity::wideBoost = 0;
        if (right)
            cEntity::wideSide = 0;
    }
    return steer;
}

void cEntity::brakeOnCameraSegment()
{
    // The brake works only where the rider's segment tag is the camera segment's.
    bool& f0 = animFlags[kAnimLeanSpecial];
    bool& f2 = animFlags[kFullLeanLeft];
    bool& f3 = animFlags[kFullLeanRight];
    int32_t tag = TrackModel::findSegmentTag(segment);
    int32_t cameraTag = TrackModel::findSegmentTag(RaceView::cameraSegment);
    if (tag == cameraTag && gear != 0) {
        if (!f2 && !f3) {
            cEntity::startSoundHold = Entity::time800ms.get();
            slowTimer = slowTimer / 2;
            if (gear == 2)
                cEntity::gearTwoSet = false;
            gear = 0;
            f0 = false;
            turnAngle = 0;
            turnRate = cEntity::turnRateStart;
            f3 = false;
            f2 = false;
        } else {
            f0 = true;
        }
    }
}

void cEntity::jumpFromGround()
{
    // The released jump key: the charge sets the take-off speed; a long press on a surface or
    // before a ramp holds the jump for the launch.
    recordTakeOff();
    verticalSpeed = RidingModes::lerpLong(cEntity::jumpCharge, kChargeFull, Game::fixed7, Game::fixed13);
    speed = speed / 9 * 7;
    cEntity::jumpCharge = 0;
    airborne = true;
    surfaceJumpHeld = false;
    int32_t ahead = tolv::jshr(speed, 12) / 25;
    bool rampAhead = false;
    int32_t n = TrackTables::trackSegmentCount;
    ShortArray* first = TrackTables::segmentFirstElement;
    ShortArray* types = TrackTables::elementType;
    if (segment + ahead < n && first && types) {
        int32_t s = segment + ahead;
        for (int32_t e = first->get(s); e < first->get(s + 1); ++e) {
            int32_t kind = types->get(e) & 0xF000;
            if (kind == 0xB000)
                height += 30;
            if (kind == 0xA000)
                rampAhead = true;
            if (keyValue > kLongPressFrames && (onSurface || rampAhead))
                rampJumpHeld = true;
        }
    }
    if (!rampAhead && onSurface && keyValue > kLongPressFrames)
        surfaceJumpHeld = true;
    TrickScoring::restartComboWithHeldKey();
    jumpCharging = false;
    trickInput = false;
}

void cEntity::chooseTargetSpeed(int32_t dt)
{
    // The target speed from the gear, the riding mode and the slope, or the forced speed of an
    // event while its time runs.
    if (cEntity::forcedSpeedTime < 1) {
        if (airborne) {
            targetSpeed = speed;
        } else {
            RidingModes::switchRidingMode(gear, speed);
            int32_t base;
            IntArray* speeds = gearSpeeds;
            if (gear == 0 && RaceStatics::ridingMode == 0)
                base = tolv::nullCheck(speeds) ? speeds->get(0) : 0;
            else
                base = RidingModes::modeBaseSpeed(RaceStatics::ridingMode);
            base = TrackModel::scaleBySlope(base, segment);
            IntArray* slopes = TrackTables::segmentSlope;
            int32_t slope = tolv::nullCheck(slopes) ? slopes->get(segment) : 0;
            targetSpeed = RidingModes::applyTuckBoost(gear, base, slope);
        }
        if (!cEntity::gearTwoSet && gear == 1) {
            if (RaceStatics::drainBoostMeter(dt * 70 / 200))
                targetSpeed = targetSpeed * 110 / 100;
        }
    } else {
        targetSpeed = RaceSetup::currentEventKind() == kForcedSpeedEvent ? Game::forcedSpeed.get() : 0;
        cEntity::forcedSpeedTime -= dt;
        if (cEntity::forcedSpeedTime < 0)
            cEntity::forcedSpeedTime = 0;
    }
}

void cEntity::leanAndRailSpeed(int32_t dt, int32_t steer)
{
    // Without steering the drift dies down.
    if (steer == 0) {
        int32_t d = tolv::jshr(maxLateralSpeed * dt * 3, 12) * Entity::opponentLateralDamping / 100;
        d = d - d * 90 / 100;
        if (absInt(d) < absInt(driftVelocity))
            driftVelocity = towardZero(driftVelocity, absInt(d));
        else
            driftVelocity = 0;
    }
    // The lean: one step per 11.25 degrees of carving angle.
    lean = clampInt(fromFixed(divFixed(turnAngle, divFixed(toFixed(90), toFixed(8)))), -8, 8);

    // Leaning on a rail or a surface drags the rider down past the table's speed for the lean.
    if ((grinding || onSurface) && lean != 0) {
        IntArray* table = Entity::tableC;
        int32_t i = absInt(lean) < 4 ? absInt(lean) : 4;
        if (tolv::nullCheck(table) && table->get(i) < tolv::jshr(speed, 12))
            speed -= speed / 100;
    }

    // Grinding, or just after an element hit, the speed is capped.
    if ((grinding || elementHit) && speed > cEntity::railSpeedCap) {
        speed = cEntity::railSpeedCap;
        targetSpeed = cEntity::railSpeedCap;
    }
}

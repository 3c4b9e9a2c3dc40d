/*
 * Runs the rider-side race state: creating and dropping the player, track objects and opponents,
 * the take-off and rail-ride records that a landing scores, the rail balance, the boost meter,
 * fall slides and the view offset. makePlayer must come before makeTrackObjectsAndOpponents,
 * because every opponent copies the player. startRace clears what one race could leave to the
 * next, including a balance or slide interrupted by a restart.
 */
#include "game/race/RaceStatics.h"

#include "game/base/CoreMaths.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RidingModes.h"
#include "game/race/cEntity.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"

#include <algorithm>

namespace {

// Upright is angle 512; delay 0 makes the next five swingBalance steps hold still.
void levelBalance()
{
    RaceStatics::balancePush = 0;
    RaceStatics::balanceLean = 0;
    RaceStatics::balanceVelocity = 0;
    RaceStatics::balanceDelay = 0;
    RaceStatics::balanceAngle = 512;
}

}

void RaceStatics::initRaceStatics()
{
    slopeRangeUp = race_units::fixed(30);
    slopeRangeDown = race_units::fixed(30);
    gravityUp = Game::fixed20;
    gravityDown = Game::fixed10B;
}

bool RaceStatics::playerAirborne()
{
    cEntity* p = player;
    return p && p->airborne;
}

bool RaceStatics::playerInAirOrOnSurface()
{
    cEntity* p = player;
    return p && (p->airborne || p->onSurface);
}

void RaceStatics::clearPlayerFacing()
{
    if (cEntity* p = player)
        p->facingLeft = false;
}

// player is replaced only when creation succeeded with no exception pending; otherwise null comes
// back and player keeps its earlier value.
cEntity* RaceStatics::makePlayer()
{
    cEntity* made = cEntity::create(cEntity::kPlayer);
    if (tolv::exceptionPending() || !made)
        return nullptr;
    player = made;
    return made;
}

// A failure part way returns before the array is stored, so the field keeps its earlier value;
// trackObjects is stored before the opponents are made, so an opponent failure leaves the new
// track objects with the old opponents.
void RaceStatics::makeTrackObjectsAndOpponents()
{
    ObjectArray* objects = ObjectArray::create(kTrackObjectSlots);
    for (int32_t i = 0; objects && i < objects->count(); ++i) {
        cEntity* object = cEntity::create(cEntity::kTrackObject);
        if (tolv::exceptionPending())
            return;
        objects->set(i, object);
    }
    trackObjects = objects;
    ObjectArray* made = ObjectArray::create(kOpponentSlots);
    for (int32_t i = 0; made && i < made->count(); ++i) {
        cEntity* opponent = cEntity::create(cEntity::kOpponent);
        if (tolv::exceptionPending() || !opponent)
            return;
        opponent->copyFrom(player);
        if (tolv::exceptionPending())
            return;
        if (ShortArray* extents = opponent->params) {
            // The copied length parameter is halved with truncation toward zero, e.g. 41 becomes
            // 20.
            extents->set(cEntity::kParamLength, static_cast<int16_t>(tolv::jdiv(extents->get(cEntity::kParamLength), 2)));
            if (tolv::exceptionPending())
                return;
        }
        made->set(i, opponent);
    }
    opponents = made;
}

namespace {

void releaseEntity(Object* object)
{
    if (object && object->classId == cEntity::kClassId)
        static_cast<cEntity*>(object)->dropParams();
}

}

void RaceStatics::dropEntities()
{
    releaseEntity(static_cast<cEntity*>(player));
    player = nullptr;
    ObjectArray* raced = opponents;
    // Only the first opponentCount slots, capped at the array's length, are released; both arrays
    // are then let go whole.
    const int32_t count = raced ? std::min<int32_t>(RaceProgressStatics::opponentCount, raced->count()) : 0;
    for (int32_t i = 0; i < count; ++i) {
        releaseEntity(raced->get(i));
        raced->set(i, nullptr);
    }
    ObjectArray* objects = trackObjects;
    for (int32_t i = 0; objects && i < objects->count(); ++i) {
        releaseEntity(objects->get(i));
        objects->set(i, nullptr);
    }
    opponents = nullptr;
    trackObjects = nullptr;
}

void RaceStatics::recordTakeOff(int32_t position, int64_t timeMs)
{
    takeOffPosition = position;
    takeOffMarker = -1;
    takeOffTime = timeMs;
}

// Gives 0 when the ride does not count or no start was recorded (start below 1); otherwise the end
// is the start marker when set, else endPosition, e.g. start 100, marker -1, end 160 gives 60.
int32_t RaceStatics::measureRailRide(bool counts, int32_t endPosition)
{
    if (!counts || railStartPosition < 1) {
        railDistance = 0;
        return 0;
    }
    int32_t end = railStartMarker != -1 ? railStartMarker.get() : endPosition;
    railDistance = end - railStartPosition;
    return railDistance;
}

// The time is handed out once: a second call gives -1.
int64_t RaceStatics::endTakeOff()
{
    const int64_t time = takeOffTime;
    takeOffTime = -1;
    return time;
}

void RaceStatics::startRailRecord(int32_t position)
{
    railStartPosition = position;
    railStartMarker = -1;
    railDistance = 0;
}

void RaceStatics::reachFastStance(bool takeStance)
{
    if (takeStance)
        ridingMode = 1;
    // The switch is noted whether or not the stance is taken.
    ridingModeSwitched = true;
}

void RaceStatics::startBalance()
{
    balanceActive = true;
    levelBalance();
}

void RaceStatics::endBalance()
{
    balanceActive = false;
    levelBalance();
}

void RaceStatics::easeViewOffset(int32_t step, int32_t steps, int32_t from, int32_t to)
{
    // Once viewOffset equals to, the ease stops moving it.
    if (viewOffset != to)
        viewOffset = RidingModes::lerpClamped(step, steps, from, to);
}

void RaceStatics::fillBoostMeter(int32_t comboPoints)
{
    // Computed in 64 bits so a large combo cannot overflow before the cap; 500 points add 4096,
    // e.g. 250 points add 2048.
    int64_t boost = static_cast<int64_t>(boostMeter) + static_cast<int64_t>(comboPoints) * 4096 / 500;
    int32_t boostCap = Game::fixed10;
    boostMeter = boost > boostCap ? boostCap : static_cast<int32_t>(boost);
}

void RaceStatics::startRace()
{
    viewOffset = -6;
    viewOffsetRest = -6;
    raceOver = 0;
    // No take-off nor rail ride of an earlier race is left for this one's first landing to score.
    takeOffPosition = 0;
    takeOffMarker = -1;
    takeOffTime = -1;
    railStartPosition = 0;
    railStartMarker = -1;
    railDistance = 0;
    landingMode = 0;
    // The counts are this race's: a fall-free finish is judged by the falls alone, the kicker
    // bonus asks for an exact number of ramps, and the boost and the cruise bonus are earned by
    // this race's combinations.
    fallCount = 0;
    rampsEntered = 0;
    boostMeter = 0;
    // A restart from the pause menu can come while the player balances on a rail, slides after a
    // fall, waits in the respawn's black screen or is in a camera ease: none of it goes on.
    endBalance();
    autoPilot = false;
    cameraEaseRemaining = 0;
    clearSprayFlags();
    lateralNudgeLeft = 0;
    lateralNudgeRight = 0;
    lateralNudgeStep = 0;
    respawning = false;
    respawnTimer = 0;
}

void RaceStatics::startRespawn(bool fromGap)
{
    // The timer starts on every call; only a fall into a gap marks the respawn.
    respawnTimer = Game::recoverValue.get();
    if (fromGap)
        respawning = true;
}

void RaceStatics::raiseViewOffset(int32_t by)
{
    viewOffset += by;
    // The offset rises from its start of -6 but never above 0.
    if (viewOffset > 0)
        viewOffset = 0;
}

// Both sides share one step, set by the later start, and each moves while its remaining distance
// is positive; e.g. distance 50 with step 10 gives five calls of 10.
int32_t RaceStatics::stepFallSlides()
{
    int32_t step = lateralNudgeStep;
    int32_t move = 0;
    if (lateralNudgeRight > 0) {
        move += step;
        lateralNudgeRight -= step;
    }
    if (lateralNudgeLeft > 0) {
        move -= step;
        lateralNudgeLeft -= step;
    }
    return move;
}

void RaceStatics::pushBalance(int32_t dt, bool left)
{
    if (left) {
        // The push first jumps to at least 10000 in the key's direction, then grows by
        // dt*9000/4096, e.g. dt 64 adds 140.
        int32_t push = balancePush > 10000 ? balancePush.get() : 10000;
        balancePush = push + tolv::jshr(dt * 9000, 12);
    } else {
        int32_t push = balancePush < -10000 ? balancePush.get() : -10000;
        balancePush = push - tolv::jshr(dt * 9000, 12);
    }
}

void RaceStatics::swingBalance(bool leftHeld, bool rightHeld)
{
    // The rider's weight pulls away from upright (512); a key against the lean softens it.
    int32_t angle = balanceAngle;
    // deg is angle*360/2048, so 512 reads as 90; a key softens the lean tenfold only when pressed
    // against it, left below 85 or right above 95.
    int32_t deg = tolv::jshr(angle * 360, 11);
    int32_t quarter = CoreMaths::angleQuarter;
    // The angle is mirrored about angleQuarter, and its cosine is scaled to 10000 and rounded by
    // adding 2048 before the shift.
    int32_t lean = tolv::jshr(CoreMaths::cosFixed(quarter - (angle - quarter)) * 10000 + 2048, 12);
    if ((leftHeld && deg < 85) || (rightHeld && deg > 95))
        lean = lean / 10;
    balanceLean = lean;

    // Velocity, its magnitude kept within 8000..30000.
    int32_t v = balanceVelocity + lean + balancePush;
    // Zero becomes -8000 so the balance never rests; e.g. 5000 becomes 8000 and -40000 becomes
    // -30000.
    if (v == 0)
        v = -8000;
    else if (v > 0)
        v = race_maths::clampInt(v, 8000, 30000);
    else
        v = race_maths::clampInt(v, -30000, -8000);
    balanceVelocity = v;

    // The first five steps do not move.
    if (balanceDelay > -5) {
        balanceDelay -= 1;
        balanceVelocity = 0;
    }

    // Truncating division turns the 8000..30000 range into 7..29 angle units per step.
    balanceAngle += tolv::jdiv(balanceVelocity, 1024);
}

bool RaceStatics::drainBoostMeter(int32_t amount)
{
    // When the meter cannot pay the amount it is emptied and false returned.
    boostMeter -= amount;
    if (boostMeter >= 0)
        return true;
    boostMeter = 0;
    return false;
}

void RaceStatics::clearSprayFlags()
{
    sprayArc = 0;
    sprayDone = 0;
    sprayLong = 0;
    sprayJump = 0;
}

void RaceStatics::noteTakeOffSpray()
{
    sprayArc = true;
    sprayDone = true;
}

void RaceStatics::startFallSlideRight(int32_t distance)
{
    lateralNudgeRight = distance;
    // The step is a fifth of the distance, e.g. 50 gives 10.
    lateralNudgeStep = distance / 5;
}

void RaceStatics::startFallSlideLeft(int32_t distance)
{
    lateralNudgeLeft = distance;
    lateralNudgeStep = distance / 5;
}

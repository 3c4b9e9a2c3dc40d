// The player's balance on a long rail (or a ridden object): the left and right keys push it, its
// own weight pulls it away from upright, and the jump keys take the rider off the rail.

#include "game/race/cEntity.h"

#include "game/base/CoreMaths.h"
#include "game/base/KeyInput.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"

using namespace race_maths;

namespace {

constexpr int32_t kTapWindowMs = 400;

// The last key of the combination buffer was this one, less than 400 ms ago.
bool tapped(int32_t key)
{
    if (TrickScoring::lastComboKey() != key)
        return false;
    int64_t age = TrickScoring::lastComboKeyAge();
    return age >= 0 && age < kTapWindowMs;
}

}

void cEntity::railBalanceStep(int32_t dt)
{
    // 1. The player's push, or a jump off.
    bool left = KeyInput::held(3) || tapped(3);
    bool right = !left && (KeyInput::held(4) || tapped(4));
    if (left) {
        int32_t push = RaceStatics::balancePush > 10000 ? RaceStatics::balancePush.get() : 10000;
        RaceStatics::balancePush = push + tolv::jshr(dt * 9000, 12);
    } else if (right) {
        int32_t push = RaceStatics::balancePush < -10000 ? RaceStatics::balancePush.get() : -10000;
        RaceStatics::balancePush = push - tolv::jshr(dt * 9000, 12);
    } else {
        bool fiveReleased = KeyInput::snapshotOf(5) < 0;
        if ((fiveReleased || KeyInput::held(7) || KeyInput::held(8)) && boostTimer < 1) {
            jumpOffRail(fiveReleased, KeyInput::held(7));
            return;
        }
        RaceStatics::balancePush = 0;
    }

    // 2. The rider's weight pulls away from upright (512); a key against the lean softens it.
    int32_t angle = RaceStatics::balanceAngle;
    int32_t deg = tolv::jshr(angle * 360, 11);
    int32_t quarter = CoreMaths::angleQuarter;
    int32_t lean = tolv::jshr(CoreMaths::cosFixed(quarter - (angle - quarter)) * 10000 + 2048, 12);
    if ((KeyInput::held(3) && deg < 85) || (KeyInput::held(4) && deg > 95))
        lean = lean / 10;
    RaceStatics::balanceLean = lean;

    // 3. Velocity, its magnitude kept within 8000..30000.
    int32_t v = RaceStatics::balanceVelocity + lean + RaceStatics::balancePush;
    if (v == 0)
        v = -8000;
    else if (v > 0)
        v = clampInt(v, 8000, 30000);
    else
        v = clampInt(v, -30000, -8000);
    RaceStatics::balanceVelocity = v;

    // 4. The first five steps do not move.
    if (RaceStatics::balanceDelay > -5) {
        RaceStatics::balanceDelay -= 1;
        RaceStatics::balanceVelocity = 0;
    }

    // 5.
    RaceStatics::balanceAngle += tolv::jdiv(RaceStatics::balanceVelocity, 1024);
}

void cEntity::jumpOffRail(bool keyFiveReleased, bool keySevenHeld)
{
    verticalSpeed = 2000;
    if (surfaceHeight > 0)
        height = surfaceHeight + 25;
    airborne = true;
    TrickScoring::clearComboKeys();
    endBalance();
    grinding = false;
    if (onObject) {
        if (objectSegment == 112 || objectSegment == 89)
            verticalSpeed = Game::jumpSpeedMin;
        onObject = false;
        height += 100;
    }
    RaceStatics::sprayJump = true;
    stopEffect();
    RaceStatics::balanceAngle = 512 + 15;
    boostTimer = 2800;
    if (keyFiveReleased) {
        // Straight off: the lateral position stays until the landing.
        slideVelocity = 1780;
        railLanding = true;
        railLeft = false;
        lateralVelocity = 0;
    } else {
        if (keySevenHeld) {
            lateralVelocity -= 500;
            driftVelocity -= 500;
            slideVelocity = 890;
        } else {
            lateralVelocity += 500;
            driftVelocity += 500;
            slideVelocity = -890;
        }
        railLeft = true;
        railLanding = false;
    }
    addRailDistance();
    recordTakeOff();
}

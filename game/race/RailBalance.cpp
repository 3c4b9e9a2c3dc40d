// The player's balance on a long rail (or a ridden object): the left and right keys push it, its
// own weight pulls it away from upright, and the jump keys take the rider off the rail.

#include "game/race/cEntity.h"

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
    if (left || right) {
        RaceStatics::pushBalance(dt, left);
    } else {
        bool fiveReleased = KeyInput::snapshotOf(5) < 0;
        if ((fiveReleased || KeyInput::held(7) || KeyInput::held(8)) && boostTimer < 1) {
            jumpOffRail(fiveReleased, KeyInput::held(7));
            return;
        }
        RaceStatics::releaseBalancePush();
    }

    // 2. The rider's weight, the velocity and the angle.
    RaceStatics::swingBalance(KeyInput::held(3), KeyInput::held(4));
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
            verticalSpeed = Game::fixed7;
        onObject = false;
        height += 100;
    }
    RaceStatics::suppressTakeOffSpray();
    stopEffect();
    RaceStatics::tipBalanceOnJumpOff();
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

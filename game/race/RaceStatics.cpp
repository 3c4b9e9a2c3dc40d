#include "game/race/RaceStatics.h"

#include "game/base/CoreMaths.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceMaths.h"
#include "game/race/cEntity.h"
#include "game/race/RaceProgressStatics.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"

void RaceStatics::initRaceStatics()
{
    slopeRangeUp = race_units::fixed(30);
    slopeRangeDown = race_units::fixed(30);
    gravityUp = Game::gravityUpStart;
    gravityDown = Game::gravityDownStart;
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
    ridingModeSwitched = true;
}

void RaceStatics::startBalance()
{
    balanceDelay = 0;
    balancePush = 0;
    balanceLean = 0;
    balanceVelocity = 0;
    balanceAngle = (90 * 2048) / 360;
    balanceActive = true;
}

void RaceStatics::pushBalance(int32_t dt, bool left)
{
    if (left) {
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
    int32_t deg = tolv::jshr(angle * 360, 11);
    int32_t quarter = CoreMaths::angleQuarter;
    int32_t lean = tolv::jshr(CoreMaths::cosFixed(quarter - (angle - quarter)) * 10000 + 2048, 12);
    if ((leftHeld && deg < 85) || (rightHeld && deg > 95))
        lean = lean / 10;
    balanceLean = lean;

    // Velocity, its magnitude kept within 8000..30000.
    int32_t v = balanceVelocity + lean + balancePush;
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

    balanceAngle += tolv::jdiv(balanceVelocity, 1024);
}

bool RaceStatics::drainBoostMeter(int32_t amount)
{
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
    fallSlideRight = distance;
    fallSlideStep = distance / 5;
}

void RaceStatics::startFallSlideLeft(int32_t distance)
{
    fallSlideLeft = distance;
    fallSlideStep = distance / 5;
}

#include "game/race/RaceStatics.h"

#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RidingModes.h"
#include "game/race/cEntity.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"

#include <algorithm>

namespace {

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

cEntity* RaceStatics::makePlayer()
{
    cEntity* made = cEntity::create(cEntity::kPlayer);
    if (tolv::exceptionPending() || !made)
        return nullptr;
    player = made;
    return made;
}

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
    if (viewOffset != to)
        viewOffset = RidingModes::lerpClamped(step, steps, from, to);
}

void RaceStatics::fillBoostMeter(int32_t comboPoints)
{
    int64_t boost = static_cast<int64_t>(boostMeter) + static_cast<int64_t>(comboPoints) * 4096 / 500;
    int32_t boostCap = Game::boostMeterMax;
    boostMeter = boost > boostCap ? boostCap : static_cast<int32_t>(boost);
}

void RaceStatics::startRace()
{
    viewOffset = -6;
    viewOffsetRest = -6;
    raceOver = 0;
    takeOffMarker = -1;
    takeOffTime = -1;
}

void RaceStatics::startRespawn(bool fromGap)
{
    respawnTimer = Game::recoverValue.get();
    if (fromGap)
        restartFromGap = true;
}

void RaceStatics::raiseViewOffset(int32_t by)
{
    viewOffset += by;
    if (viewOffset > 0)
        viewOffset = 0;
}

int32_t RaceStatics::stepFallSlides()
{
    int32_t step = fallSlideStep;
    int32_t move = 0;
    if (fallSlideRight > 0) {
        move += step;
        fallSlideRight -= step;
    }
    if (fallSlideLeft > 0) {
        move -= step;
        fallSlideLeft -= step;
    }
    return move;
}

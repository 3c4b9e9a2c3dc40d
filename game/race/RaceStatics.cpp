#include "game/race/RaceStatics.h"

#include "game/race/RaceConstants.h"
#include "game/race/cEntity.h"
#include "game/race/RaceProgressStatics.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/StaticClass.h"

#include <algorithm>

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

#include "game/race/RaceStatics.h"

#include "game/race/RaceConstants.h"
#include "game/race/cEntity.h"
#include "game/race/RaceProgressStatics.h"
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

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

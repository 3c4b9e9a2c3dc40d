// The race seam of the core set to the race states and the rider: the handlers of states 52 to
// 64, the gravity values, and the player's flags the key and touch input read.

#include "game/core/RaceStatesWiring.h"
#include "game/core/cGame.h"
#include "game/core/seams/RaceSeam.h"
#include "game/race/cEntity.h"

void wireRaceStates()
{
    RaceSeam::Hooks& r = RaceSeam::hooks();
    r.runRaceState = [](int32_t state) { cGame::runRaceState(state); };
    r.gravityUp = [] { return cGame::gravityUp.get(); };
    r.gravityDown = [] { return cGame::gravityDown.get(); };
    r.playerExists = [] { return cGame::player.get() != nullptr; };
    // Trick keys are recorded while the rider is in the air or riding a surface.
    r.playerInJumpOrAirborne = [] {
        cEntity* p = cGame::player;
        return p && (p->airborne || p->onSurface);
    };
    r.playerAirborne = [] {
        cEntity* p = cGame::player;
        return p && p->airborne;
    };
    r.clearPlayerFacing = [] {
        if (cEntity* p = cGame::player)
            p->facingLeft = false;
    };

}

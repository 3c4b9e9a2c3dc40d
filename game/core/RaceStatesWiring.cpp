// The race seam of the core set to the race states and the rider: the handlers of states 52 to
// 64, the gravity values, and the player's flags the key and touch input read.

#include "game/core/RaceStateHooks.h"
#include "game/core/RaceStatesWiring.h"
#include "game/core/cGame.h"
#include "game/core/seams/RaceSeam.h"
#include "game/race/cEntity.h"
#include "game/core/ResultsHooks.h"

RaceStateHooks::Hooks& RaceStateHooks::hooks()
{
    static Hooks s_hooks;
    return s_hooks;
}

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

    // The HUD and the overlays of the race renderer, and the results screen's menu.
    RaceStateHooks::Hooks& h = RaceStateHooks::hooks();
    h.paintHud = [] { cGame::paintHud(); };
    h.updateHorizon = [](int32_t dt) { cGame::updateHorizon(dt); };
    h.randomizeParticles = [] { cGame::randomizeParticles(); };
    h.prepareRaceOverlay = [] { cGame::prepareRaceOverlay(); };
    h.paintTouchAirControls = [] { cGame::paintTouchAirControls(); };
    h.paintTouchGroundControls = [] { cGame::paintTouchGroundControls(); };
    h.paintIconNumber = [](int32_t x, int32_t y) { cGame::paintIconNumber(x, y); };
    h.resultsMenuItem = [] { return cGame::resultsConfirm.get(); };
    // A "no" returns to the results menu: the statistics' own menu (item 8) or the main one.
    h.resumeResultsMenu = [] {
        cGame::subState = cGame::resultsConfirm == 8 ? 8 : 5;
        cGame::resultsPage = 5;
    };

    // The results screen's page set-up and the statistics pages.
    ResultsHooks::Hooks& results = ResultsHooks::hooks();
    results.setObjectiveCounter = [](int32_t objective) { cGame::setObjectiveCounter(objective); };
    results.setResultsPage = [](int32_t page) { cGame::setResultsPage(page); };
    results.openStatsPage = [] {
        cGame::statsPage = 0;
        cGame::pageAnimCounter = 0;
    };
    results.paintStatsPage = [] { cGame::paintStatsPage(); };
}

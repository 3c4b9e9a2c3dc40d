// The race states' hooks set to the race renderer's HUD and overlays and to the results screen.

#include "game/core/RaceStateHooks.h"
#include "game/core/RaceStatesWiring.h"
#include "game/core/cGame.h"
#include "game/core/ResultsHooks.h"

RaceStateHooks::Hooks& RaceStateHooks::hooks()
{
    static Hooks s_hooks;
    return s_hooks;
}

void wireRaceStates()
{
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

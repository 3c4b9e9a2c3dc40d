#pragma once
// Calls of the race states into painters and screens that are built apart from the game core:
// the race HUD and its overlays (the horizon, the particles, the touch controls) and the results
// screen. Each forwards to a hook; an unset hook does nothing, returns the value named beside it
// and logs "<subsystem>: <function> is not available yet" once (Seam.h).

#include "game/core/seams/Seam.h"

#include <cstdint>

struct RaceStateHooks {
    struct Hooks {
        // Race HUD and overlays.
        std::function<void()> paintHud;
        std::function<void(int32_t)> updateHorizon;
        std::function<void()> randomizeParticles;
        std::function<void()> prepareRaceOverlay;
        std::function<void()> paintTouchAirControls;
        std::function<void()> paintTouchGroundControls;
        // Results screen: the achieved points of the objective pop-up, the item chosen in the
        // results menu, and the way back into that menu after a "no" in the confirmation box.
        std::function<void(int32_t, int32_t)> paintIconNumber;
        std::function<int32_t()> resultsMenuItem;
        std::function<void()> resumeResultsMenu;
    };
    static Hooks& hooks();

    static void paintHud() { seam::call(hooks().paintHud, "race HUD", "cGame::paintHud"); }
    static void updateHorizon(int32_t dt) { seam::call(hooks().updateHorizon, "race HUD", "cGame::updateHorizon", dt); }
    static void randomizeParticles() { seam::call(hooks().randomizeParticles, "race HUD", "cGame::randomizeParticles"); }
    static void prepareRaceOverlay() { seam::call(hooks().prepareRaceOverlay, "race HUD", "cGame::prepareRaceOverlay"); }
    static void paintTouchAirControls() { seam::call(hooks().paintTouchAirControls, "race HUD", "cGame::paintTouchAirControls"); }
    static void paintTouchGroundControls()
    {
        seam::call(hooks().paintTouchGroundControls, "race HUD", "cGame::paintTouchGroundControls");
    }
    static void paintIconNumber(int32_t x, int32_t y) { seam::call(hooks().paintIconNumber, "results", "cGame::paintIconNumber", x, y); }
    // 0 (no item) while unavailable.
    static int32_t resultsMenuItem() { return seam::call(hooks().resultsMenuItem, "results", "results menu item", int32_t { 0 }); }
    static void resumeResultsMenu() { seam::call(hooks().resumeResultsMenu, "results", "results menu resume"); }
};

#pragma once
// The calls of the level load and the race unload into the parts of the race renderer that are
// built on their own: the spray and weather particle arrays and the race HUD's popup. Each hook
// that is not set logs "<function> is not available yet" once and does nothing, so a load runs
// through with what exists and says what is missing.

#include <functional>

struct LevelLoadHooks {
    struct Hooks {
        // Renderer: cGame::initSprayArrays, cGame::allocParticles (level load).
        std::function<void()> initSprayArrays;
        std::function<void()> allocParticles;
        // Renderer: drops the weather and the spray arrays (race unload).
        std::function<void()> freeRaceRenderState;
        // Race HUD: drops its popup animation instance (race unload).
        std::function<void()> dropRacePopup;
    };
    static Hooks& hooks();

    static void initSprayArrays();
    static void allocParticles();
    static void freeRaceRenderState();
    static void dropRacePopup();

    // Every hook unset and the reports cleared.
    static void reset();
};

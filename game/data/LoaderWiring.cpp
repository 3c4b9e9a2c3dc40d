/*
 * Fills the loader seam's hooks and the level-load hooks with capture-free lambdas that forward to
 * cGame's statics. Calling it again overwrites every hook it sets, which restores any faked ones.
 */
#include "game/data/LoaderWiring.h"

#include "game/core/cGame.h"
#include "game/core/seams/LoaderSeam.h"
#include "game/data/LevelLoadHooks.h"

void wireLoaderSeam()
{
    LoaderSeam::Hooks& h = LoaderSeam::hooks();
    // Each lambda only forwards its arguments and returns the step result unchanged, so the seam's
    // signatures must match cGame's.
    h.loadSpriteSlot = [](int32_t slot, bool build) { cGame::loadSpriteSlot(slot, build); };
    h.freeSpriteSlot = [](int32_t slot) { cGame::freeSpriteSlot(slot); };
    h.loadStartup = [](int32_t a, int32_t b, int32_t c) { cGame::loadStartup(a, b, c); };
    // The seam passes (sprite id, font slot), as the boot's only call (2, 2) reads either way.
    h.loadFont = [](int32_t spriteId, int32_t fontSlot) { cGame::loadFont(spriteId, fontSlot); };
    h.loadTextTable = [] { cGame::loadTextTable(); };
    h.loadFrontEndStep = [] { return cGame::loadFrontEndStep(); };
    h.reloadSpritesStep = [] { return cGame::reloadSpritesStep(); };
    h.reloadPlayerSpritesStep = [] { return cGame::reloadPlayerSpritesStep(); };
    h.loadLevelStep = [] { return cGame::loadLevelStep(); };
    h.unloadRace = [] { cGame::unloadRace(); };
    h.resetRaceState = [] { cGame::resetRaceState(); };
    h.leaveRace = [] { cGame::leaveRace(); };
    h.applyColourChoice = [](int32_t slot, int32_t part, int32_t choice, int32_t palette) {
        cGame::applyColourChoice(slot, part, choice, palette);
    };

    // The particle arrays and the HUD's popup belong to the race renderer.
    LevelLoadHooks::Hooks& level = LevelLoadHooks::hooks();
    level.initSprayArrays = [] { cGame::initSprayArrays(); };
    level.allocParticles = [] { cGame::allocParticles(); };
    // One race-unload hook releases both the weather and the spray arrays, in that order.
    level.freeRaceRenderState = [] {
        cGame::freeWeatherArrays();
        cGame::freeSprayArrays();
    };
    // Dropping the popup means clearing cGame::hudBanner, the same static that resetRaceState
    // clears.
    level.dropRacePopup = [] { cGame::hudBanner = nullptr; };
}

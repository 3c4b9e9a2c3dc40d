#pragma once
// Seam to the loaders: sprite and font slots, the start-up loads and the load-step machines of
// the front end, the reloads and the level, and the race unloads.

#include "game/core/seams/Seam.h"

class Object;

struct LoaderSeam {
    struct Hooks {
        std::function<void(int32_t, bool)> loadSpriteSlot;
        std::function<void(int32_t)> freeSpriteSlot;
        std::function<void(int32_t, int32_t, int32_t)> loadStartup;
        std::function<void(int32_t, int32_t)> loadFont;
        std::function<void()> loadTextTable;
        std::function<bool()> loadFrontEndStep;
        std::function<bool()> reloadSpritesStep;
        std::function<bool()> reloadPlayerSpritesStep;
        std::function<bool()> loadLevelStep;
        std::function<void()> unloadRace;
        std::function<void()> leaveRace;
        std::function<void()> resetRaceState;
        std::function<void(int32_t, int32_t, int32_t, int32_t)> applyColourChoice;
    };
    static Hooks& hooks();

    static void loadSpriteSlot(int32_t slot, bool build) { seam::call(hooks().loadSpriteSlot, "loaders", "cGame::loadSpriteSlot", slot, build); }
    static void freeSpriteSlot(int32_t slot) { seam::call(hooks().freeSpriteSlot, "loaders", "cGame::freeSpriteSlot", slot); }
    // The three arguments are not used by the load; start-up passes (0, -1, -1).
    static void loadStartup(int32_t a, int32_t b, int32_t c) { seam::call(hooks().loadStartup, "loaders", "cGame::loadStartup", a, b, c); }
    // Sprite spriteId of the open font pack into cGame::fonts[fontSlot].
    static void loadFont(int32_t spriteId, int32_t fontSlot) { seam::call(hooks().loadFont, "loaders", "cGame::loadFont", spriteId, fontSlot); }
    static void loadTextTable() { seam::call(hooks().loadTextTable, "loaders", "cGame::loadTextTable"); }
    // The step machines report done (true) while unavailable, so a sequence is not held up by
    // a loader that does not exist yet.
    static bool loadFrontEndStep() { return seam::call(hooks().loadFrontEndStep, "loaders", "cGame::loadFrontEndStep", true); }
    static bool reloadSpritesStep() { return seam::call(hooks().reloadSpritesStep, "loaders", "cGame::reloadSpritesStep", true); }
    static bool reloadPlayerSpritesStep()
    {
        return seam::call(hooks().reloadPlayerSpritesStep, "loaders", "cGame::reloadPlayerSpritesStep", true);
    }
    static bool loadLevelStep() { return seam::call(hooks().loadLevelStep, "loaders", "cGame::loadLevelStep", true); }
    static void unloadRace() { seam::call(hooks().unloadRace, "loaders", "cGame::unloadRace"); }
    static void leaveRace() { seam::call(hooks().leaveRace, "loaders", "cGame::leaveRace"); }
    static void resetRaceState() { seam::call(hooks().resetRaceState, "loaders", "cGame::resetRaceState"); }
    static void applyColourChoice(int32_t sprite, int32_t part, int32_t choice, int32_t flag)
    {
        seam::call(hooks().applyColourChoice, "loaders", "cGame::applyColourChoice", sprite, part, choice, flag);
    }
};

/*
 * Forwards each race HUD call to its hook in one shared table, created on first use by hooks().
 * Each call goes through seam::call with the area "race HUD" and a label for the missing-hook
 * report.
 */
#include "game/race/RaceHudHooks.h"

#include "game/core/seams/Seam.h"

RaceHudHooks::Hooks& RaceHudHooks::hooks()
{
    static Hooks s_hooks;
    return s_hooks;
}

void RaceHudHooks::showScorePopup(int32_t x, int32_t y, int32_t anim)
{
    seam::call(hooks().showScorePopup, "race HUD", "score popup", x, y, anim);
}

void RaceHudHooks::stepScreenShake() { seam::call(hooks().stepScreenShake, "race HUD", "screen shake step"); }

void RaceHudHooks::startScreenShake(int32_t duration, int32_t amplitudeX, int32_t amplitudeY, int32_t strength)
{
    seam::call(hooks().startScreenShake, "race HUD", "cGame::startScreenShake", duration, amplitudeX, amplitudeY, strength);
}

void RaceHudHooks::resetRaceHud() { seam::call(hooks().resetRaceHud, "race HUD", "race HUD reset"); }

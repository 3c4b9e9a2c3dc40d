/*
 * Installs the renderer's handlers into the race's hook tables. The race code then reaches spray
 * particles, score popups, screen shake and the HUD reset through these function slots, without
 * including renderer headers.
 */
#include "game/render/RenderWiring.h"

#include "game/core/SoundSettings.h"
#include "game/core/StateMachine.h"
#include "game/race/RaceHudHooks.h"
#include "game/race/RaceLinks.h"
#include "game/render/Particles.h"
#include "game/render/RaceHud.h"
#include "game/render/RaceOverlays.h"

void RenderWiring::wireRaceScene()
{
    RaceLinks::hooks().spawnSpray = [](int32_t x, int32_t y, int32_t a, int32_t b, bool big) { Particles::spawnSpray(x, y, a, b, big); };

    RaceHudHooks::Hooks& hud = RaceHudHooks::hooks();
    hud.showScorePopup = [](int32_t x, int32_t y, int32_t anim) { RaceHud::showScorePopup(x, y, anim); };
    // Each shake step is driven by the state machine's current frame tick.
    hud.stepScreenShake = [] { RaceOverlays::updateScreenShake(StateMachine::frameTick); };
    hud.startScreenShake = [](int32_t duration, int32_t ax, int32_t ay, int32_t strength) { SoundSettings::startScreenShake(duration, ax, ay, strength); };
    hud.resetRaceHud = [] { RaceHud::resetRaceHud(); };
}

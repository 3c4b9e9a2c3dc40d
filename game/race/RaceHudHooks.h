#pragma once
// Calls from the race simulation into the race HUD, which is built elsewhere: each forwards to a
// hook and, while the hook is unset, logs "race HUD: <function> is not available yet" once.

#include <cstdint>
#include <functional>

struct RaceHudHooks {
    struct Hooks {
        // The score popup of a finished combination: its position (drawn before the call) and
        // its animation (0 or 1; -1 shows no animation), made the banner when none is showing.
        std::function<void(int32_t x, int32_t y, int32_t anim)> showScorePopup;
        // The screen-shake step of the race update.
        std::function<void()> stepScreenShake;
        // cGame::startScreenShake(duration, amplitude x, amplitude y, strength).
        std::function<void(int32_t, int32_t, int32_t, int32_t)> startScreenShake;
        // Clears the HUD's race state at set-up (the hit effect, the screen translation).
        std::function<void()> resetRaceHud;
    };
    static Hooks& hooks();

    static void showScorePopup(int32_t x, int32_t y, int32_t anim);
    static void stepScreenShake();
    static void startScreenShake(int32_t duration, int32_t amplitudeX, int32_t amplitudeY, int32_t strength);
    static void resetRaceHud();
};

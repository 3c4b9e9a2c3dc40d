#pragma once
// The race HUD, drawn over the finished race scene once per frame in 640 x 480 screen
// coordinates with the screen-shake translation removed: the trick score with the points that
// fly into it, the career medal gauge with the next target, the race time and position, a
// banner message, the fork hint, the soft-key and menu icons, the letterbox bars of the start
// and end sequences, and the end-of-race result banner.
//
// Painting the HUD also moves its small clocks (the fly-in, the trick names, the result banner),
// except in the menu states 52 to 59 over a paused race, and counts the player's direction changes.
// Numbers and times are formatted into reused char[] buffers (HudText::hudTexts), so a
// race frame allocates nothing.

#include "game/sprites/ASpriteInstance.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class ASpriteInstance;

struct RaceHud {
    // Frames since the result banner started.
    static inline tolv::Static<int32_t> resultBannerTime;
    // The three-phase pulse: phase -1 idle, 0, 1, 2; its time, start delay and value.
    static inline tolv::Static<int32_t> hudPulsePhase;
    static inline tolv::Static<int32_t> hudPulseTime;
    static inline tolv::Static<int32_t> hudPulseDelay;
    static inline tolv::Static<int32_t> hudPulseValue;
    static inline tolv::Static<IntArray*> hudPulseDurations;

    static void paintHud();
    static void paintTrickScore();
    static void paintHudBanner();
    static void paintRaceTime();
    static void paintRacePosition();
    static void paintResultBanner();
    static void paintMedalGauge();
    // A grouped number in a sprite font, in the given palette.
    static void drawNumber(int32_t x, int32_t y, int32_t value, int32_t anchor, bool slanted, int32_t font, int32_t palette);
    static void updateHudPulse();
    static void stopHudPulse();
    // Quadratic ease-out from a (t = 0) to b (t >= d) over d steps.
    static int32_t easeOutQuad(int32_t t, int32_t d, int32_t a, int32_t b);
    // The race time as the HUD shows it: minutes, separator, two-digit seconds, decimal point,
    // tenths. Returns the length written to out (at most 40 units).
    static int32_t formatRaceTime(int64_t ms, char16_t* out);
    // The HUD's race state at race set-up: the hit effect, the screen shake and its translation
    // ended, the result banner's time restarted and the panorama's scroll put back to its start.
    static void resetRaceHud();
};

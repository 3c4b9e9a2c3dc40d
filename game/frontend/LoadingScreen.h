#pragma once
// The loading screens: while the front end or a race loads one step per frame, the state machine
// clears the screen and paints the menu background, a progress bar along the bottom with its
// percentage and label, and above it the current loading tip (a title and an icon list) or, in
// the second half of a level load, the hint text of the race.
//
// During a level load the first half shows the current tip; at half the tip index advances, so
// the next load shows the next tip (cycling through all of them), and the hint replaces the tip.

#include "game/frontend/ScreenFurniture.h"

#include <cstdint>

struct LoadingScreen {
    static constexpr int32_t kBarLeft = 86;
    static constexpr int32_t kBarWidth = 410;
    static constexpr int32_t kLevelLoadSteps = 348;

    // The current tip's title, the next tip, and whether the tip advanced in this level load.
    static inline tolv::Static<String*> tipTitle;
    static inline tolv::Static<int32_t> loadingTipIndex;
    static inline tolv::Static<int8_t> tipShown;

    // Black, frames 0 and 2 of sprite 4 when loaded, and the grey empty bar while the bar
    // sprite is not loaded.
    static void paintLoadingBackground(int32_t x, int32_t y);
    // The bar at y, done of total steps, with its tip or hint, percentage and label.
    static void paintLoadingBar(int32_t x, int32_t y, int32_t done, int32_t total);
    static void paintLoadingTip();
    static void nextLoadingTip();
    // The race hint: text 60 and icon text 61 in a quick race, the event goals in the career.
    static void paintTextScreen();
    // Animation 0 of sprite 22 at the screen centre (nothing calls it).
    static void paintLoadingAnim();
};

#pragma once
// The credits screen (game state 17): sixty-four text lines scroll upwards, two pixels a frame
// and four while the stylus is held, clipped below the title; from the main menu they loop until
// the back key, at the end of the career they run once and then go on (to the promotion teaser
// when the promotion has something to offer, else to the main menu). The state machine's own
// credits update starts the scroll at 392 and fetches the version text.

#include "game/frontend/ScreenFurniture.h"

#include <cstdint>

struct CreditsScreen {
    static constexpr int32_t kFirstText = 113;
    static constexpr int32_t kLastText = 176;
    static constexpr int32_t kVersionText = 114;
    static constexpr int32_t kStartY = 392;

    static void paintScreen17();
};

#pragma once
// Two rows of sprite frames: the stamp row of the objective pages (filled and empty stamps that
// drop into place one after the other) and the icons at the head of an icon text line.

#include "game/frontend/ScreenFurniture.h"

#include <cstdint>

class String;

struct IconRows {
    // The frame of kButtonSprite whose size is an icon's.
    static constexpr int32_t kIconSizeFrame = 25;
    // count stamps of sprite 5 ending at x = right, the first `filled` full; with d growing by
    // one a frame each stamp drops 3 pixels a frame into place, later ones from higher up.
    static void paintStampRow(int32_t count, int32_t filled, int32_t right, int32_t y, int32_t d);
    // The one to three icons of spec ("12" or "12, 7" or "12, 7, 3": frame numbers of sprite 7,
    // each read as the C library's atoi reads) at (x, y) and W + 10 apart; returns how many.
    static int32_t drawIconSequence(String* spec, int32_t x, int32_t y);
};

#pragma once
// The help screen: twelve pages, each a heading and a text box with icons, paged with two
// arrows. Game state 16 shows it full screen from the main menu; state 56 as a popup over the
// paused race (with the race's own texts). The right soft key goes back.

#include "game/frontend/ScreenFurniture.h"

#include <cstdint>

struct HelpScreen {
    static constexpr int32_t kPageCount = 12;

    // The page count and the first text, set by the help update.
    static inline tolv::Static<int32_t> helpPageCount;
    static inline tolv::Static<int32_t> helpFirstText;

    // Help update, states 16 and 56.
    static void handleMenuTouch();
    // Help picture, states 16 and 56.
    static void paintDescription();

    // The page's heading and body text ids, and the body's y and width, for the current state.
    struct Page {
        int32_t heading;
        int32_t body;
        int32_t y;
        int32_t width;
    };
    static Page helpPage(int32_t page);
};

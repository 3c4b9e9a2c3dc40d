#pragma once
// One frame of the game: one call of cGame::paint by the platform's synchronous repaint on the
// game thread. The frame takes the queued input, times itself, steps the game-state machine into
// the 640 x 480 landscape back buffer, turns the back buffer a quarter clockwise onto the
// 480 x 640 portrait screen in 48 tiles of 80 x 80, and ends with the key hold update and the
// state-entry flag.

#include "platform/lcdui/Graphics.h"
#include "runtime/Statics.h"

#include <cstdint>

struct FrameDriver {
    static constexpr int32_t kTile = 80;
    static constexpr int32_t kTransRot90 = 5;

    static inline tolv::Static<int64_t> previousFrameTime;
    static inline tolv::Static<int32_t> totalTime;
    // Milliseconds since the last release of a game key 1..14, wrapping to 0 past 2000.
    static inline tolv::Static<int64_t> idleTime;
    static inline tolv::Static<int64_t> frameWorkTime;

    static void runFrame(javax_microedition_lcdui_Graphics* screen);
    // The quarter turn: source pixel (sx, sy) lands at screen (479 - sy, sx).
    static void blitBackBuffer(javax_microedition_lcdui_Graphics* screen);
    // Applies the events the input queue holds for this frame.
    static void takeQueuedInput();
};

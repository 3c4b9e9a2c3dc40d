#pragma once
// One frame of the game: one call of cGame::paint by the platform's synchronous repaint on the
// game thread. The frame takes the queued input, times itself, steps the game-state machine into
// the 640 x 480 landscape back buffer, turns the back buffer a quarter clockwise onto the
// 480 x 640 portrait screen in 48 tiles of 80 x 80, and ends with the key hold update and the
// state-entry flag.
//
// How a frame ends the game when a state handler leaves an exception pending:
//   - an IOException (EOFException included) is the archive's data refused by a loader, which
//     has logged why (PackReader::logRefusal): the game stops. Sounds stop, the refusal line is
//     drawn on a black screen with the system font and logged once more as the reason of the
//     stop, and from then on each frame shows that screen until a tap or a key press, or kStopShowMs,
//     ends the game with exit status kExitDamagedData;
//   - any other exception is a fault of the game: it is logged with its stack trace, the last
//     good picture stays on screen and the game ends at once with exit status kExitFault.
// The frame loop (cGame::runPass) ends the game the same way when a throwable reaches it from
// outside the frame (endByFault). The ending is kept outside the managed heap, so the program reads it after the platform has
// shut down (exitStatus, endReason) and can tell either from a quit (status 0).

#include "platform/lcdui/Graphics.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <cstdint>
#include <string>

struct FrameDriver {
    static constexpr int32_t kTile = 80;
    static constexpr int32_t kTransRot90 = 5;

    static inline tolv::Static<int64_t> previousFrameTime;
    // The next frame's step is timed from now.
    static void timeNextFrameFrom(int64_t now) { previousFrameTime = now; }
    static inline tolv::Static<int32_t> totalTime;
    // Milliseconds since the last release of a game key 1..14, wrapping to 0 past 2000.
    static inline tolv::Static<int64_t> idleTime;
    static inline tolv::Static<int64_t> frameWorkTime;

    // Exit statuses of the program for the two endings that are no quit.
    static constexpr int kExitDamagedData = 3;
    static constexpr int kExitFault = 4;
    // How long the stop screen stays when nobody taps it.
    static constexpr int64_t kStopShowMs = 10000;

    // The line the stop screen shows; null while the game runs.
    static inline tolv::Static<String*> stopMessage;
    // Milliseconds the stop screen has been shown.
    static inline tolv::Static<int64_t> stopShownMs;

    // 0 while the game runs or after a quit; kExitDamagedData or kExitFault after a stop or fault.
    static int exitStatus();
    // What ended the game, for the console; empty after a quit.
    static std::string endReason();
    // Forgets an ending (a new game in the same process).
    static void clearEnding();

    static void runFrame(javax_microedition_lcdui_Graphics* screen);
    // The quarter turn: source pixel (sx, sy) lands at screen (479 - sy, sx).
    static void blitBackBuffer(javax_microedition_lcdui_Graphics* screen);
    // Applies the events the input queue holds for this frame.
    static void takeQueuedInput();
    // The stop screen: `message` wrapped to the picture's width under a heading, on black.
    static void paintStopScreen(javax_microedition_lcdui_Graphics* g, String* message);
    // Ends the game by the pending exception as a fault of the game: logs it with its stack
    // trace, clears it, sets the ending to kExitFault and the game state to its end.
    static void endByFault();

private:
    // The frame after a handler left `failure` pending: a stop for refused data or a fault.
    static void endByException(javax_microedition_lcdui_Graphics* screen);
    // A frame of the stop screen; ends the game on a tap or key, or after kStopShowMs.
    static void runStopFrame(javax_microedition_lcdui_Graphics* screen);
};

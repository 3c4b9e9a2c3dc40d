#pragma once
// The input events as the game thread applies them, taken from the input queue at the start of a
// frame: a key press starts the key's hold and, in a race, decides whether the trick combo
// records; a stylus press in a race becomes the key of the touch control under it, and on the
// promotion screen goes to that screen's actions. The end of every frame advances the key holds
// (updateKeyHold), which also feeds the held keys to the trick combo.

#include <cstdint>

struct InputEvents {
    static void onKeyPressed(int32_t keyCode);
    // The key's release, then, when the player's trick-key reset flag is set, the trick
    // combination's recorded keys cleared.
    static void onKeyReleased(int32_t keyCode);
    // End of every frame: the snapshot, the hold counters, the soft keys' auto-release.
    static void updateKeyHold();

    static void onPointerPressed(int32_t x, int32_t y);
    static void onPointerDragged(int32_t x, int32_t y);
    static void onPointerReleased(int32_t x, int32_t y);
};

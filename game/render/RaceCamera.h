#pragma once
// The race camera: its placement once per frame behind the player, the translation and clip helpers
// that keep absolute rectangles in untranslated screen coordinates while the back buffer is shaken
// or letterboxed, and the colour helpers of the race painters.

#include "runtime/Statics.h"

#include <cstdint>

struct RaceCamera {
    // The eye's lateral position relative to the centre line at the start of its segment.
    static inline tolv::Static<int32_t> cameraX;
    // The speed at which a pull-back grows; back at RenderStatics::pullBackStartSpeed while none
    // runs.
    static inline tolv::Static<int32_t> pullBackSpeed;
    // The segments the eye stepped back from the player's this frame.
    static inline tolv::Static<int32_t> eyeStepsBack;
    // The steps a walk from the eye's segment forward to the player takes at least: on a loop no
    // longer than the eye's steps back, where the player's segment comes round again before the
    // player is reached, those steps; else 0, and the walk ends where it first meets his segment.
    static int32_t stepsRoundTheLoopToPlayer();

    // Places the eye for this frame (nothing in game states 52..59).
    static void updateCamera();
    // Translates the back buffer so that its translation is (x, y) and stores that offset.
    static void setCameraTranslation(int32_t x, int32_t y);
    // setClip / clipRect of a rectangle given in untranslated screen coordinates.
    static void setClipInCamera(int32_t x, int32_t y, int32_t w, int32_t h);
    static void clipRectUnshaken(int32_t x, int32_t y, int32_t w, int32_t h);
    // rgb1 at a < 1, rgb0 at a >= 256, else the per-channel blend; alpha always 0xFF.
    static int32_t mixColour(int32_t rgb0, int32_t rgb1, int32_t a);
    // d added to each channel, each clamped to 0..255; alpha 0xFF.
    static int32_t brightenColour(int32_t rgb, int32_t d);
    static void paintCachedFrameAt(int32_t slot, int32_t scale, int32_t x, int32_t y, int32_t flags);
    // One cell of the 3 x 3 grid of cached rider frames: slot (rider mod 3) x 3 + column.
    static void drawGridFrame(int32_t rider, int32_t column, int32_t scale, int32_t x, int32_t y, int32_t flags);

    // The segment after s along the branch a rider takes (forkBranch 1 = the right branch), and
    // the segment before s for an eye stepping back; both wrap around the loop.
    static int32_t nextSegmentForRider(int32_t s, int32_t forkBranch);
    static int32_t previousSegmentForEye(int32_t s);
};

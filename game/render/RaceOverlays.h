#pragma once
// What sits between the race scene and the HUD: the screen shake, which moves the whole race
// picture by translating the back buffer's Graphics; the clip and translation resets the
// painters call before drawing in plain screen coordinates; the on-screen touch controls; and the
// balance gauge, a dial with a needle the race shows while the rider keeps balance on a rail.
//
// The touch controls are drawn at the marker points of sprite 7's layout frames, the points the
// race's touch hit tests use. A layout whose marker list is missing or shorter than the points a
// control needs leaves that control out.

#include <cstdint>

struct RaceOverlays {
    static constexpr int32_t kControlsSprite = 7;
    static constexpr int32_t kDialSprite = 20;

    // One shake step: the picture jumps to alternate sides with an amplitude falling linearly to
    // 0 over the duration; at its end the translation is removed. A shake of no duration ends.
    static void updateScreenShake(int32_t dt);
    static void stopScreenShake();
    // Translates the back buffer back by the applied offset; both offsets become 0.
    static void removeTranslation();
    // Clip := the full 640 x 480 screen whatever the translation.
    static void resetClip();
    // In race phase 1 and above: translation removed, clip reset, palette 3 on font 1.
    static void prepareRaceOverlay();
    static void paintTouchGroundControls();
    static void paintTouchAirControls();
    static void paintBalanceGauge();
    // A point turned by angle (2048 per turn) about (cx, cy), rounded.
    static int32_t rotateX(int32_t x, int32_t y, int32_t angle, int32_t cx, int32_t cy);
    static int32_t rotateY(int32_t x, int32_t y, int32_t angle, int32_t cx, int32_t cy);
};

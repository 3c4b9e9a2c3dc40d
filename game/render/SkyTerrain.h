#pragma once
// The back two layers of the race scene. The sky band is a solid sky colour, a horizontally
// scrolling panorama (frame 0 of the sky sprite, drawn twice when it wraps) and a ground colour
// below it. The terrain fills, row by row from far to near, the ground left and right of the
// track out to the screen edges, shaped by each row's side profile (flat, a drop to a floor
// below, or a bank rising beside the track), fogged 2 percent toward white per row, with the
// narrow shoulders beside the track edges. Everything comes from the projection's row tables;
// the only projection here is of the profile points.

#include <cstdint>

struct SkyTerrain {
    // The texture of the banner across the far row at the end of a drop zone.
    static constexpr int32_t kZoneBannerTile = 22;

    static void paintSkyBand();
    static void drawTerrain(bool mainPass);
    // Level load: the panorama's width from frame 0 of the sky sprite and its scroll at race
    // start, 320 - width / 2 (width 0, and no panorama drawn, without a sky sprite).
    static void initSkyBand();
    // The far band's position for this frame (the race's backdrop update).
    static void updateHorizon(int32_t dt);
    // The per-channel lightening of a bank by row i: c + (255 - c) x i / 15, clamped to 0..255.
    static int32_t lightenForRow(int32_t rgb, int32_t i);
};

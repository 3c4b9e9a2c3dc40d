#pragma once
// The view of the race: the eye that follows the player (its segment and place on it, heading,
// lateral offset, lift, tilt, pitch, distance, focal length and horizon), the projection of the
// visible rows that places riders on the screen, and the banner the HUD shows. The race moves
// the eye and raises the banners; the renderer projects the rows and draws what is here.

#include "game/sprites/ASpriteInstance.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class cEntity;

struct RaceView {
    // ---- Race camera --------------------------------------------------------------------------
    static inline tolv::Static<int32_t> cameraSegment;
    static inline tolv::Static<int32_t> cameraSubPosition;
    // Heading of the view relative to the track direction at the start of the eye's segment.
    static inline tolv::Static<int32_t> cameraHeading;
    static inline tolv::Static<int32_t> cameraPitch;
    // Height of the eye above the rider's point on the track.
    static inline tolv::Static<int32_t> cameraDistance;
    // Smoothed extra eye height following the rider's jumps.
    static inline tolv::Static<int32_t> cameraLift;
    static inline tolv::Static<int32_t> cameraLateralShift;
    static inline tolv::Static<int32_t> focalLength;
    static inline tolv::Static<int32_t> horizonY;
    static inline tolv::Static<int32_t> cameraTilt;
    static inline tolv::Static<int32_t> previousCameraSegment;
    // The camera position and heading of the previous race step, and the player's lateral
    // position at the race set-up: kept by the race, read by nothing.
    static inline tolv::Static<int32_t> previousCameraSubPosition;
    static inline tolv::Static<int32_t> previousCameraHeading;
    static inline tolv::Static<int32_t> cameraLateral;
    static inline tolv::Static<int32_t> curveLeanTarget;
    static inline tolv::Static<int32_t> curveLean;
    static inline tolv::Static<int8_t> pullBackActive;
    static inline tolv::Static<int32_t> pullBackDistance;
    // The camera-lift latch of the race update: set when the lift first leaves 0 (the pull-back
    // starts), clear again once the lift is back at 0 with no camera ease and no surface camera.
    static inline tolv::Static<int8_t> liftLatched;
    // The eye's step of the race update, after the riders moved: the horizon from the last tilt,
    // the eye's place kept as the previous one, no lateral shift; then the lift follows the
    // player's height over the platform he rides and the tilt follows his jump.
    static void followPlayer(cEntity* player, int32_t dt);
    // The player stands on a platform: the lift is its height at once.
    static void liftToPlatform(int32_t height) { cameraLift = height; }

    // ---- The visible rows, projected from the eye ---------------------------------------------------
    static inline tolv::Static<IntArray*> rowStepX;
    static inline tolv::Static<IntArray*> rowStepZ;
    static inline tolv::Static<IntArray*> rowStepY;
    static inline tolv::Static<IntArray*> rowDrop;
    // int[2R + 3]
    static inline tolv::Static<IntArray*> rowX;
    static inline tolv::Static<IntArray*> rowZ;
    static inline tolv::Static<IntArray*> rowY;
    // The topmost screen line the track painted so far covers.
    static inline tolv::Static<int32_t> trackTopY;

    // ---- Touch controls ----------------------------------------------------------------------
    // Set with the rider's airborne flag when a ramp launches the player: the air layout then
    // draws neither its second control nor the highlight.
    static inline tolv::Static<bool> airControlHidden;
    // The rider is reset or lands: the air layout draws all its controls again.
    static void showFullAirControls() { airControlHidden = false; }
    // A ramp launches the player.
    static void showReducedAirControls() { airControlHidden = true; }

    // ---- The banner ------------------------------------------------------------------------------
    // The banner animation and the text drawn over it (none: null).
    static inline tolv::Static<ASpriteInstance*> hudBanner;
    static inline tolv::Static<CharArray*> hudBannerText;
    static inline tolv::Static<int32_t> hudBannerX;
    static inline tolv::Static<int32_t> hudBannerY;
    static inline tolv::Static<int32_t> hudBannerFont;
    static inline tolv::Static<int32_t> hudBannerExtra;

    // The HUD's banner: an animation, with an optional text line drawn at (x, y) in a font.
    static void setHudBanner(ASpriteInstance* instance);
    static void setHudBannerText(CharArray* text, int32_t x, int32_t y, int32_t font, ASpriteInstance* instance, int32_t extra);
    // A trick's score popup at (x, y), its time restarted: animation 0 or 1 of the popup (a
    // negative animation keeps the popup's animation), and the HUD's banner when none is showing.
    static void showScorePopup(int32_t x, int32_t y, int32_t anim);
};

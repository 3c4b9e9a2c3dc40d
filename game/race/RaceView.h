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
    // The pitch level (GO); or following the slope of the eye's segment by share / 4096 of the
    // way, raised by lift.
    static void levelCamera() { cameraPitch = 0; }
    static void followSlope(int32_t slope, int32_t share, int32_t lift) { cameraPitch += (((slope - cameraPitch) * share) >> 12) + lift; }
    // Height of the eye above the rider's point on the track.
    static inline tolv::Static<int32_t> cameraDistance;
    // One step of the distance's ease after a landing: step of steps from one distance to
    // another, left alone once there.
    static void easeCameraDistance(int32_t step, int32_t steps, int32_t from, int32_t to);
    // The eye at a distance; a countdown step's: the eye pitched to `pitch` and closed in by
    // approach + offset, back at nearest + offset once nearer than `nearest`; a riding-mode
    // switch's, with `left` of twice `span` to go: out by 40 in its first third, in by 40 in its
    // last (never nearer than `nearest`); a gear's, `left` of `span` to go: eased to target +
    // offset.
    static void placeCameraAt(int32_t distance) { cameraDistance = distance; }
    static void closeInForCountdown(int32_t pitch, int32_t approach, int32_t offset, int32_t nearest);
    static void swingForModeSwitch(int32_t left, int32_t span, int32_t nearest);
    static void easeDistanceToGear(int32_t target, int32_t offset, int32_t left, int32_t span);
    // Smoothed extra eye height following the rider's jumps.
    static inline tolv::Static<int32_t> cameraLift;
    // A drop of `depth` (negative) under the eye's new segment: the lift keeps the eye's height.
    static void keepEyeOverDrop(int32_t depth) { cameraLift -= depth; }
    // The player leaves a ramp or a rail that far above the track: the eye rises with him.
    static void liftCamera(int32_t height) { cameraLift += height; }
    static inline tolv::Static<int32_t> cameraLateralShift;
    static inline tolv::Static<int32_t> focalLength;
    // The focal length eased to a gear's, `left` of `span` to go.
    static void easeFocalToGear(int32_t focal, int32_t left, int32_t span);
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
    // The player's reset: no lean into a bend.
    static void levelCurveLean()
    {
        curveLeanTarget = 0;
        curveLean = 0;
    }
    // A new race: the eye at (segment, sub-position) at the player's lateral place, level,
    // untilted and unshifted, with no lift nor pull-back, at its start distance and focal length
    // (no earlier step to have come from); the horizon and the track's top line at their start;
    // no lap completed; no banner.
    static void startRace(int32_t eyeSegment, int32_t eyeSubPosition, int32_t lateral);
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

    // The eye of this frame: its segment, its place on it and the view's heading.
    static void placeEye(int32_t segment, int32_t subPosition, int32_t heading)
    {
        cameraSegment = segment;
        cameraSubPosition = subPosition;
        cameraHeading = heading;
    }
    // The lean the view eases toward: the curve ahead of the player's new segment.
    static void aimCurveLean(int32_t target) { curveLeanTarget = target; }
    // Moves the lean toward its target by k / 4096 of the way (a lean toward no curve that is
    // within 10 of straight snaps to 0) and returns it.
    static int32_t easeCurveLean(int32_t k);
    // The pull-back grows by `distance` (shrinks when negative) and ends when nothing is left.
    static void growPullBack(int32_t distance);

    // ---- The visible rows, projected from the eye ---------------------------------------------------
    static inline tolv::Static<IntArray*> rowStepX;
    static inline tolv::Static<IntArray*> rowStepZ;
    static inline tolv::Static<IntArray*> rowStepY;
    static inline tolv::Static<IntArray*> rowDrop;
    // int[2R + 3]
    static inline tolv::Static<IntArray*> rowX;
    static inline tolv::Static<IntArray*> rowZ;
    static inline tolv::Static<IntArray*> rowY;
    // The projected rows' tables for `visibleRows` rows a pass, made for a race and dropped when
    // it is left.
    static void makeProjectedRows(int32_t visibleRows);
    static void dropProjectedRows();
    // The topmost screen line the track painted so far covers.
    static inline tolv::Static<int32_t> trackTopY;
    static void markTrackTop(int32_t y) { trackTopY = y; }

    // ---- Touch controls ----------------------------------------------------------------------
    // Set with the rider's airborne flag when a ramp launches the player: the air layout then
    // draws neither its second control nor the highlight.
    static inline tolv::Static<bool> airControlHidden;
    // The rider is reset or lands: the air layout draws all its controls again.
    static void showFullAirControls() { airControlHidden = false; }
    // A ramp launches the player.
    static void showReducedAirControls() { airControlHidden = true; }

    // ---- The banner ------------------------------------------------------------------------------
    // The banner animation and the text drawn over it (none: null). A race starts without one:
    // a banner belongs to the race that raised it.
    static inline tolv::Static<ASpriteInstance*> hudBanner;
    // The banner's animation let go when the race is left (its text and place stay).
    static void dropHudBanner();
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

    // ---- The lap banner's two words ------------------------------------------------------------
    // -1 from the first lap the player completes in a race; kept, read by nothing.
    static inline tolv::Static<int32_t> raceWord;
    static void markLapCompleted() { raceWord = -1; }
    // The lap banner counts down and shows only while this is -1. No part of the race sets it,
    // so it stays 0 and the banner is not shown.
    static inline tolv::Static<int32_t> secondRaceWord;
};

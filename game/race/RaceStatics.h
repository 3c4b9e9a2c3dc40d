#pragma once
// The statics of the rider simulation: the race's entities, the take-off and rail records
// the scoring reads, the riding mode, gravity, the rail balance, the player control's flags and
// timers, the spray flags and the fall slide that the game-state machine plays out.

#include "game/base/GameTables.h"
#include "game/race/cEntity.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct RaceStatics {
    // ---- Entities ------------------------------------------------------------------------------
    static constexpr int32_t kOpponentSlots = 5;
    static constexpr int32_t kTrackObjectSlots = 5;
    static inline tolv::Static<cEntity*> player;
    // Object[5] of cEntity.
    static inline tolv::Static<ObjectArray*> opponents;
    static inline tolv::Static<ObjectArray*> trackObjects;
    // The level load's riders: the player (kept only when made; null when not), then the track
    // objects and the opponents, each opponent a copy of the player half as long. A table is kept
    // only when all its entities were made.
    static cEntity* makePlayer();
    static void makeTrackObjectsAndOpponents();
    // The race's entities released (their parameter tables dropped) and let go: the player, the
    // opponents that raced and every track object, then both tables.
    static void dropEntities();
    // Whether there is a player and he is in the air: the touch input shows the air controls.
    static bool playerAirborne();
    // Whether there is a player and he is in the air or riding a surface: the key input records
    // trick keys only then.
    static bool playerInAirOrOnSurface();
    // The player, if there is one, faces right again (before a race's countdown).
    static void clearPlayerFacing();
    // Leaves the track objects out of the scene and stops the speed lines. Nothing sets it: 0.
    static inline tolv::Static<int8_t> hideTrackObjects;

    // ---- Take-off and rail records (read by the scoring) ---------------------------------------
    static inline tolv::Static<int32_t> takeOffPosition;
    static inline tolv::Static<int32_t> takeOffMarker;
    static inline tolv::Static<int64_t> takeOffTime;
    static inline tolv::Static<int32_t> railStartPosition;
    static inline tolv::Static<int32_t> railStartMarker;
    static inline tolv::Static<int32_t> railDistance;
    // The player takes off at a track position (segment x 256 + sub-position) at a race time in
    // ms; no marker is passed yet.
    static void recordTakeOff(int32_t position, int64_t timeMs);
    // The rail ride ends at a track position (or at the start marker when one was passed): the
    // distance from its start, 0 when it does not count (the rider fell, or no rail was started).
    static int32_t measureRailRide(bool counts, int32_t endPosition);
    // The take-off time of the jump a landing ends (-1 when the rider did not take off since the
    // last landing); the take-off is used up, so a later landing is no jump of its own.
    static int64_t endTakeOff();
    // The player gets onto a rail or an object at position (segment x 256 + sub-position): a new
    // rail record without a marker and with no distance yet.
    static void startRailRecord(int32_t position);

    // ---- Riding modes --------------------------------------------------------------------------
    // 0 ordinary riding, 1 the fast stance.
    static inline tolv::Static<int32_t> ridingMode;
    // Mode 1 was entered (stays set until the mode is left or the rider cruises).
    static inline tolv::Static<bool> ridingModeSwitched;
    // Back to ordinary riding, the switch forgotten (a rider reset, a landing).
    static void backToOrdinaryRiding()
    {
        ridingMode = 0;
        ridingModeSwitched = false;
    }
    // The mode the player's last landing came down in, for the landing's animation (the landing
    // itself drops mode 1 before the animation is chosen).
    static inline tolv::Static<int32_t> landingMode;
    // The player lands: the mode he came down in is kept, and mode 1 drops back to ordinary
    // riding.
    static void landInMode()
    {
        landingMode = ridingMode;
        if (ridingMode == 1)
            backToOrdinaryRiding();
    }
    // The player rides in mode (0 or 1) from now on.
    static void rideInMode(int32_t mode) { ridingMode = mode; }
    // The player's tuck reached the fast stance's switching speed: he takes the stance unless he
    // is charging a jump, and the switch counts as made either way.
    static void reachFastStance(bool takeStance);
    // The player cruises or brakes: the switch no longer counts as made.
    static void forgetStanceSwitch() { ridingModeSwitched = false; }
    // 30.0: slope degrees above and below level that count in the boost fraction.
    static inline tolv::Static<int32_t> slopeRangeUp;
    static inline tolv::Static<int32_t> slopeRangeDown;

    // ---- Motion --------------------------------------------------------------------------------
    // 20.0 and 10.0: gravity while the height grows and while it falls.
    static inline tolv::Static<int32_t> gravityUp;
    static inline tolv::Static<int32_t> gravityDown;

    // ---- Rails and the balance -----------------------------------------------------------------
    static inline tolv::Static<bool> balanceActive;
    // 2048 units per turn; 512 is upright.
    static inline tolv::Static<int32_t> balanceAngle;
    static inline tolv::Static<int32_t> balancePush;
    static inline tolv::Static<int32_t> balanceLean;
    static inline tolv::Static<int32_t> balanceVelocity;
    // Frames before the balance moves: counts from 0 down to -5.
    static inline tolv::Static<int32_t> balanceDelay;
    // The player gets onto a rail or an object: the balance starts upright and still, and runs;
    // endBalance stops it upright and still again (no push, lean, velocity nor delay).
    static void startBalance();
    static void endBalance();
    // The player is off the rail or the object: the balance stops where it is.
    static void stopBalance() { balanceActive = false; }
    // The push of the left (or right) key held for dt: at least 10000 that way, growing with the
    // time held; and no push while neither key is held.
    static void pushBalance(int32_t dt, bool left);
    static void releaseBalancePush() { balancePush = 0; }
    // The balance's own step: the rider's weight pulls it away from upright (a key held against
    // the lean softens the pull), its velocity keeps a magnitude of 8000..30000, its first five
    // steps do not move, and the angle follows the velocity.
    static void swingBalance(bool leftHeld, bool rightHeld);
    // A jump off a rail leaves the balance just past upright.
    static void tipBalanceOnJumpOff() { balanceAngle = 512 + 15; }
    // The ramps the player got onto in this race (the kicker bonus compares it).
    static inline tolv::Static<int32_t> rampsEntered;
    static void countRampEntered() { rampsEntered += 1; }
    // The camera's vertical view offset, eased towards cEntity::viewOffsetTarget after a landing
    // and on surfaces; and the one it returns to when the rider leaves a surface.
    static inline tolv::Static<int32_t> viewOffset;
    static inline tolv::Static<int32_t> viewOffsetRest;
    // One step of the ease after a landing: step of steps from one offset to another, left alone
    // once there.
    static void easeViewOffset(int32_t step, int32_t steps, int32_t from, int32_t to);
    // The view offset goes back to the one kept when the rider got onto an object, or to the
    // rest offset when he leaves a surface.
    static void returnViewFromObject() { viewOffset = cEntity::viewOffsetTarget.get(); }
    static void returnViewToRest() { viewOffset = viewOffsetRest.get(); }
    // The countdown raises the view offset by `by`, never above 0.
    static void raiseViewOffset(int32_t by);
    // On an object the eye drops to -20.
    static void lowerViewOnObject() { viewOffset = -20; }

    // ---- Rider states --------------------------------------------------------------------------
    static inline tolv::Static<int32_t> fallCount;
    static void countFall() { fallCount += 1; }

    // ---- Player control ------------------------------------------------------------------------
    static inline tolv::Static<bool> autoPilot;
    // The rider is steered to the centre line (the countdown, the ride-out after the finish), or
    // by the player again.
    static void engageAutoPilot() { autoPilot = true; }
    static void releaseAutoPilot() { autoPilot = false; }
    // At most Game::fixed10; filled by trick combinations.
    static inline tolv::Static<int32_t> boostMeter;
    // A finished combination of tricks fills the meter by its points (500 points a whole unit).
    static void fillBoostMeter(int32_t comboPoints);
    // Takes amount from the boost meter: false, and the meter empty, when it held less.
    static bool drainBoostMeter(int32_t amount);
    // Time left of the focal length's ease back to its race value (set by the rider's states,
    // run down by the race state).
    static inline tolv::Static<int32_t> cameraEaseRemaining;
    static void startFocalEase(int32_t time) { cameraEaseRemaining = time; }
    static void runDownFocalEase(int32_t dt) { cameraEaseRemaining = cameraEaseRemaining - dt < 0 ? 0 : cameraEaseRemaining - dt; }

    // ---- Spray ---------------------------------------------------------------------------------
    static inline tolv::Static<bool> sprayArc;
    static inline tolv::Static<bool> sprayLong;
    static inline tolv::Static<bool> sprayDone;
    static inline tolv::Static<bool> sprayJump;
    // A ramp jump taken with the jump key held throws a longer take-off spray.
    static void lengthenTakeOffSpray() { sprayLong = true; }
    // At a landing the take-off's arc is over and the landing's spray is still to come.
    static void readyLandingSpray()
    {
        sprayArc = false;
        sprayDone = false;
    }
    // All four off (the level load and every race start).
    static void clearSprayFlags();
    // The take-off spray is thrown: its puffs fly in an arc, and the jump throws no more.
    static void noteTakeOffSpray();
    // The landing spray is thrown; on the ground again, the next take-off or landing throws its
    // own.
    static void noteLandingSpray() { sprayDone = true; }
    static void rearmSpray() { sprayDone = false; }
    static void endLongSpray() { sprayLong = false; }
    // A jump off a rail throws no take-off spray; the landing ends that.
    static void suppressTakeOffSpray() { sprayJump = true; }
    static void allowTakeOffSpray() { sprayJump = false; }

    // ---- Fall slide (played out by the game-state machine) -------------------------------------
    static inline tolv::Static<int32_t> lateralNudgeLeft;
    static inline tolv::Static<int32_t> lateralNudgeRight;
    static inline tolv::Static<int32_t> lateralNudgeStep;
    // One step of the slides still to go, right then left: the player's sideways move.
    static int32_t stepFallSlides();
    // A hard hit slides the fallen player distance to the right (or the left), a fifth of it
    // per step.
    static void startFallSlideRight(int32_t distance);
    static void startFallSlideLeft(int32_t distance);

    // Start values of the statics above (riding-mode ranges, gravity, balance upright).
    static void initRaceStatics();

    // ---- The end -------------------------------------------------------------------------------
    // Set when the race-end state takes over after the finish; the HUD and the riders read it.
    static inline tolv::Static<int8_t> raceOver;
    // A new race (also a restart on the same riders): the view offset at its rest, the race not
    // over, no take-off, rail ride or landing mode yet (a landing before the first jump is no
    // jump), no fall, ramp or boost counted, the balance, the spray, the fall slide and the
    // respawn at rest, no focal ease and no autopilot.
    static void startRace();
    static void markRaceOver() { raceOver = 1; }
    static void clearRaceOver() { raceOver = 0; }

    // ---- Fall and respawn -----------------------------------------------------------------------
    // A fall is being handled in state 64 (the restart from a gap): the rider fell into a gap and
    // restarts past the last safe segment (the rider physics raises it).
    static inline tolv::Static<bool> respawning;
    static void gapRestartDone() { respawning = false; }
    // Time left of the respawn's black screen: started, counted down by dt (the time left), or
    // skipped.
    static inline tolv::Static<int32_t> respawnTimer;
    // The fallen player has come to rest: the respawn's black screen starts, after a fall into a
    // gap with a restart past the last safe segment.
    static void startRespawn(bool fromGap);
    static void startRespawnTimer(int32_t time) { respawnTimer = time; }
    static int32_t countDownRespawn(int32_t dt) { return respawnTimer -= dt; }
    static void skipRespawnWait() { respawnTimer = -1; }

    // The last segment of the current run of drop-zone segments, read by the respawn. The terrain
    // painter notes it with noteSafeSegment. It lives across races: it belongs to the track the
    // painter draws, not to a race, and the painter notes each run's end as it comes into view.
    static inline tolv::Static<int32_t> lastSafeSegment;
    static void noteSafeSegment(int32_t segment) { lastSafeSegment = segment; }
};

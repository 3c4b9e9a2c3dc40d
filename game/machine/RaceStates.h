#pragma once
// The race states of the game-state machine: the countdown that starts a race (63), the race
// itself (60) with the finish and the way back to the results, the end pause (61, 62), the fall
// and respawn (64), and the menus that open over the frozen race: pause menu (52), confirmation
// box (53), options (54), retry question (55), help page (56) and objectives pop-up (58). Also
// the two results-page operations the results screen calls.
//
// A race runs 49 -> 63 (countdown phases 0, 1, 5, 6, 7, 8) -> 60. A fall goes through 64 and
// back to 60. The prologue's pause opens 52 over any state from 60 on; 51 goes back to the saved
// race state. The finish sets raceOver within 60; once the rider has stopped and the finish
// music is over, 40 reloads the front end and returns to 42 (the results).
//
// Times are fixed-point seconds (4096 = 1 s) unless a name ends in Ms.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"
#include "runtime/String.h"

#include <cstdint>

struct RaceStates {
    // Countdown phases.
    enum : int32_t { kPhaseStart = 0, kPhaseApproach = 1, kPhaseThree = 5, kPhaseTwo = 6, kPhaseOne = 7, kPhaseGo = 8 };
    // Cache slots of the overlays: the three countdown steps and GO.
    enum : int32_t { kSlotThree = 20, kSlotTwo = 19, kSlotOne = 18, kSlotGo = 21 };
    // Pause-menu actions (also the items' text ids).
    enum : int32_t {
        kActionResume = 3,
        kActionHelp = 4,
        kActionOptions = 5,
        kActionRestart = 6,
        kActionLeave = 7,
        kActionQuit = 8,
        kActionObjectives = 18,
    };

    // After the finish the results wait for the rider to stop, at least this long (music on /
    // off), and for the finish music to end; a player that never reports its end, or a rider
    // that never stops, holds them no longer than kRaceOverTimeout after the finish. A rider
    // whose standing gear has a speed (the demo's slow-brake speed) rides on at it and never
    // stops, so after most races this time-out ends the ride-out: a second after the finish
    // music (about six seconds) has ended.
    static constexpr int32_t kRaceOverWaitMusic = 6500;
    static constexpr int32_t kRaceOverWaitSilent = 4000;
    static constexpr int32_t kRaceOverTimeout = 7 * 4096;
    // (2500 << 12) / 1000: the start's control timer set at GO.
    static constexpr int32_t kStartControlTime = (2500 << 12) / 1000;
    // The per-frame share of the camera slope's way to the segment's slope (of 4096).
    static constexpr int32_t kSlopeFollow = 516;
    // The slope value of the steep segments a respawn backs away from.
    static constexpr int32_t kSteepSlope = 170;

    // ---- The finish and the laps ----------------------------------------------------------------
    // Fixed-point time the stopped rider has waited after the finish.
    static inline tolv::Static<int32_t> raceOverTime;
    // 1 at the finish, then + frameTick per frame; while above 0 the race music is not restarted.
    // Each countdown sets it back to 0.
    static inline tolv::Static<int64_t> raceOverMusicTime;
    // Best lap in ms, 0 none; long[3] of the completed laps' times.
    static inline tolv::Static<int64_t> bestLapMs;
    // The lap banner: remaining ms, the lap shown, its text.
    static inline tolv::Static<int32_t> lapBannerTime;
    static inline tolv::Static<int32_t> lapBannerLap;
    // No best lap and no lap banner.
    static void clearLapRecord()
    {
        bestLapMs = 0;
        lapBannerTime = 0;
        lapBannerLap = 0;
    }
    static inline tolv::Static<String*> lapBannerText;
    // The banner text as chars, made once per text rather than once per frame.
    static inline tolv::Static<CharArray*> lapBannerChars;
    static inline tolv::Static<String*> lapBannerCharsSource;
    // The objectives of this race were evaluated at the finish; later frames leave them as
    // they are. Cleared when a countdown starts.
    static inline tolv::Static<int8_t> objectivesFinal;
    // Judges the race's objectives once more; from then on they stay as they are.
    static void settleObjectives();

    // ---- Countdown ------------------------------------------------------------------------------
    static inline tolv::Static<int32_t> phaseTimer;
    static inline tolv::Static<int64_t> phaseCounter;
    static inline tolv::Static<int8_t> goOverlay;
    // Set while the player starts in the air.
    static inline tolv::Static<int8_t> startAirborne;

    // ---- Camera -----------------------------------------------------------------------------------
    // Added to the camera distance (the slope offset is GameTables::cameraSlopeOffset).
    static inline tolv::Static<int32_t> cameraDistanceOffset;

    // ---- The race's end ---------------------------------------------------------------------------
    // The wait of state 61.
    static inline tolv::Static<int32_t> raceEndDelay;

    // ---- The states ---------------------------------------------------------------------------
    // The handler of race state `state` (52 to 64).
    static void runRaceState(int32_t state);
    static void updateCountdown();
    static void updateRace();
    static void updateEndPause();
    static void updateRespawn();
    static void updatePauseMenu();
    static void updateConfirmation();
    static void updateRaceOptions();
    static void updateRetry();
    static void updateRaceHelp();
    static void updateObjectivesPopup();

    // The countdown's camera ease of phase 5 + k (k = 0, 1, 2) at phase time t.
    static void easeCountdownCamera(int32_t k, int32_t t);
    // The overlay of cache slot `slot` at time t: faded in, zoomed from the start to the end
    // scale, with an echo copy after the echo delay.
    static void drawOverlay(int32_t slot, int32_t t);
    static int32_t overlayAlpha(int32_t t);
    static int32_t overlayScale(int32_t t);

    // A new char[] of a followed by b (a missing part counts as empty).
    static CharArray* concatChars(CharArray* a, CharArray* b);

private:
    static void finishRace();
    static void waitAfterFinish();
    static void updateLapBanner();
    static void easeCameraToGear();
    static void applyNudges();
    static void placeAfterFall(bool fellIntoGap);
    static void clearRiderForStart();
    static void paintFrozenRace();
    static void paintMenuRows(IntArray* items, int32_t y);
};

#pragma once
// The small timers around a race: the race clock with its popup phases, the three popup
// scales and the pulse scale the HUD draws, the gauge animation, the far terrain band's
// position, the drop-in fall, and the test for the first race frame.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct RaceTiming {
    static constexpr int32_t kOne = 4096;
    // 4000 ms in fixed point, compared with the x10 race clock.
    static constexpr int32_t kPhaseEnd = 16384;
    static constexpr int32_t kGaugeFull = 30;

    // Race frames since the set-up.
    static inline tolv::Static<int32_t> raceFrame;
    static void countRaceFrame() { raceFrame += 1; }

    // The race clock (x10 of the summed frame steps) and its popup phase: 0 idle, 1, 2, 3.
    static inline tolv::Static<int64_t> raceClock;
    static inline tolv::Static<int32_t> racePhase;
    // Counts of the popup: the pending count joins the running total when a phase ends.
    static inline tolv::Static<int32_t> popupPendingCount;
    static inline tolv::Static<int32_t> popupRunningTotal;
    static inline tolv::Static<int32_t> popupCounter;

    // Popup scale A: value, direction, active. B: value and direction (0 = resting). C: value,
    // direction, active.
    static inline tolv::Static<int32_t> popupScaleA;
    static inline tolv::Static<int32_t> popupDirA;
    static inline tolv::Static<int8_t> popupActiveA;
    static inline tolv::Static<int32_t> popupScaleB;
    static inline tolv::Static<int32_t> popupDirB;
    static inline tolv::Static<int32_t> popupScaleC;
    static inline tolv::Static<int32_t> popupDirC;
    static inline tolv::Static<int8_t> popupActiveC;
    // The pulse scale of the HUD.
    static inline tolv::Static<int32_t> pulseScale;
    static inline tolv::Static<int32_t> pulseDir;
    static inline tolv::Static<int8_t> pulseActive;

    // The gauge: phase (1 filling, -1 emptying, 0 still), value, target, two outputs 0..30.
    static inline tolv::Static<int32_t> gaugePhase;
    static inline tolv::Static<int32_t> gaugeValue;
    static inline tolv::Static<int32_t> gaugeTarget;
    static inline tolv::Static<int32_t> gaugeOutputA;
    static inline tolv::Static<int32_t> gaugeOutputB;

    // The far terrain band: its y, and the values it is computed from.
    static inline tolv::Static<int32_t> farBandY;
    // The far band's top (the renderer's farBandTop): the height of the sky's band, module 2 of
    // the sky sprite.
    static inline tolv::Static<int32_t> skyModuleHeight;
    // It follows the sky's band (the level load measures it).
    static void fitFarBandToSky(int32_t skyBandHeight);
    static inline tolv::Static<int32_t> farBandBase;
    static inline tolv::Static<int32_t> farBandSpan;

    // The slow-motion countdown; nothing arms it.
    static inline tolv::Static<int32_t> slowMotionTime;

    // The clock step and popup phases of updateRaceClock; playerFallen is the player's fall flag.
    static void stepRaceClock(int32_t dt, bool playerFallen);
    static void startClockPhase();
    static void updatePopupScales();
    static void updatePulseScale();
    static void updateGauge(int32_t dt);
    // Game state 60 entered from 63 with the race-started flag still clear.
    static bool isRaceJustStarted();
    // h0 - 50 x t x t / 200000 in 64 bits, t in ms.
    static int32_t fallHeight(int32_t h0, int32_t t);
    // The far band's y of updateBackdrop, from the camera pitch and the player's segment.
    static void updateBackdropFor(int32_t playerSegment, int32_t playerLap, int32_t cameraPitch, int32_t trackTopY);
    static void tickSlowMotion();
    static void disarmSlowMotion();
    // The clock, the phases, the popups, the pulse and the gauge back to rest.
    static void resetRaceTimers();
    // A new race: no frame, no time, no lap times yet, the clock and the popups at rest, and the
    // far band at its start (bandBase) with the rise it makes over the lap (bandSpan).
    static void startRace(int32_t bandBase, int32_t bandSpan);

    // ---- Race and lap times -----------------------------------------------------------------------
    // Fixed-point time since the last key release in the race.
    static inline tolv::Static<int64_t> raceIdleTime;
    static inline tolv::Static<int64_t> raceTimeMs;
    static inline tolv::Static<int64_t> lapTimeMs;
    static inline tolv::Static<Long64Array*> lapTimes;
    // A new table of three lap times, and no race or lap time.
    static void resetLapTimes();
    // A race frame of dt: the idle time grows by it, or starts again at a key release; the race
    // and lap times grow by ms.
    static void countIdleTime(bool keyReleased, int32_t dt) { raceIdleTime = keyReleased ? 0 : raceIdleTime + dt; }
    static void addRaceTime(int32_t ms)
    {
        raceTimeMs += ms;
        lapTimeMs += ms;
    }
    // A lap ends: its time goes to the table's slot (none outside the table), and the next lap's
    // time starts from 0.
    static void closeLap(int32_t slot);
    // While set, every third frame of the race leaves the spray where it is. Nothing sets it: 0.
    static inline tolv::Static<int8_t> raceTimerActive;
};

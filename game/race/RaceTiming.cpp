/*
 * Keeps the race's small timers: stepRaceClock advances a ×10 clock and plays popup phase 1, or
 * phases 2 and 3 until the clock passes kPhaseEnd, through the shared scale stepper;
 * startClockPhase opens phase 1. The gauge, pulse and far-band helpers run on their own each
 * frame, and startRace rebuilds the lap table and then calls resetRaceTimers, so every popup,
 * pulse and gauge field starts from rest.
 */
#include "game/race/RaceTiming.h"

#include "game/base/GameTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/TrackModel.h"
#include "game/base/GameState.h"
#include "runtime/JavaMath.h"

namespace {

// Steps a growing-then-shrinking scale: grows by base / up, shrinks by base / down, turns at
// 2 x base. Returns false once it has shrunk below one.
bool stepScale(tolv::Static<int32_t>& value, tolv::Static<int32_t>& dir, int32_t up, int32_t down)
{
    // Direction above 0 grows by base/up; any other direction, 0 included, shrinks by base/down,
    // so a direction of 0 leaves the value unchanged.
    int32_t base = Game::fixed2B;
    int32_t step = dir > 0 ? base / up : base / down;
    value += step * dir;
    if (value >= 2 * base)
        dir = -1;
    return value >= RaceTiming::kOne;
}

}

void RaceTiming::stepRaceClock(int32_t dt, bool playerFallen)
{
    raceClock += static_cast<int64_t>(dt) * 10;
    switch (racePhase) {
    case 0:
        return;
    case 1:
        updatePopupScales();
        return;
    case 2:
    case 3:
        // A fall during phase 2 switches to phase 3 once: B grows again from one, C stops, and the
        // clock restarts, so phase 3 gets its full kPhaseEnd from the fall.
        if (playerFallen && racePhase != 3) {
            racePhase = 3;
            popupScaleB = kOne;
            popupDirB = 1;
            popupActiveC = 0;
            raceClock = 0;
        }
        updatePopupScales();
        // Phase 1 has no end here; only phases 2 and 3 close, moving the pending count into the
        // running total.
        if (raceClock > kPhaseEnd) {
            popupRunningTotal += popupPendingCount;
            popupPendingCount = 0;
            popupCounter = 0;
            racePhase = 0;
        }
        return;
    default:
        return;
    }
}

void RaceTiming::startClockPhase()
{
    // Folds in any count left from an unfinished phase before clearing it. popupDirA and popupDirB
    // are not reset here.
    popupRunningTotal += popupPendingCount;
    popupActiveA = 0;
    popupScaleA = kOne;
    popupScaleB = kOne;
    popupScaleC = kOne;
    popupDirC = 1;
    popupActiveC = 0;
    raceClock = 0;
    popupPendingCount = 0;
    popupCounter = 0;
    racePhase = 1;
}

void RaceTiming::updatePopupScales()
{
    if (popupActiveA && !stepScale(popupScaleA, popupDirA, 4, 6))
        popupActiveA = 0;
    // B runs while its direction is nonzero; when it shrinks below one it rests at exactly kOne
    // with direction 0.
    if (popupDirB != 0 && !stepScale(popupScaleB, popupDirB, 4, 6)) {
        popupDirB = 0;
        popupScaleB = kOne;
    }
    if (popupActiveC) {
        // C swings between kOne and 1.2×kOne in steps of 409: 4096, 4505, 4914, 5323 turns down,
        // then 4914, 4505, 4096 turns up.
        popupScaleC += (kOne / 10) * popupDirC;
        if (popupScaleC >= kOne + kOne / 5)
            popupDirC = -1;
        else if (popupScaleC <= kOne)
            popupDirC = 1;
    }
}

void RaceTiming::updatePulseScale()
{
    // The pulse grows more slowly than the popups (base/5 against base/4) and shrinks more slowly
    // (base/7 against base/6).
    if (pulseActive && !stepScale(pulseScale, pulseDir, 5, 7))
        pulseActive = 0;
}

void RaceTiming::updateGauge(int32_t dt)
{
    if (gaugePhase == 0)
        return;
    if (gaugePhase == 1 && gaugeValue >= gaugeTarget) {
        gaugeValue = gaugeTarget;
        gaugeOutputA = kGaugeFull;
        gaugeOutputB = kGaugeFull;
        gaugePhase = 0;
        return;
    }
    // Emptying stops only once the value falls below 0, not at 0.
    if (gaugePhase == -1 && gaugeValue < 0) {
        gaugeOutputA = 0;
        gaugeOutputB = 0;
        gaugePhase = 0;
        return;
    }
    // A gauge without a target has no share to show (and no divisor).
    int32_t share = gaugeTarget != 0 ? tolv::jdiv(gaugeValue * kGaugeFull, gaugeTarget) : 0;
    // The share comes from the value before this frame's move, so the outputs trail the value by
    // one step; value 50 of target 100 shows 15.
    gaugeOutputA = share;
    gaugeOutputB = share;
    gaugeValue += gaugePhase * dt;
}

void RaceTiming::fitFarBandToSky(int32_t skyBandHeight)
{
    skyModuleHeight = skyBandHeight;
}

bool RaceTiming::isRaceJustStarted()
{
    return GameState::gameState == GameState::kStateRace && GameState::previousState == GameState::kStateCountdown
        && !GameTables::raceStartFlag;
}

int32_t RaceTiming::fallHeight(int32_t h0, int32_t t)
{
    int64_t tt = static_cast<int64_t>(t);
    // t×t in 64 bits, since it passes the int32 range beyond 46340 ms; the drop is t²/4000, so
    // 1000 ms falls 250.
    return static_cast<int32_t>(h0 - tolv::jldiv(50 * tt * tt, 200000));
}

void RaceTiming::updateBackdropFor(int32_t playerSegment, int32_t playerLap, int32_t cameraPitch, int32_t trackTopY)
{
    int32_t span = farBandSpan;
    int32_t pitch = (cameraPitch * 360) >> 12;
    // On lap 0 the band stays at its start; later laps rise by span over the track's segments.
    int32_t along = playerLap != 0 ? playerSegment : 0;
    int32_t y = tolv::jdiv((skyModuleHeight - span) * pitch, 40) - tolv::jdiv(span * along, TrackTables::trackSegmentCount) + farBandBase;
    int32_t floor = trackTopY - skyModuleHeight;
    // The band never sits above trackTopY minus the sky band's height.
    farBandY = y < floor ? floor : y;
}

void RaceTiming::tickSlowMotion()
{
    if (slowMotionTime > 0)
        slowMotionTime -= GameState::frameTick;
}

void RaceTiming::disarmSlowMotion() { slowMotionTime = 0; }

void RaceTiming::resetLapTimes()
{
    lapTimes = Long64Array::create(3);
    raceTimeMs = 0;
    lapTimeMs = 0;
}

void RaceTiming::resetRaceTimers()
{
    raceClock = 0;
    racePhase = 0;
    popupPendingCount = 0;
    popupRunningTotal = 0;
    popupCounter = 0;
    popupScaleA = kOne;
    popupDirA = 0;
    popupActiveA = 0;
    popupScaleB = kOne;
    popupDirB = 0;
    popupScaleC = kOne;
    popupDirC = 0;
    popupActiveC = 0;
    pulseScale = kOne;
    pulseDir = 0;
    pulseActive = 0;
    gaugePhase = 0;
    gaugeValue = 0;
    gaugeTarget = 0;
    gaugeOutputA = 0;
    gaugeOutputB = 0;
}

void RaceTiming::startRace(int32_t bandBase, int32_t bandSpan)
{
    farBandY = 0;
    farBandBase = bandBase;
    farBandSpan = bandSpan;
    raceTimeMs = 0;
    lapTimeMs = 0;
    raceFrame = 0;
    raceIdleTime = 0;
    lapTimes = Long64Array::create(3);
    resetRaceTimers();
}

void RaceTiming::closeLap(int32_t slot)
{
    Long64Array* times = lapTimes;
    // A slot outside the table records nothing, but the lap time restarts from 0 either way.
    if (times && slot >= 0 && slot < times->count())
        times->set(slot, lapTimeMs);
    lapTimeMs = 0;
}

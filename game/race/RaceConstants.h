#pragma once
// The constant classes of the race: Game (times, speeds and camera values of the race), Entity
// (the rider constants, with the few mutable statics the rider code keeps there: the player's
// bank and the count of opponents that passed the fallen player) and Vantor (the per-riding-mode
// pairs of speeds, turn rates and boosts). Their static initialisers run once at start-up and
// convert every value to the game's units:
//   km/h  -> fixed metres per second: x x 4096 x 10 / 36
//   ms    -> fixed seconds:           x x 4096 / 1000
//   x.0   -> fixed:                   x x 4096
//   x deg -> x x 4096 / 360
// Every division truncates toward zero.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

namespace race_units {

constexpr int32_t kmh(int32_t x) { return static_cast<int32_t>(static_cast<int64_t>(x) * 4096 * 10 / 36); }
constexpr int32_t ms(int32_t x) { return static_cast<int32_t>(static_cast<int64_t>(x) * 4096 / 1000); }
constexpr int32_t fixed(int32_t x) { return x * 4096; }
constexpr int32_t deg(int32_t x) { return x * 4096 / 360; }

}

struct Game {
    static void staticInit();

    static inline tolv::Static<IntArray*> seqA;
    static inline tolv::Static<IntArray*> seqB;
    static inline tolv::Static<int32_t> time4s;
    static inline tolv::Static<int32_t> rowSpan;
    static inline tolv::Static<int32_t> speed70;
    static inline tolv::Static<int32_t> speed45; // 45 km/h: the lowest speed of a rail balance
    static inline tolv::Static<int32_t> speed75; // 75 km/h: the highest speed of a rail balance
    static inline tolv::Static<IntArray*> tableA;
    static inline tolv::Static<IntArray*> tableB;
    static inline tolv::Static<int32_t> time4sB;
    static inline tolv::Static<int32_t> fixed10; // 10.0: the boost meter's full value
    static inline tolv::Static<int32_t> fixed2;
    // 400 km/h: the target of a forced-speed phase.
    static inline tolv::Static<int32_t> forcedSpeed;
    // 230 km/h: half of the speed above it does not move the player.
    static inline tolv::Static<int32_t> softSpeedCap;
    static inline tolv::Static<int32_t> time600ms;
    static inline tolv::Static<int32_t> time400ms;
    static inline tolv::Static<int32_t> time200ms;
    static inline tolv::Static<int32_t> time100ms;
    static inline tolv::Static<int32_t> fixed4;
    static inline tolv::Static<int32_t> fixed1;
    static inline tolv::Static<int32_t> time1500ms;
    static inline tolv::Static<int32_t> time600msB;
    static inline tolv::Static<int32_t> time600msC;
    static inline tolv::Static<int32_t> timeSum;
    static inline tolv::Static<int32_t> cameraEaseTime;
    static inline tolv::Static<int32_t> fallShakeTime;
    static inline tolv::Static<int32_t> time600msD;
    static inline tolv::Static<int32_t> time700ms;
    static inline tolv::Static<int32_t> time300ms;
    static inline tolv::Static<int32_t> fixed0p3;
    // 130 degrees per second: the turn a deflecting model gives.
    static inline tolv::Static<int32_t> fixed130;
    static inline tolv::Static<int32_t> scaleNumerator;
    static inline tolv::Static<int32_t> focalStart;
    static inline tolv::Static<int32_t> cameraDistanceBase;
    static inline tolv::Static<int32_t> fixed60; // 60.0: the highest bank speed
    static inline tolv::Static<int32_t> fixed40; // 40.0: the highest rate at which the bank follows the turn angle
    static inline tolv::Static<int32_t> fixed5; // 5.0: the lowest bank speed
    static inline tolv::Static<int32_t> bankRateFast;
    static inline tolv::Static<int32_t> fixed45; // 45.0: the highest bank speed while steering
    static inline tolv::Static<int32_t> fixed25; // 25.0: that rate's limit while steering
    static inline tolv::Static<int32_t> bankRateSlow;
    static inline tolv::Static<int32_t> three;
    static inline tolv::Static<int32_t> time200msB;
    static inline tolv::Static<int32_t> time400msB;
    static inline tolv::Static<int32_t> fixed7; // 7.0: the take-off speed of an uncharged jump and of a jump off an object's rail
    static inline tolv::Static<int32_t> fixed13; // 13.0: the vertical speed of a fully charged jump
    static inline tolv::Static<int32_t> fixed20; // 20.0: the start value of the gravity while the height grows
    static inline tolv::Static<int32_t> fixed10B; // 10.0: the start value of the gravity while the height falls
    static inline tolv::Static<int32_t> fixed20Plus;
    static inline tolv::Static<int32_t> recoverValue;
    static inline tolv::Static<int32_t> time5s;
    static inline tolv::Static<int32_t> fixed2B; // 2.0: the unit of the popups' pulse scale
    static inline tolv::Static<int32_t> speed200;
    static inline tolv::Static<int32_t> hardFallSpeed;
    static inline tolv::Static<int32_t> time1s;
    static inline tolv::Static<int32_t> time10s;
    // The race states: one countdown step, the black screen before a respawn, and the zoom, fade
    // and echo of the countdown and GO overlays (scales in 12-bit fixed point).
    static inline tolv::Static<int32_t> countdownStepTime;
    static inline tolv::Static<int32_t> respawnDelay;
    static inline tolv::Static<int32_t> overlayZoomTime;
    static inline tolv::Static<int32_t> overlayFadeTime;
    static inline tolv::Static<int32_t> overlayEchoDelay;
    static inline tolv::Static<int32_t> overlayScaleStart;
    static inline tolv::Static<int32_t> overlayScaleEnd;
};

struct Entity {
    static void staticInit();

    static inline tolv::Static<int32_t> bankLimit;
    static inline tolv::Static<int32_t> curveUnit;
    static inline tolv::Static<int32_t> curveSpeedUnit;
    static inline tolv::Static<int32_t> accelRate;
    static inline tolv::Static<int32_t> time12s;
    static inline tolv::Static<int32_t> speed50;
    static inline tolv::Static<int32_t> speed5;
    static inline tolv::Static<int32_t> speed40;
    static inline tolv::Static<int32_t> eighty;
    static inline tolv::Static<int32_t> fiftyFive;
    static inline tolv::Static<int32_t> seven;
    static inline tolv::Static<int32_t> opponentLateralDamping;
    static inline tolv::Static<int32_t> lateralGain;
    static inline tolv::Static<int32_t> carveTime;
    static inline tolv::Static<int32_t> carveLean;
    static inline tolv::Static<IntArray*> tableC;
    static inline tolv::Static<int32_t> time1500ms;
    static inline tolv::Static<int32_t> times600ms[5];
    static inline tolv::Static<int32_t> time500ms;
    static inline tolv::Static<int32_t> time500msB;
    static inline tolv::Static<int32_t> time200ms;
    static inline tolv::Static<int32_t> time1s;
    static inline tolv::Static<int32_t> time700ms;
    static inline tolv::Static<int32_t> longFallTime;
    static inline tolv::Static<int32_t> fallTime;
    static inline tolv::Static<int32_t> time1312ms;
    static inline tolv::Static<int32_t> time750ms;
    static inline tolv::Static<int32_t> time500msC;
    static inline tolv::Static<int32_t> time1250ms;
    static inline tolv::Static<int32_t> time625ms;
    static inline tolv::Static<int32_t> stateTime;
    static inline tolv::Static<int32_t> time3s;
    static inline tolv::Static<int32_t> time2s;
    static inline tolv::Static<int32_t> time1sB;
    static inline tolv::Static<int32_t> time10s;
    static inline tolv::Static<int32_t> speed120;
    static inline tolv::Static<int32_t> speed50B;
    static inline tolv::Static<int32_t> speed70;
    static inline tolv::Static<int32_t> followTime;
    static inline tolv::Static<int32_t> blinkTimeStraight;
    static inline tolv::Static<int32_t> blinkTimeLeanOne;
    static inline tolv::Static<int32_t> blinkTimeLean;
    static inline tolv::Static<int32_t> time400ms;
    static inline tolv::Static<int32_t> speed30;
    static inline tolv::Static<int32_t> speed200;
    static inline tolv::Static<int32_t> rowSpan;
    static inline tolv::Static<int32_t> time2sB;
    static inline tolv::Static<int32_t> time800ms; // 800 ms: the start sound's hold, also set by a brake
    static inline tolv::Static<int32_t> time300ms;
    static inline tolv::Static<int32_t> time75ms;
    static inline tolv::Static<int32_t> time400msB;
    static inline tolv::Static<int32_t> fixed3;
    static inline tolv::Static<int32_t> half;
    static inline tolv::Static<int32_t> halfB;
    static inline tolv::Static<int32_t> fixed4;
    static inline tolv::Static<int32_t> speed500;
    static inline tolv::Static<int32_t> speed80;
    static inline tolv::Static<IntArray*> greyColours;

    // Mutable statics kept in this class. The player's bank: a smoothed copy of his turn angle,
    // the speed it follows the turn angle at and the rate that speed changes by.
    static inline tolv::Static<int32_t> bankAngle;
    static inline tolv::Static<int32_t> bankSpeed;
    static inline tolv::Static<int32_t> bankRate;
    // The bank as the camera and the carve release read it: in 2048ths of a turn within
    // bankLimit, and in degrees (opposite sign) within 120.
    static inline tolv::Static<int32_t> bankAngleUnits;
    static inline tolv::Static<int32_t> bankDegrees;
    // Opponents that passed the player while he was down.
    static inline tolv::Static<int32_t> passedWhileDown;

    // One step of the moving player's bank: it follows his turn angle at a speed that grows in
    // deep turns and is lower while he steers, and the barrier pushes (0 when none) limit it. Its
    // units change only while the bank turns.
    static void easeBank(int32_t dt, int32_t turnAngle, bool steering, int32_t wallPushLeft, int32_t wallPushRight);
    // The player's reset: no bank.
    static void levelBank()
    {
        bankAngle = 0;
        bankSpeed = 0;
        bankAngleUnits = 0;
        bankDegrees = 0;
    }
    static void countPassWhileDown() { passedWhileDown += 1; }
    static void clearPassesWhileDown() { passedWhileDown = 0; }
};

struct Vantor {
    static void staticInit();

    // Camera pull-back at or below the lower / at or above the upper switching speed.
    static inline tolv::Static<int32_t> pullBackMin;
    static inline tolv::Static<int32_t> pullBackMax;
    // Carving angle in degrees at which the angle tables reach their second value.
    static inline tolv::Static<int32_t> maxCarveAngle;
    // Pairs by riding mode, km/h or degrees as read.
    static inline tolv::Static<IntArray*> switchSpeedKmh;
    static inline tolv::Static<IntArray*> carveSpeedLowKmh;
    static inline tolv::Static<IntArray*> carveSpeedHighKmh;
    static inline tolv::Static<IntArray*> turnRateHighDeg;
    static inline tolv::Static<IntArray*> turnRateLowDeg;
    static inline tolv::Static<IntArray*> turnPercentStraight;
    static inline tolv::Static<IntArray*> turnPercentCarved;
    static inline tolv::Static<IntArray*> turnReturnAccelDeg;
    // The tuck and brake boosts, km/h.
    static inline tolv::Static<int32_t> tuckLowKmh;
    static inline tolv::Static<int32_t> tuckHighKmh;
    static inline tolv::Static<int32_t> brakeLowKmh;
    static inline tolv::Static<int32_t> brakeHighKmh;
    static inline tolv::Static<int32_t> tuckLowChargingKmh;
    static inline tolv::Static<int32_t> tuckHighChargingKmh;
    static inline tolv::Static<int32_t> maxCarveAngleFixed;
    // The km/h pairs converted to fixed metres per second.
    static inline tolv::Static<IntArray*> switchSpeed;
    static inline tolv::Static<IntArray*> carveSpeedLow;
    static inline tolv::Static<IntArray*> carveSpeedHigh;
};

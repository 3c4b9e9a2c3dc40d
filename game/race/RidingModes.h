#pragma once
// The player's riding modes: mode 0 is ordinary riding, mode 1 the fast stance entered by
// tucking above a switching speed and left by braking below a lower one. The mode picks the
// member of every Vantor pair. Everything here reads the player (RaceStatics::player) and the slope of
// his segment; nothing concerns opponents.

#include "runtime/Statics.h"

#include <cstdint>

struct RidingModes {
    // Speed that the carving angle leaves of the carve range (no clamp beyond 55 degrees).
    static int32_t turnSpeedOffset(int32_t angle);
    // Switching speed of the mode plus turnSpeedOffset(player's turnAngle).
    static int32_t modeBaseSpeed(int32_t mode);
    // Fixed percentage for the turn rate from the player's carving angle.
    static int32_t turnRatePercent();
    // Adds or removes the accumulated tuck or brake change; accumulates on every call.
    static int32_t applyTuckBoost(int32_t gear, int32_t target, int32_t slope);
    // Accumulated target-speed change of tucking or braking.
    static inline tolv::Static<int32_t> tuckBoost;
    // A new race: no change gathered (a tuck held at its GO starts from nothing).
    static void forgetTuckBoost() { tuckBoost = 0; }
    static bool belowModeExitSpeed(int32_t speed);
    static bool aboveModeEnterSpeed(int32_t speed);
    // Camera pull-back Vantor::pullBackMin..pullBackMax; pullBackMin when both thresholds meet.
    static int32_t modeSpeedRatio(int32_t speed);
    // Target turn rate of the mode rules (grows with speed, no upper clamp).
    static int32_t speedProfileValue();
    static void switchRidingMode(int32_t gear, int32_t speed);
    static int32_t lerpClamped(int32_t t, int32_t max, int32_t a, int32_t b);
    static int32_t lerpLong(int64_t t, int32_t max, int32_t a, int32_t b);

    // The player's riding mode (0 or 1), read and written for the rider physics and the landing.
    static int32_t getRidingMode();
    static void setRidingMode(int32_t mode);
    // The mode's Vantor::turnReturnAccelDeg (70 or 80 degrees per second per second) in fixed
    // point: how fast the carving angle's return rate grows.
    static int32_t ridingModeBase();

    // v - (slope of the player's segment x v) / 113.
    static int32_t slopeAdjusted(int32_t v);
};

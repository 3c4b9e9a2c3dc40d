// The riding modes and their speed tables, evaluated for the player.

#include "game/race/RidingModes.h"

#include "game/base/CoreMaths.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceMaths.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"

using race_maths::absInt;
using race_maths::toFixed;

namespace {

// Element m of a Vantor pair; 0 (with a log line) when the table is missing.
int32_t pairOf(IntArray* pair, int32_t m)
{
    // A missing table gives 0 for both modes, so every speed derived from it falls back to its
    // other terms.
    if (!tolv::nullCheck(pair))
        return 0;
    return pair->get(m);
}

cEntity* thePlayer()
{
    cEntity* p = RaceStatics::player;
    // When the player fails the null check, every helper below uses 0 for the turn angle, the
    // slope and the speed.
    return tolv::nullCheck(p) ? p : nullptr;
}

int32_t playerTurnAngle()
{
    cEntity* p = thePlayer();
    return p ? p->turnAngle : 0;
}

int32_t playerSegmentSlope()
{
    cEntity* p = thePlayer();
    IntArray* slopes = TrackTables::segmentSlope;
    if (!p || !tolv::nullCheck(slopes))
        return 0;
    return slopes->get(p->segment);
}

}

int32_t RidingModes::getRidingMode() { return RaceStatics::ridingMode; }

void RidingModes::setRidingMode(int32_t mode) { RaceStatics::rideInMode(mode); }

int32_t RidingModes::ridingModeBase()
{
    return toFixed(pairOf(Vantor::turnReturnAccelDeg, RaceStatics::ridingMode));
}

int32_t RidingModes::slopeAdjusted(int32_t v)
{
    // Slope 0 leaves v unchanged, and slope 113 gives 0. For example, slope 10 with v = 1000 gives
    // 1000 - 10000/113 = 1000 - 88 = 912.
    return v - tolv::jdiv(playerSegmentSlope() * v, 113);
}

int32_t RidingModes::turnSpeedOffset(int32_t angle)
{
    int32_t m = RaceStatics::ridingMode;
    int32_t lo = pairOf(Vantor::carveSpeedLow, m);
    int32_t hi = pairOf(Vantor::carveSpeedHigh, m);
    // Angle 0 gives the high carve speed and maxCarveAngleFixed gives the low one; larger angles
    // run past the low speed. absInt makes left and right carves equal.
    return hi - CoreMaths::divFixed(CoreMaths::mulFixed(hi - lo, absInt(angle)), Vantor::maxCarveAngleFixed);
}

int32_t RidingModes::modeBaseSpeed(int32_t mode)
{
    return pairOf(Vantor::switchSpeed, mode) + turnSpeedOffset(playerTurnAngle());
}

int32_t RidingModes::turnRatePercent()
{
    int32_t m = RaceStatics::ridingMode;
    int32_t s = toFixed(pairOf(Vantor::turnPercentStraight, m));
    int32_t c = toFixed(pairOf(Vantor::turnPercentCarved, m));
    // This is the same interpolation on percentages: the straight percentage at angle 0 and the
    // carved percentage at 55 degrees.
    return s - CoreMaths::divFixed(CoreMaths::mulFixed(s - c, absInt(playerTurnAngle())), toFixed(55));
}

bool RidingModes::belowModeExitSpeed(int32_t speed)
{
    int32_t v = pairOf(Vantor::switchSpeed, 0) + turnSpeedOffset(playerTurnAngle());
    // Leaving uses mode 0's switching speed and entering uses mode 1's. The gap between them keeps
    // the mode from flipping back and forth at a single speed.
    return speed <= slopeAdjusted(v);
}

bool RidingModes::aboveModeEnterSpeed(int32_t speed)
{
    int32_t v = pairOf(Vantor::switchSpeed, 1) + turnSpeedOffset(playerTurnAngle());
    return speed >= slopeAdjusted(v);
}

int32_t RidingModes::modeSpeedRatio(int32_t speed)
{
    int32_t offset = turnSpeedOffset(playerTurnAngle());
    int32_t lo = slopeAdjusted(pairOf(Vantor::switchSpeed, 0) + offset);
    int32_t hi = slopeAdjusted(pairOf(Vantor::switchSpeed, 1) + offset);
    // Equal thresholds (a slope of 113 units) leave no range to divide: no pull-back.
    if (hi == lo)
        return Vantor::pullBackMin;
    // For example, lo 100, hi 300 and speed 200 give t = 100 of a span of 200, which is halfway
    // between pullBackMin and pullBackMax. Speeds outside the range are clamped to the ends.
    int32_t t = speed - lo;
    int32_t span = hi - lo;
    if (t < 0)
        t = 0;
    if (t > span)
        t = span;
    return Vantor::pullBackMin + tolv::jdiv((Vantor::pullBackMax - Vantor::pullBackMin) * t, span);
}

int32_t RidingModes::speedProfileValue()
{
    int32_t m = RaceStatics::ridingMode;
    int32_t pct = turnRatePercent();
    int32_t a = toFixed(pairOf(Vantor::turnRateLowDeg, m));
    int32_t b = toFixed(pairOf(Vantor::turnRateHighDeg, m));
    int32_t switchSpeed = pairOf(Vantor::switchSpeed, m);
    int32_t start = switchSpeed + pairOf(Vantor::carveSpeedLow, m);
    int32_t span = (pairOf(Vantor::carveSpeedHigh, m) + switchSpeed) - start;
    cEntity* p = thePlayer();
    // Speeds below the start give the low rate. Nothing limits t above the span, so faster speeds
    // keep raising the rate.
    int32_t t = (p ? p->speed : 0) - start;
    if (t < 0)
        t = 0;
    int32_t rate = a + CoreMaths::divFixed(CoreMaths::mulFixed(b - a, t), span);
    // The interpolated rate is scaled by the turn percentage; for example, a percentage of 50
    // halves it.
    return CoreMaths::divFixed(CoreMaths::mulFixed(pct, rate), toFixed(100));
}

void RidingModes::switchRidingMode(int32_t gear, int32_t speed)
{
    cEntity* p = thePlayer();
    if (!p)
        return;
    // Mode 0 moves to mode 1 only in gear 2 at or above the enter speed. Mode 1 returns to mode 0
    // only in gear 0 at or below the exit speed.
    if (RaceStatics::ridingMode == 0) {
        if (aboveModeEnterSpeed(speed) && gear == 2)
            RaceStatics::reachFastStance(!p->jumpCharging);
        return;
    }
    if (belowModeExitSpeed(speed) && gear == 0)
        RaceStatics::backToOrdinaryRiding();
}

int32_t RidingModes::applyTuckBoost(int32_t gear, int32_t target, int32_t slope)
{
    cEntity* p = thePlayer();
    bool charging = p && p->jumpCharging;
    int32_t m = RaceStatics::ridingMode;
    // The slope is converted to degrees (2048 units to a turn). The fraction runs from 0 at
    // -slopeRangeDown up to the full range at +slopeRangeUp, so steeper slopes interpolate past lo
    // and hi.
    int32_t d = tolv::jshr(slope * 360, 11);
    int32_t range = RaceStatics::slopeRangeDown + RaceStatics::slopeRangeUp;
    int32_t fraction = RaceStatics::slopeRangeDown + toFixed(d);
    using race_units::kmh;
    if (gear == 2) {
        if (m != 0)
            return target;
        int32_t lo = kmh(charging ? Vantor::tuckLowChargingKmh : Vantor::tuckLowKmh);
        int32_t hi = kmh(charging ? Vantor::tuckHighChargingKmh : Vantor::tuckHighKmh);
        // While a charged jump follows a stance switch, the boost stops growing but is still
        // added.
        if (!(RaceStatics::ridingModeSwitched && charging))
            tuckBoost += lo + CoreMaths::divFixed(CoreMaths::mulFixed(hi - lo, fraction), range);
        return tuckBoost + target;
    }
    if (gear == 1) {
        // Gear 1 drops the gathered boost and forgets the stance switch.
        RaceStatics::forgetStanceSwitch();
        tuckBoost = 0;
        return target;
    }
    if (gear == 0 && m == 1) {
        int32_t lo = kmh(Vantor::brakeLowKmh);
        int32_t hi = kmh(Vantor::brakeHighKmh);
        // Braking in mode 1 gathers a change through the same accumulator, and it is subtracted
        // from the target instead of added.
        tuckBoost += lo + CoreMaths::divFixed(CoreMaths::mulFixed(hi - lo, fraction), range);
        return target - tuckBoost;
    }
    // Gear 0 in mode 0 changes nothing. Gears other than 0, 1 and 2 return the target untouched.
    if (gear == 0)
        RaceStatics::forgetStanceSwitch();
    return target;
}

int32_t RidingModes::lerpClamped(int32_t t, int32_t max, int32_t a, int32_t b)
{
    if (t < 0)
        t = 0;
    if (t > max)
        t = max;
    // For example, t = 5, max = 10, a = 0 and b = 100 give 50; t = 15 is clamped to 10 and gives
    // 100.
    return a + tolv::jdiv((b - a) * t, max);
}

int32_t RidingModes::lerpLong(int64_t t, int32_t max, int32_t a, int32_t b)
{
    if (t < 0)
        t = 0;
    if (t > max)
        t = max;
    // The 64-bit product keeps (b - a) x t from overflowing when t is large.
    return a + tolv::l2i(tolv::jldiv(static_cast<int64_t>(b - a) * t, max));
}

#pragma once
// Small fixed-point helpers of the rider code, on top of the game's maths (Util, CoreMaths):
// 32-bit Java arithmetic (the build wraps on overflow), divisions through the runtime's helper.

#include "game/base/CoreMaths.h"
#include "game/base/Util.h"
#include "game/race/cEntity.h"
#include "runtime/JavaMath.h"

#include <cstdint>

namespace race_maths {

inline int32_t absInt(int32_t v) { return v < 0 ? -v : v; }
inline int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int32_t toFixed(int32_t x) { return tolv::jshl(x, 12); }
inline int32_t fromFixed(int32_t x) { return Util::fromFixedRounded(x); }
inline int32_t mulFixed(int32_t a, int32_t b) { return CoreMaths::mulFixed(a, b); }
inline int32_t divFixed(int32_t a, int32_t b) { return CoreMaths::divFixed(a, b); }
// The fixed cosine and sine of whole degrees.
inline int32_t cosDeg(int32_t degrees) { return Util::cosScaled(degrees); }
inline int32_t sinDeg(int32_t degrees) { return Util::cosScaled(90 - degrees); }
// Metres (fixed) to track units: fromFixed(divFixed(x, unitLength)).
inline int32_t unitsOf(int32_t metres) { return fromFixed(divFixed(metres, cEntity::unitLength)); }
// v moved toward 0 by step (step >= 0) without passing 0.
inline int32_t towardZero(int32_t v, int32_t step)
{
    if (v > 0)
        return v > step ? v - step : 0;
    if (v < 0)
        return -v > step ? v + step : 0;
    return 0;
}
// v moved toward target by step without passing it.
inline int32_t toward(int32_t v, int32_t target, int32_t step)
{
    if (v < target)
        return target - v > step ? v + step : target;
    if (v > target)
        return v - target > step ? v - step : target;
    return v;
}
// -1 or +1 by the sign of v, zero counting as positive.
inline int32_t signOf(int32_t v) { return v < 0 ? -1 : 1; }

}

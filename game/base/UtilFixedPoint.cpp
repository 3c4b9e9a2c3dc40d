// Util's fixed-point and angle functions; the trigonometry itself is CoreMaths'.

#include "game/base/CoreMaths.h"
#include "game/base/Util.h"

#include "runtime/JavaMath.h"

// Values carry 12 fractional bits, so 1.0 is 4096 and toFixed(3) gives 12288.
int32_t Util::toFixed(int32_t x)
{
    return tolv::jshl(x, 12);
}

int32_t Util::fromFixedRounded(int32_t v)
{
    // Adding 2048, half of 4096, before the arithmetic shift rounds to the nearest whole number
    // with halves going up: 6144 (1.5) gives 2 and -6144 gives -1.
    return CoreMaths::wrapAdd(v, 2048) >> 12;
}

// Converts v from fracBits fractional bits to 12. With fracBits 8, 256 becomes 4096, and with
// fracBits 16, 65536 becomes 4096. Shifts of 32 or more give 0 leftward and the sign fill (0 or
// -1) rightward.
int32_t Util::rescaleFixed(int32_t v, int32_t fracBits)
{
    // The shift is taken in 64 bits, so even fracBits near INT_MIN cannot wrap it.
    int64_t shift = 12 - int64_t(fracBits);
    if (shift > 0)
        return shift >= 32 ? 0 : tolv::jshl(v, static_cast<int32_t>(shift));
    if (shift < 0)
        return -shift >= 32 ? (v >> 31) : (v >> static_cast<int32_t>(-shift));
    return v;
}

bool Util::sameSign(int32_t a, int32_t b)
{
    // The XOR is non-negative exactly when the two sign bits match, so zero counts as positive.
    return (a ^ b) >= 0;
}

int32_t Util::mulFixed(int32_t a, int32_t b)
{
    return CoreMaths::mulFixed(a, b);
}

int32_t Util::divFixed(int32_t a, int32_t b)
{
    return CoreMaths::divFixed(a, b);
}

int32_t Util::sinFixed(int32_t angle)
{
    // Because sin(a) is cos(512 - a), 512 is a quarter turn and a full turn is 2048 units.
    return CoreMaths::cosFixed(CoreMaths::wrapSub(512, angle));
}

int32_t Util::cosFixed(int32_t angle)
{
    return CoreMaths::cosFixed(angle);
}

int32_t Util::cosScaled(int32_t degrees)
{
    // Degrees become those units by multiplying by 2048 and dividing by 360, so 90 gives 512.
    return CoreMaths::cosFixed(tolv::jdiv(CoreMaths::wrapMul(degrees, 2048), 360));
}

int32_t Util::sinScaled(int32_t degrees)
{
    return cosScaled(CoreMaths::wrapSub(90, degrees));
}

// t is the ratio with 8 fractional bits (256 is 1), and results count 256 per turn. t 128 gives
// 32768/1644 = 19, t 256 gives 33, and t 512 gives 64 - 19 = 45.
int32_t Util::atanCore(int32_t base0, int32_t base1, int32_t t)
{
    if (t <= 256)
        return CoreMaths::wrapAdd(base0, tolv::jdiv(tolv::jshl(t, 8), CoreMaths::wrapAdd(1536, tolv::jdiv(CoreMaths::wrapMul(CoreMaths::wrapMul(t, t), 432), 65536))));
    return CoreMaths::wrapSub(base1, tolv::jdiv(tolv::jshl(t, 8), CoreMaths::wrapAdd(432, tolv::jdiv(CoreMaths::wrapMul(CoreMaths::wrapMul(6, t), t), 256))));
}

// Each quadrant reaches atanCore with a positive ratio and is mapped by symmetry: (1,1) gives 33,
// (0,1) 64, (-1,1) 95, (-1,0) 128, (-1,-1) 161 and (0,-1) 192.
int32_t Util::atan2Angle256(int32_t x, int32_t y)
{
    if (x > 0) {
        if (y > 0)
            return atanCore(0, 64, tolv::jdiv(tolv::jshl(y, 8), x));
        if (y == 0)
            return 0;
        return CoreMaths::wrapSub(256, atanCore(0, 64, tolv::jdiv(tolv::jshl(CoreMaths::wrapSub(0, y), 8), x)));
    }
    if (x == 0)
        return y > 0 ? 64 : (y == 0 ? 0 : 192);
    if (y > 0)
        return CoreMaths::wrapSub(128, atanCore(0, 64, tolv::jdiv(tolv::jshl(CoreMaths::wrapSub(0, y), 8), x)));
    if (y == 0)
        return 128;
    return atanCore(128, 192, tolv::jdiv(tolv::jshl(y, 8), x));
}

int32_t Util::randomRange(int32_t min, int32_t max)
{
    return CoreMaths::randomRange(min, max);
}

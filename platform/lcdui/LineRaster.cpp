#include "platform/lcdui/LineRaster.h"

#include <algorithm>
#include <cstdlib>

namespace lcdui {

namespace {

using Wide = __int128;

// Ceiling of a / b for b > 0.
Wide ceilDiv(Wide a, Wide b)
{
    Wide q = a / b;
    if (a % b != 0 && a > 0)
        ++q;
    return q;
}

int64_t clampToInt64(Wide v)
{
    if (v > INT64_MAX)
        return INT64_MAX;
    if (v < INT64_MIN)
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

// The indices i in [0, major] whose minor offset lies in [low, high].
LineRange minorRange(const LineWalk& walk, int64_t low, int64_t high)
{
    int64_t major = walk.major();
    int64_t minor = walk.minor();
    if (minor == 0)
        return low <= 0 && high >= 0 ? LineRange { 0, major } : LineRange {};
    if (high < 0 || low > minor)
        return {};
    // offset(i) >= K  <=>  2 minor i >= 2 major K - major
    // offset(i) <= K  <=>  2 minor i <  2 major K + major
    Wide twoMinor = Wide(2) * minor;
    Wide first = low <= 0 ? Wide(0) : ceilDiv(Wide(2) * major * low - major, twoMinor);
    Wide last = ceilDiv(Wide(2) * major * high + major, twoMinor) - 1;
    return { clampToInt64(std::max<Wide>(first, 0)), clampToInt64(std::min<Wide>(last, major)) };
}

// The indices i in [0, major] whose major coordinate start + sign i lies in [low, high].
LineRange majorRange(int64_t start, int32_t sign, int64_t major, int64_t low, int64_t high)
{
    int64_t first = sign > 0 ? low - start : start - high;
    int64_t last = sign > 0 ? high - start : start - low;
    return { std::max<int64_t>(first, 0), std::min<int64_t>(last, major) };
}

}

LineWalk::LineWalk(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
    : m_x1(x1)
    , m_y1(y1)
{
    int64_t dx = x2 - x1;
    int64_t dy = y2 - y1;
    m_stepX = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    m_stepY = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    m_xMajor = std::llabs(dx) >= std::llabs(dy);
    m_major = m_xMajor ? std::llabs(dx) : std::llabs(dy);
    m_minor = m_xMajor ? std::llabs(dy) : std::llabs(dx);
}

int64_t LineWalk::minorOffsetAt(int64_t i) const
{
    if (m_major == 0)
        return 0;
    return static_cast<int64_t>((Wide(2) * m_minor * i + m_major) / (Wide(2) * m_major));
}

int64_t LineWalk::xAt(int64_t i) const
{
    return m_x1 + m_stepX * (m_xMajor ? i : minorOffsetAt(i));
}

int64_t LineWalk::yAt(int64_t i) const
{
    return m_y1 + m_stepY * (m_xMajor ? minorOffsetAt(i) : i);
}

int64_t LineWalk::errorAt(int64_t i) const
{
    Wide e = Wide(2) * m_minor * (i + 1) - m_major - Wide(2) * m_major * minorOffsetAt(i);
    return static_cast<int64_t>(e);
}

LineRange ClipLine(const LineWalk& walk, const ClipBox& box)
{
    if (box.isEmpty())
        return {};
    int64_t x1 = walk.xAt(0);
    int64_t y1 = walk.yAt(0);
    LineRange byMajor;
    LineRange byMinor;
    if (walk.isXMajor()) {
        byMajor = majorRange(x1, walk.stepX(), walk.major(), box.left, box.right - 1);
        int64_t low = walk.stepY() >= 0 ? box.top - y1 : y1 - (box.bottom - 1);
        int64_t high = walk.stepY() >= 0 ? box.bottom - 1 - y1 : y1 - box.top;
        byMinor = minorRange(walk, low, high);
    } else {
        byMajor = majorRange(y1, walk.stepY(), walk.major(), box.top, box.bottom - 1);
        int64_t low = walk.stepX() >= 0 ? box.left - x1 : x1 - (box.right - 1);
        int64_t high = walk.stepX() >= 0 ? box.right - 1 - x1 : x1 - box.left;
        byMinor = minorRange(walk, low, high);
    }
    LineRange range { std::max(byMajor.first, byMinor.first), std::min(byMajor.last, byMinor.last) };
    if (range.isEmpty())
        return {};
    // Both ends are inside by construction; refuse rather than write if that ever failed.
    if (!box.contains(walk.xAt(range.first), walk.yAt(range.first)) || !box.contains(walk.xAt(range.last), walk.yAt(range.last)))
        return {};
    return range;
}

namespace {

template<typename Plot>
void walkRange(const PixelSurface& surface, const LineWalk& walk, LineRange range, Plot plot)
{
    if (range.isEmpty())
        return;
    uint16_t* p = surface.at(walk.xAt(range.first), walk.yAt(range.first));
    ptrdiff_t stepX = walk.stepX();
    ptrdiff_t stepY = walk.stepY() * surface.pitch;
    ptrdiff_t majorStep = walk.isXMajor() ? stepX : stepY;
    ptrdiff_t minorStep = walk.isXMajor() ? stepY : stepX;
    int64_t twoMajor = 2 * walk.major();
    int64_t twoMinor = 2 * walk.minor();
    int64_t error = walk.errorAt(range.first);
    for (int64_t n = range.last - range.first + 1;;) {
        plot(p);
        if (--n == 0)
            break;
        if (error >= 0) {
            p += minorStep;
            error -= twoMajor;
        }
        error += twoMinor;
        p += majorStep;
    }
}

}

void DrawLine16(const PixelSurface& surface, const LineWalk& walk, LineRange range, uint16_t value)
{
    walkRange(surface, walk, range, [value](uint16_t* p) { *p = value; });
}

void DrawLineBlend16(const PixelSurface& surface, const LineWalk& walk, LineRange range, uint32_t argb)
{
    int32_t a = static_cast<int32_t>(argb >> 24);
    if (a == 0)
        return;
    uint32_t colour = static_cast<uint32_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
    walkRange(surface, walk, range, [colour, a](uint16_t* p) {
        uint32_t result = 0;
        for (uint32_t mask : { 0xF800u, 0x07E0u, 0x001Fu }) {
            int32_t f = static_cast<int32_t>(*p & mask);
            int32_t c = static_cast<int32_t>(colour & mask);
            result |= static_cast<uint32_t>(f + (((c - f) * a) >> 8)) & mask;
        }
        *p = static_cast<uint16_t>(result);
    });
}

}

/*
 * Clips one-pixel lines to a box and draws them onto 16-bit pixels. LineWalk holds a line's start,
 * axis steps and major and minor lengths. It gives any pixel's position and decision value in
 * closed form, so a LineRange can begin at any index of the line. ClipLine first moves the end
 * points onto the box, using regionCode and alongLine. The two drawing functions then share
 * walkRange's incremental loop, which hands each pixel pointer to a store or a blend.
 */
#include "platform/lcdui/LineRaster.h"

#include <algorithm>
#include <cstdlib>

namespace lcdui {

namespace {

using Wide = __int128;

enum RegionBit : int32_t {
    kAbove = 1,
    kBelow = 2,
    kRight = 4,
    kLeft = 8,
};

// A line touches each edge at most once per end point; more moves than this mean the walk
// cannot settle and the line is dropped.
constexpr int kMaxClipMoves = 8;

// Codes are taken relative to the box's corner, and at most one bit of each pair (above/below,
// right/left) is set. A point beyond a corner carries two bits: (-3, -2) in a 10x10 box gives
// kAbove | kLeft = 9.
int32_t regionCode(int64_t x, int64_t y, int64_t width, int64_t height)
{
    int32_t code = 0;
    if (y < 0)
        code |= kAbove;
    else if (y > height - 1)
        code |= kBelow;
    if (x > width - 1)
        code |= kRight;
    else if (x < 0)
        code |= kLeft;
    return code;
}

// base + numerator * factor / divisor, truncating toward zero, in 128 bits. Only end points on
// opposite sides of an edge are moved, so the divisor is never zero and the result lies between
// the two end points; the guard keeps that true whatever the input.
bool alongLine(int64_t base, int64_t numerator, int64_t factor, int64_t divisor, int64_t& result)
{
    if (divisor == 0)
        return false;
    Wide value = Wide(base) + Wide(numerator) * factor / divisor;
    if (value > INT64_MAX || value < INT64_MIN)
        return false;
    result = static_cast<int64_t>(value);
    return true;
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
    // Rounds minor * i / major to the nearest integer, halves going up. For major 5 and minor 2, i
    // = 0..5 give offsets 0, 0, 1, 1, 2, 2. A zero major is a one-point line, whose only pixel has
    // offset 0.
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
    // Equals the running value walkRange keeps, which is what lets a range start mid-line. For
    // major 5 and minor 2, errorAt(0) = 4 - 5 = -1 and errorAt(1) = 8 - 5 - 0 = 3, the value the
    // loop reaches after one step.
    Wide e = Wide(2) * m_minor * (i + 1) - m_major - Wide(2) * m_major * minorOffsetAt(i);
    return static_cast<int64_t>(e);
}

bool ClipLine(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2, const ClipBox& box)
{
    if (box.isEmpty())
        return false;
    const int64_t width = box.width();
    const int64_t height = box.height();
    int64_t ax = x1 - box.left;
    int64_t ay = y1 - box.top;
    int64_t bx = x2 - box.left;
    int64_t by = y2 - box.top;
    // Each pass moves one outside end point onto one edge, until both are inside, the line is
    // rejected or the move limit is reached.
    for (int moves = 0;; ++moves) {
        int32_t codeA = regionCode(ax, ay, width, height);
        int32_t codeB = regionCode(bx, by, width, height);
        if (codeA == 0 && codeB == 0)
            break;
        // A bit both end points share means both lie beyond the same edge, so the line cannot
        // cross the box.
        if ((codeA & codeB) != 0 || moves == kMaxClipMoves)
            return false;
        int32_t code = codeA != 0 ? codeA : codeB;
        // Keeps only the lowest set bit, so a point above and to the left is moved onto the top
        // edge first.
        int32_t edge = code & -code;
        int64_t x = 0;
        int64_t y = 0;
        bool ok = false;
        switch (edge) {
        case kAbove:
            // In a 10x10 box from (2, -4) to (6, 4): x = 2 + (-4) * (-4) / 8 = 4, so the first end
            // point becomes (4, 0).
            ok = alongLine(ax, -(bx - ax), ay, by - ay, x);
            y = 0;
            break;
        case kBelow:
            ok = alongLine(ax, bx - ax, height - ay, by - ay, x);
            y = height - 1;
            break;
        case kRight:
            ok = alongLine(ay, by - ay, width - ax, bx - ax, y);
            x = width - 1;
            break;
        default:
            ok = alongLine(ay, -(by - ay), ax, bx - ax, y);
            x = 0;
            break;
        }
        if (!ok)
            return false;
        // The moved point replaces whichever end point was outside, the first one whenever both
        // are.
        if (codeA != 0) {
            ax = x;
            ay = y;
        } else {
            bx = x;
            by = y;
        }
    }
    // Back from box-relative to absolute coordinates.
    x1 = ax + box.left;
    y1 = ay + box.top;
    x2 = bx + box.left;
    y2 = by + box.top;
    // The walk stays within the bounding box of its end points, so both inside means every
    // pixel is inside.
    return box.contains(x1, y1) && box.contains(x2, y2);
}

namespace {

template<typename Plot>
void walkRange(const PixelSurface& surface, const LineWalk& walk, LineRange range, Plot plot)
{
    if (range.isEmpty())
        return;
    // Only the first pixel's address comes from the closed form; every later pixel follows by
    // pointer steps, where a row step is stepY times the pitch.
    uint16_t* p = surface.at(walk.xAt(range.first), walk.yAt(range.first));
    ptrdiff_t stepX = walk.stepX();
    ptrdiff_t stepY = walk.stepY() * surface.pitch;
    ptrdiff_t majorStep = walk.isXMajor() ? stepX : stepY;
    ptrdiff_t minorStep = walk.isXMajor() ? stepY : stepX;
    int64_t twoMajor = 2 * walk.major();
    int64_t twoMinor = 2 * walk.minor();
    int64_t error = walk.errorAt(range.first);
    // n counts the range's pixels. The test after each plot ends the loop before the pointer moves
    // past the last pixel.
    for (int64_t n = range.last - range.first + 1;;) {
        plot(p);
        if (--n == 0)
            break;
        // A non-negative decision value takes the minor step and pays it back with 2 * major.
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
    // Alpha 0 skips the walk entirely.
    if (a == 0)
        return;
    // The colour is packed as RGB565 so that each field can be blended in place under its mask.
    uint32_t colour = static_cast<uint32_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
    walkRange(surface, walk, range, [colour, a](uint16_t* p) {
        uint32_t result = 0;
        for (uint32_t mask : { 0xF800u, 0x07E0u, 0x001Fu }) {
            int32_t f = static_cast<int32_t>(*p & mask);
            int32_t c = static_cast<int32_t>(colour & mask);
            // Each field moves (c - f) * a / 256 toward the colour and is masked back into its
            // bits. For red over black at alpha 128: 0xF800 * 128 >> 8 = 0x7C00, masked to 0x7800.
            result |= static_cast<uint32_t>(f + (((c - f) * a) >> 8)) & mask;
        }
        *p = static_cast<uint16_t>(result);
    });
}

}

#pragma once
// One-pixel lines: the end points are first moved onto the clip box (Cohen-Sutherland, truncating
// division), then the Bresenham walk runs from the moved first end point to the moved second.
// A partly clipped line is therefore walked afresh from where it enters the box, and may light
// other pixels than the unclipped line would there.

#include "platform/lcdui/PixelSurface.h"

#include <cstdint>

namespace lcdui {

class LineWalk {
public:
    LineWalk(int64_t x1, int64_t y1, int64_t x2, int64_t y2);

    // Pixel i (0 = the first end point, major() = the second) of the walk.
    int64_t xAt(int64_t i) const;
    int64_t yAt(int64_t i) const;
    // The decision value before the minor step of pixel i.
    int64_t errorAt(int64_t i) const;

    int64_t major() const { return m_major; }
    int64_t minor() const { return m_minor; }
    bool isXMajor() const { return m_xMajor; }
    int32_t stepX() const { return m_stepX; }
    int32_t stepY() const { return m_stepY; }

    // Minor-axis offset of pixel i: floor((2 minor i + major) / (2 major)).
    int64_t minorOffsetAt(int64_t i) const;

private:
    int64_t m_x1;
    int64_t m_y1;
    int64_t m_major;
    int64_t m_minor;
    int32_t m_stepX;
    int32_t m_stepY;
    bool m_xMajor;
};

struct LineRange {
    int64_t first = 0;
    int64_t last = -1;
    bool isEmpty() const { return last < first; }
};

// Moves the end points onto the box, in absolute coordinates. The box is taken relative to its
// own corner, [0, width - 1] x [0, height - 1]; while an end point lies outside, the one outside
// (the first when both are) moves onto the edge of its lowest region bit (above, below, right,
// left), computed from the first end point along the line to the second. False when the line
// misses the box. Products are computed in 128 bits so no coordinate pair can overflow, and the
// moved end points are checked to lie in the box before anything may be drawn.
bool ClipLine(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2, const ClipBox& box);

// Stores the colour on the pixels of the range. Every pixel of the range must lie in the surface
// (true of the whole walk between two end points that ClipLine left in a box of the surface).
void DrawLine16(const PixelSurface& surface, const LineWalk& walk, LineRange range, uint16_t value);
// Moves each field toward the colour's by alpha / 256 (alpha 0 leaves the pixels unchanged).
void DrawLineBlend16(const PixelSurface& surface, const LineWalk& walk, LineRange range, uint32_t argb);

}

#pragma once
// One-pixel lines: the Bresenham walk from the first end point to the second, and the part of it
// that lies inside a clip box. Clipping picks the walk's own pixels, so a clipped line is the
// unclipped line with the outside pixels left out, whatever the coordinates.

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

// The pixels of the walk that lie inside the box, as one range of pixel indices.
LineRange ClipLine(const LineWalk& walk, const ClipBox& box);

// Stores the colour on the pixels of the range. The box the range was clipped to must lie in
// the surface.
void DrawLine16(const PixelSurface& surface, const LineWalk& walk, LineRange range, uint16_t value);
// Moves each field toward the colour's by alpha / 256 (alpha 0 leaves the pixels unchanged).
void DrawLineBlend16(const PixelSurface& surface, const LineWalk& walk, LineRange range, uint32_t argb);

}

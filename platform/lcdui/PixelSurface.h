#pragma once
// A view of 16-bit pixels and the rectangle of it a primitive may touch. Primitives receive both,
// already checked, so the inner loops need no bounds tests of their own.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace lcdui {

struct PixelSurface {
    uint16_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // Elements from one row to the next.
    ptrdiff_t pitch = 0;

    bool isValid() const { return pixels && width > 0 && height > 0; }
    uint16_t* at(int64_t x, int64_t y) const { return pixels + y * pitch + x; }
};

// Absolute coordinates; left and top inclusive, right and bottom exclusive.
struct ClipBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }

    // The part of this box inside a surface of the given size.
    ClipBox within(int32_t surfaceWidth, int32_t surfaceHeight) const
    {
        ClipBox box { std::max(left, 0), std::max(top, 0), std::min(right, surfaceWidth), std::min(bottom, surfaceHeight) };
        if (box.isEmpty())
            return {};
        return box;
    }
};

// A rectangle of 64-bit coordinates, so that sums of Java ints never wrap.
struct Span64 {
    int64_t x = 0;
    int64_t y = 0;
    int64_t w = 0;
    int64_t h = 0;
};

// Clips a rectangle to the box as fillRect does: nothing remains when w or h falls below 1.
inline bool ClipRect(Span64& r, const ClipBox& box)
{
    if (r.x < box.left) {
        if (r.x + r.w < box.left)
            return false;
        r.w -= box.left - r.x;
        r.x = box.left;
    }
    if (r.x + r.w > box.right)
        r.w = box.right - r.x;
    if (r.w < 1)
        return false;
    if (r.y < box.top) {
        if (r.y + r.h < box.top)
            return false;
        r.h -= box.top - r.y;
        r.y = box.top;
    }
    if (r.y + r.h > box.bottom)
        r.h = box.bottom - r.y;
    return r.h >= 1;
}

}

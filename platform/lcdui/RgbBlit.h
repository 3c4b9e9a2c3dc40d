#pragma once
// Blocks of 32-bit ARGB elements drawn into 16-bit pixels: the row kernels of drawRGB and of the
// text picture, and the walk that clips a block to a box and to its array.

#include "platform/lcdui/PixelSurface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace lcdui {

// Each kernel converts n elements of src into n pixels of dst.
// The RGB565 form of every element.
void CopyRGB16(uint16_t* dst, const int32_t* src, int32_t n);
// Alpha 255 stores the RGB565 form, alpha 0 leaves the pixel, any other alpha a moves each field
// f to f + floor((s - f) x a / 256), s being the channel cut to the field's width.
void BlendRGB16(uint16_t* dst, const int32_t* src, int32_t n);
// The top four bits of alpha, red, green and blue.
void CopyRGB4444(uint16_t* dst, const int32_t* src, int32_t n);
// The RGB565 form of every element except the text background 0x0000F81F, which is skipped.
void CopyRGBColourKey16(uint16_t* dst, const uint32_t* src, int32_t n);

uint16_t blendRgbPixel(uint16_t dst, uint32_t argb);

// A block of elements: element (offset + r x scanlength + c) is drawn at (x + c, y + r), for the
// pixels of `area` (already clipped to the surface). Elements outside [0, length) are never read:
// their pixels are left alone.
struct RgbBlock {
    int64_t offset = 0;
    int64_t scanlength = 0;
    int64_t x = 0;
    int64_t y = 0;
    int64_t length = 0;
};

// Calls rowKernel(dst, src, n) for every row piece of the area whose elements exist.
template<typename Element, typename RowKernel>
void forEachRgbRow(const PixelSurface& surface, const RgbBlock& block, const Span64& area, const Element* elements, RowKernel rowKernel)
{
    using Wide = __int128;
    const int64_t firstColumn = area.x - block.x;
    const int64_t endColumn = firstColumn + area.w;
    for (int64_t cy = area.y; cy < area.y + area.h; ++cy) {
        // Element index of column c on this row: base + c. A Java int times a Java int plus
        // another can leave 64 bits, hence the wide base.
        Wide base = Wide(block.offset) + Wide(cy - block.y) * block.scanlength;
        Wide low = std::max<Wide>(firstColumn, -base);
        Wide high = std::min<Wide>(endColumn, Wide(block.length) - base);
        if (high <= low)
            continue;
        int64_t c0 = static_cast<int64_t>(low);
        rowKernel(surface.at(block.x + c0, cy), elements + static_cast<int64_t>(base + low), static_cast<int32_t>(high - low));
    }
}

}

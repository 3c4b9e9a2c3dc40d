#pragma once
// Copies of transformed image regions into a surface, one routine per source pixel type. All
// eight transforms share each routine's inner loop; opaque copies have faster paths for the
// straight and the exchanged transforms.

#include "platform/lcdui/PixelSurface.h"
#include "platform/lcdui/RegionTransform.h"

#include <cstddef>
#include <cstdint>

namespace lcdui {

struct SourcePixels {
    const uint16_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t pitch = 0;
};

// The placement must be clipped to the surface and to the source.
void BlitCopy16(const PixelSurface& dst, const SourcePixels& src, const RegionPlacement& placement, const RegionWalk& walk);
// Copies every pixel but the colour key 0xF81F.
void BlitColourKey16(const PixelSurface& dst, const SourcePixels& src, const RegionPlacement& placement, const RegionWalk& walk);
// Blends ARGB4444 pixels: each field moves toward the source's by alpha (17 x the alpha nibble)
// / 256, the source nibbles standing at the top of the 5-, 6- and 5-bit fields.
void BlitARGB4444(const PixelSurface& dst, const SourcePixels& src, const RegionPlacement& placement, const RegionWalk& walk);

// One ARGB4444 pixel blended over one RGB565 pixel by BlitARGB4444's rule.
uint16_t blendArgb4444(uint16_t dst, uint16_t src);

}

#pragma once
// Solid and blended fills of pixel rectangles. Callers pass rectangles already clipped to the
// surface.

#include <cstddef>
#include <cstdint>

namespace lcdui {

// n pixels of one value from p.
void fillSpan16(uint16_t* p, int32_t n, uint16_t value);

// w x h pixels from origin, rows pitch elements apart. Logs "FillRect16 h > 0" and draws nothing
// when h is below 1.
void FillRect16(uint16_t* origin, ptrdiff_t pitch, int32_t w, int32_t h, uint16_t value);

// Blends an ARGB colour of alpha a over w x h pixels: each field becomes
// field x (256 - a) / 256 + channel x a, scaled to the field's width.
void FillRectBlend16(uint16_t* origin, ptrdiff_t pitch, int32_t w, int32_t h, uint32_t argb);

// The blend of one pixel by FillRectBlend16's rule.
uint16_t blendFillPixel(uint16_t pixel, uint32_t argb);

}

/*
 * Fills rectangles of RGB565 pixels and blends colours into them. FillRect16 fills each row
 * through fillSpan16. fillSpan16 uses aligned 16-byte SSE2 stores when they are available and
 * paired 32-bit stores otherwise, and finishes any tail one pixel at a time. FillRectBlend16 mixes
 * every pixel toward a colour by its alpha through blendFillPixel.
 */
#include "platform/lcdui/RectFill.h"

#include "runtime/Exceptions.h"
#include "runtime/Log.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lcdui {

void fillSpan16(uint16_t* p, int32_t n, uint16_t value)
{
#if defined(__SSE2__)
    // The alignment loop stores at most 7 pixels, so at least 9 remain for the vector stores.
    if (n >= 16) {
        // Align to 16 bytes (pixels are always 2-byte aligned), then store 32 pixels a pass.
        while (reinterpret_cast<uintptr_t>(p) & 15) {
            *p++ = value;
            --n;
        }
        __m128i v = _mm_set1_epi16(static_cast<short>(value));
        for (; n >= 32; n -= 32, p += 32) {
            _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
            _mm_store_si128(reinterpret_cast<__m128i*>(p + 8), v);
            _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), v);
            _mm_store_si128(reinterpret_cast<__m128i*>(p + 24), v);
        }
        for (; n >= 8; n -= 8, p += 8)
            _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    }
#else
    // Two pixels per 32-bit store once aligned.
    if (n >= 4) {
        // A 2-byte aligned pointer needs at most one pixel store to reach a 4-byte boundary.
        if (reinterpret_cast<uintptr_t>(p) & 2) {
            *p++ = value;
            --n;
        }
        // Places the value in both halves, so each 32-bit store writes two equal pixels.
        uint32_t pair = static_cast<uint32_t>(value) * 0x00010001u;
        auto* q = reinterpret_cast<uint32_t*>(p);
        for (; n >= 2; n -= 2)
            *q++ = pair;
        p = reinterpret_cast<uint16_t*>(q);
    }
#endif
    // The leftover pixels: fewer than 8 after SSE2 stores, at most 1 after paired stores, or all
    // of a short span.
    while (n-- > 0)
        *p++ = value;
}

void FillRect16(uint16_t* origin, ptrdiff_t pitch, int32_t w, int32_t h, uint16_t value)
{
    if (h < 1) {
        tolv::log("FillRect16 h > 0");
        tolv::printStackTrace();
        return;
    }
    // Each row is w pixels long, and rows lie pitch elements apart.
    for (uint16_t* row = origin; h > 0; --h, row += pitch)
        fillSpan16(row, w, value);
}

uint16_t blendFillPixel(uint16_t pixel, uint32_t argb)
{
    uint32_t a = argb >> 24;
    uint32_t keep = 256 - a;
    // Each field keeps (256 - a) / 256 of the pixel and adds the colour's 8-bit channel scaled by
    // a / 256 and cut to 5 or 6 bits. For a = 128, red field 31 and red 255: 31 * 128 >> 8 = 15
    // and 255 * 128 >> 11 = 15, giving 30.
    uint32_t r = ((pixel >> 11) * keep >> 8) + ((((argb >> 16) & 0xFF) * a) >> 11);
    uint32_t g = (((pixel >> 5) & 0x3F) * keep >> 8) + ((((argb >> 8) & 0xFF) * a) >> 10);
    uint32_t b = ((pixel & 0x1F) * keep >> 8) + (((argb & 0xFF) * a) >> 11);
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

void FillRectBlend16(uint16_t* origin, ptrdiff_t pitch, int32_t w, int32_t h, uint32_t argb)
{
    // Alpha 0 leaves every pixel as it was: the only alpha a Graphics can hold besides 0xFF.
    if ((argb >> 24) == 0)
        return;
    for (uint16_t* row = origin; h > 0; --h, row += pitch) {
        for (int32_t i = 0; i < w; ++i)
            row[i] = blendFillPixel(row[i], argb);
    }
}

}

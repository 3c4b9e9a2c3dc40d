#include "platform/lcdui/RegionBlit.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lcdui {

namespace {

// Where the walk starts in the destination and how it moves, in elements.
struct DestinationSteps {
    uint16_t* start;
    ptrdiff_t perPixel;
    ptrdiff_t perRow;
};

DestinationSteps destinationSteps(const PixelSurface& dst, const RegionPlacement& p, const RegionWalk& walk)
{
    int64_t boxW = p.boxWidth(walk);
    int64_t boxH = p.boxHeight(walk);
    int64_t column = p.x + ((walk.pixelColumns < 0 || walk.rowColumns < 0) ? boxW - 1 : 0);
    int64_t row = p.y + ((walk.pixelRows < 0 || walk.rowRows < 0) ? boxH - 1 : 0);
    return { dst.at(column, row), walk.pixelColumns + walk.pixelRows * dst.pitch, walk.rowColumns + walk.rowRows * dst.pitch };
}

const uint16_t* sourceOrigin(const SourcePixels& src, const RegionPlacement& p)
{
    return src.pixels + p.ys * src.pitch + p.xs;
}

template<typename Op>
void walkPixels(const uint16_t* src, ptrdiff_t srcPitch, int64_t w, int64_t h, DestinationSteps d, Op op)
{
    for (int64_t j = 0; j < h; ++j) {
        const uint16_t* s = src + j * srcPitch;
        uint16_t* out = d.start + j * d.perRow;
        for (int64_t i = 0; i < w; ++i)
            op(out[i * d.perPixel], s[i]);
    }
}

#if defined(__SSE2__)

// Columns of an 8 x 8 block of 16-bit pixels: c[k] holds element k of r[0..7].
inline void transpose8x8(__m128i r[8])
{
    __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]);
    __m128i t1 = _mm_unpackhi_epi16(r[0], r[1]);
    __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]);
    __m128i t3 = _mm_unpackhi_epi16(r[2], r[3]);
    __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]);
    __m128i t5 = _mm_unpackhi_epi16(r[4], r[5]);
    __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]);
    __m128i t7 = _mm_unpackhi_epi16(r[6], r[7]);
    __m128i u0 = _mm_unpacklo_epi32(t0, t2);
    __m128i u1 = _mm_unpackhi_epi32(t0, t2);
    __m128i u2 = _mm_unpacklo_epi32(t1, t3);
    __m128i u3 = _mm_unpackhi_epi32(t1, t3);
    __m128i u4 = _mm_unpacklo_epi32(t4, t6);
    __m128i u5 = _mm_unpackhi_epi32(t4, t6);
    __m128i u6 = _mm_unpacklo_epi32(t5, t7);
    __m128i u7 = _mm_unpackhi_epi32(t5, t7);
    r[0] = _mm_unpacklo_epi64(u0, u4);
    r[1] = _mm_unpackhi_epi64(u0, u4);
    r[2] = _mm_unpacklo_epi64(u1, u5);
    r[3] = _mm_unpackhi_epi64(u1, u5);
    r[4] = _mm_unpacklo_epi64(u2, u6);
    r[5] = _mm_unpackhi_epi64(u2, u6);
    r[6] = _mm_unpacklo_epi64(u3, u7);
    r[7] = _mm_unpackhi_epi64(u3, u7);
}

// Transforms that exchange the axes: source rows become destination columns. Whole 8 x 8 blocks
// are turned in registers (loading the rows bottom-up when the columns run leftward, so each
// turned row is stored in one piece); the ragged edges go pixel by pixel.
void copyExchanged(const uint16_t* src, ptrdiff_t srcPitch, int64_t w, int64_t h, DestinationSteps d)
{
    const bool leftward = d.perRow < 0;
    const int64_t fullW = w & ~int64_t(7);
    const int64_t fullH = h & ~int64_t(7);
    for (int64_t j = 0; j < fullH; j += 8) {
        for (int64_t i = 0; i < fullW; i += 8) {
            __m128i r[8];
            for (int k = 0; k < 8; ++k) {
                int64_t row = leftward ? j + 7 - k : j + k;
                r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + row * srcPitch + i));
            }
            transpose8x8(r);
            // The destination pixel of source (i + k, j + l) is start + (i + k) perPixel + (j + l) perRow;
            // the stored run begins at the leftmost of its eight columns.
            uint16_t* base = d.start + i * d.perPixel + (leftward ? j + 7 : j) * d.perRow;
            for (int k = 0; k < 8; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(base + k * d.perPixel), r[k]);
        }
    }
    auto copy = [](uint16_t& out, uint16_t in) { out = in; };
    if (fullW < w) {
        DestinationSteps right { d.start + fullW * d.perPixel, d.perPixel, d.perRow };
        walkPixels(src + fullW, srcPitch, w - fullW, fullH, right, copy);
    }
    if (fullH < h) {
        DestinationSteps bottom { d.start + fullH * d.perRow, d.perPixel, d.perRow };
        walkPixels(src + fullH * srcPitch, srcPitch, w, h - fullH, bottom, copy);
    }
}

#endif

}

uint16_t blendArgb4444(uint16_t dst, uint16_t src)
{
    int32_t a = 17 * (src >> 12);
    int32_t r = dst >> 11;
    int32_t g = (dst >> 5) & 0x3F;
    int32_t b = dst & 0x1F;
    int32_t sr = ((src >> 8) & 0xF) << 1;
    int32_t sg = ((src >> 4) & 0xF) << 2;
    int32_t sb = (src & 0xF) << 1;
    r += ((sr - r) * a) >> 8;
    g += ((sg - g) * a) >> 8;
    b += ((sb - b) * a) >> 8;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

void BlitCopy16(const PixelSurface& dst, const SourcePixels& src, const RegionPlacement& p, const RegionWalk& walk)
{
    const uint16_t* origin = sourceOrigin(src, p);
    DestinationSteps d = destinationSteps(dst, p, walk);
    if (d.perPixel == 1) {
        // Straight rows: one move per row (the source may be the target itself).
        for (int64_t j = 0; j < p.h; ++j)
            std::memmove(d.start + j * d.perRow, origin + j * src.pitch, static_cast<size_t>(p.w) * sizeof(uint16_t));
        return;
    }
#if defined(__SSE2__)
    if (walk.exchanged && src.pixels != dst.pixels) {
        copyExchanged(origin, src.pitch, p.w, p.h, d);
        return;
    }
#endif
    walkPixels(origin, src.pitch, p.w, p.h, d, [](uint16_t& out, uint16_t in) { out = in; });
}

void BlitColourKey16(const PixelSurface& dst, const SourcePixels& src, const RegionPlacement& p, const RegionWalk& walk)
{
    walkPixels(sourceOrigin(src, p), src.pitch, p.w, p.h, destinationSteps(dst, p, walk), [](uint16_t& out, uint16_t in) {
        if (in != 0xF81F)
            out = in;
    });
}

void BlitARGB4444(const PixelSurface& dst, const SourcePixels& src, const RegionPlacement& p, const RegionWalk& walk)
{
    walkPixels(sourceOrigin(src, p), src.pitch, p.w, p.h, destinationSteps(dst, p, walk), [](uint16_t& out, uint16_t in) {
        if (in >= 0x1000)
            out = blendArgb4444(out, in);
    });
}

}

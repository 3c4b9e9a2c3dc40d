#include "platform/lcdui/RegionBlit.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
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

// One 8 x 8 block of 16-bit pixels turned about its diagonal: row k of the result holds
// element k of each input row. Eight named registers rather than an array, so that nothing
// goes through the stack.
struct Block8x8 {
    __m128i r0, r1, r2, r3, r4, r5, r6, r7;

    void load(const uint16_t* first, ptrdiff_t step)
    {
        r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
        r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + step));
        r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 2 * step));
        r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 3 * step));
        r4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 4 * step));
        r5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 5 * step));
        r6 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 6 * step));
        r7 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 7 * step));
    }

    void transpose()
    {
        __m128i t0 = _mm_unpacklo_epi16(r0, r1);
        __m128i t1 = _mm_unpackhi_epi16(r0, r1);
        __m128i t2 = _mm_unpacklo_epi16(r2, r3);
        __m128i t3 = _mm_unpackhi_epi16(r2, r3);
        __m128i t4 = _mm_unpacklo_epi16(r4, r5);
        __m128i t5 = _mm_unpackhi_epi16(r4, r5);
        __m128i t6 = _mm_unpacklo_epi16(r6, r7);
        __m128i t7 = _mm_unpackhi_epi16(r6, r7);
        __m128i u0 = _mm_unpacklo_epi32(t0, t2);
        __m128i u1 = _mm_unpackhi_epi32(t0, t2);
        __m128i u2 = _mm_unpacklo_epi32(t1, t3);
        __m128i u3 = _mm_unpackhi_epi32(t1, t3);
        __m128i u4 = _mm_unpacklo_epi32(t4, t6);
        __m128i u5 = _mm_unpackhi_epi32(t4, t6);
        __m128i u6 = _mm_unpacklo_epi32(t5, t7);
        __m128i u7 = _mm_unpackhi_epi32(t5, t7);
        r0 = _mm_unpacklo_epi64(u0, u4);
        r1 = _mm_unpackhi_epi64(u0, u4);
        r2 = _mm_unpacklo_epi64(u1, u5);
        r3 = _mm_unpackhi_epi64(u1, u5);
        r4 = _mm_unpacklo_epi64(u2, u6);
        r5 = _mm_unpackhi_epi64(u2, u6);
        r6 = _mm_unpacklo_epi64(u3, u7);
        r7 = _mm_unpackhi_epi64(u3, u7);
    }

    void store(uint16_t* first, ptrdiff_t step) const
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first), r0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + step), r1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 2 * step), r2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 3 * step), r3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 4 * step), r4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 5 * step), r5);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 6 * step), r6);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 7 * step), r7);
    }
};

// One strip of eight source columns, fullH rows deep, turned block by block. The blocks of a
// strip fill the same eight destination rows one after the other, so each destination line is
// completed while it is still in cache.
void turnStrip8(const uint16_t* rows, ptrdiff_t readStep, ptrdiff_t srcPitch, int64_t fullH, uint16_t* out, ptrdiff_t perPixel, ptrdiff_t perRow)
{
    for (int64_t j = 0; j < fullH; j += 8) {
        Block8x8 block;
        block.load(rows + j * srcPitch, readStep);
        block.transpose();
        block.store(out + j * perRow, perPixel);
    }
}

#if defined(__x86_64__)

// Row k of a turned pair of blocks: the left block's half to destination row k, the right
// block's to row k + 8.
__attribute__((target("avx2"))) inline void storeHalves(uint16_t* out, ptrdiff_t perPixel, int k, __m256i row)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k * perPixel), _mm256_castsi256_si128(row));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (k + 8) * perPixel), _mm256_extracti128_si256(row, 1));
}

// The same for sixteen columns: the unpacks work within each 128-bit half, so one pass turns two
// side-by-side blocks.
__attribute__((target("avx2"))) void turnStrip16(const uint16_t* rows, ptrdiff_t readStep, ptrdiff_t srcPitch, int64_t fullH, uint16_t* out, ptrdiff_t perPixel, ptrdiff_t perRow)
{
    for (int64_t j = 0; j < fullH; j += 8) {
        const uint16_t* p = rows + j * srcPitch;
        __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + readStep));
        __m256i r2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * readStep));
        __m256i r3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3 * readStep));
        __m256i r4 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4 * readStep));
        __m256i r5 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 5 * readStep));
        __m256i r6 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 6 * readStep));
        __m256i r7 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 7 * readStep));
        __m256i t0 = _mm256_unpacklo_epi16(r0, r1);
        __m256i t1 = _mm256_unpackhi_epi16(r0, r1);
        __m256i t2 = _mm256_unpacklo_epi16(r2, r3);
        __m256i t3 = _mm256_unpackhi_epi16(r2, r3);
        __m256i t4 = _mm256_unpacklo_epi16(r4, r5);
        __m256i t5 = _mm256_unpackhi_epi16(r4, r5);
        __m256i t6 = _mm256_unpacklo_epi16(r6, r7);
        __m256i t7 = _mm256_unpackhi_epi16(r6, r7);
        __m256i u0 = _mm256_unpacklo_epi32(t0, t2);
        __m256i u1 = _mm256_unpackhi_epi32(t0, t2);
        __m256i u2 = _mm256_unpacklo_epi32(t1, t3);
        __m256i u3 = _mm256_unpackhi_epi32(t1, t3);
        __m256i u4 = _mm256_unpacklo_epi32(t4, t6);
        __m256i u5 = _mm256_unpackhi_epi32(t4, t6);
        __m256i u6 = _mm256_unpacklo_epi32(t5, t7);
        __m256i u7 = _mm256_unpackhi_epi32(t5, t7);
        uint16_t* o = out + j * perRow;
        storeHalves(o, perPixel, 0, _mm256_unpacklo_epi64(u0, u4));
        storeHalves(o, perPixel, 1, _mm256_unpackhi_epi64(u0, u4));
        storeHalves(o, perPixel, 2, _mm256_unpacklo_epi64(u1, u5));
        storeHalves(o, perPixel, 3, _mm256_unpackhi_epi64(u1, u5));
        storeHalves(o, perPixel, 4, _mm256_unpacklo_epi64(u2, u6));
        storeHalves(o, perPixel, 5, _mm256_unpackhi_epi64(u2, u6));
        storeHalves(o, perPixel, 6, _mm256_unpacklo_epi64(u3, u7));
        storeHalves(o, perPixel, 7, _mm256_unpackhi_epi64(u3, u7));
    }
}

bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

#endif

// Transforms that exchange the axes: source rows become destination columns. Whole 8 x 8 blocks
// are turned in registers (reading the rows bottom-up when the columns run leftward, so each
// turned row is stored in one piece); the ragged edges go pixel by pixel.
void copyExchanged(const uint16_t* src, ptrdiff_t srcPitch, int64_t w, int64_t h, DestinationSteps d)
{
    const bool leftward = d.perRow < 0;
    const ptrdiff_t readStep = leftward ? -srcPitch : srcPitch;
    const int64_t fullW = w & ~int64_t(7);
    const int64_t fullH = h & ~int64_t(7);
    // The destination pixel of source (i + k, j + l) is start + (i + k) perPixel + (j + l) perRow;
    // each stored run begins at the leftmost of its eight columns.
    const uint16_t* firstRows = src + (leftward ? 7 : 0) * srcPitch;
    uint16_t* firstOut = d.start + (leftward ? 7 : 0) * d.perRow;
    int64_t i = 0;
#if defined(__x86_64__)
    if (hasAvx2()) {
        for (; i + 16 <= fullW; i += 16)
            turnStrip16(firstRows + i, readStep, srcPitch, fullH, firstOut + i * d.perPixel, d.perPixel, d.perRow);
    }
#endif
    for (; i < fullW; i += 8)
        turnStrip8(firstRows + i, readStep, srcPitch, fullH, firstOut + i * d.perPixel, d.perPixel, d.perRow);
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

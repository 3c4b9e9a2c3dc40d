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

// The 8 x 8 transposition of 16-bit elements in registers: on entry register k holds eight
// consecutive pixels of one source row, on exit register c holds pixel c of each of those rows.
// The AVX2 variant does the same within each 128-bit half, so one pass turns two blocks.
#define QM_TRANSPOSE_8X8(vec, unpacklo16, unpackhi16, unpacklo32, unpackhi32, unpacklo64, unpackhi64) \
    do {                                                                                            \
        vec t0 = unpacklo16(r0, r1), t1 = unpackhi16(r0, r1);                                     \
        vec t2 = unpacklo16(r2, r3), t3 = unpackhi16(r2, r3);                                     \
        vec t4 = unpacklo16(r4, r5), t5 = unpackhi16(r4, r5);                                     \
        vec t6 = unpacklo16(r6, r7), t7 = unpackhi16(r6, r7);                                     \
        vec u0 = unpacklo32(t0, t2), u1 = unpackhi32(t0, t2);                                     \
        vec u2 = unpacklo32(t1, t3), u3 = unpackhi32(t1, t3);                                     \
        vec u4 = unpacklo32(t4, t6), u5 = unpackhi32(t4, t6);                                     \
        vec u6 = unpacklo32(t5, t7), u7 = unpackhi32(t5, t7);                                     \
        r0 = unpacklo64(u0, u4);                                                                    \
        r1 = unpackhi64(u0, u4);                                                                    \
        r2 = unpacklo64(u1, u5);                                                                    \
        r3 = unpackhi64(u1, u5);                                                                    \
        r4 = unpacklo64(u2, u6);                                                                    \
        r5 = unpackhi64(u2, u6);                                                                    \
        r6 = unpacklo64(u3, u7);                                                                    \
        r7 = unpackhi64(u3, u7);                                                                    \
    } while (0)

// Eight source rows of eight pixels, `first` being the row whose pixels land leftmost in the
// destination and `step` the way to the next one, turned onto eight destination rows of eight
// pixels from `out`, `perPixel` apart.
inline void turnBlock8(const uint16_t* first, ptrdiff_t step, uint16_t* out, ptrdiff_t perPixel)
{
    auto load = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k * step)); };
    __m128i r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3), r4 = load(4), r5 = load(5), r6 = load(6), r7 = load(7);
    QM_TRANSPOSE_8X8(__m128i, _mm_unpacklo_epi16, _mm_unpackhi_epi16, _mm_unpacklo_epi32, _mm_unpackhi_epi32, _mm_unpacklo_epi64, _mm_unpackhi_epi64);
    auto store = [&](int k, __m128i row) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k * perPixel), row); };
    store(0, r0);
    store(1, r1);
    store(2, r2);
    store(3, r3);
    store(4, r4);
    store(5, r5);
    store(6, r6);
    store(7, r7);
}

#if defined(__x86_64__)

// Source rows k and k + 8 side by side: the low half lands left of the high half.
__attribute__((target("avx2"))) inline __m256i loadRowPair(const uint16_t* first, ptrdiff_t step, int k)
{
    __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k * step));
    __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + (k + 8) * step));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(left), right, 1);
}

// Sixteen source rows of eight pixels onto eight destination rows of sixteen: rows k and k + 8
// share a register, so each turned row leaves in one 32-byte store, half the stores of two
// 8 x 8 blocks.
__attribute__((target("avx2"))) void turnBlock8x16(const uint16_t* first, ptrdiff_t step, uint16_t* out, ptrdiff_t perPixel)
{
    __m256i r0 = loadRowPair(first, step, 0), r1 = loadRowPair(first, step, 1), r2 = loadRowPair(first, step, 2), r3 = loadRowPair(first, step, 3);
    __m256i r4 = loadRowPair(first, step, 4), r5 = loadRowPair(first, step, 5), r6 = loadRowPair(first, step, 6), r7 = loadRowPair(first, step, 7);
    QM_TRANSPOSE_8X8(__m256i, _mm256_unpacklo_epi16, _mm256_unpackhi_epi16, _mm256_unpacklo_epi32, _mm256_unpackhi_epi32, _mm256_unpacklo_epi64, _mm256_unpackhi_epi64);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), r0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + perPixel), r1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * perPixel), r2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 3 * perPixel), r3);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * perPixel), r4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 5 * perPixel), r5);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 6 * perPixel), r6);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 7 * perPixel), r7);
}

// A band of sixteen source rows across `fullW` columns (a multiple of 8).
__attribute__((target("avx2"))) void turnBand16(const uint16_t* first, ptrdiff_t step, int64_t fullW, uint16_t* out, ptrdiff_t perPixel)
{
    for (int64_t i = 0; i < fullW; i += 8)
        turnBlock8x16(first + i, step, out + i * perPixel, perPixel);
}

bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

#endif

#undef QM_TRANSPOSE_8X8

// The eight pixels of a register in the opposite order.
inline __m128i reversed8(__m128i v)
{
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}

// Rows whose pixels land side by side in the destination, rightward (Step 1) or leftward
// (Step -1, a mirror), eight pixels to a register; `Keyed` leaves the destination pixel wherever
// the source holds the colour key. The source must not share memory with the destination.
template<int Step, bool Keyed>
void copyRows(const uint16_t* src, ptrdiff_t srcPitch, int64_t w, int64_t h, DestinationSteps d)
{
    const __m128i key = _mm_set1_epi16(static_cast<short>(0xF81F));
    for (int64_t j = 0; j < h; ++j) {
        const uint16_t* s = src + j * srcPitch;
        uint16_t* out = d.start + j * d.perRow;
        int64_t i = 0;
        for (; i + 8 <= w; i += 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            // The block's leftmost destination pixel: pixel i + 7 when leftward.
            __m128i* at = reinterpret_cast<__m128i*>(Step > 0 ? out + i : out - i - 7);
            if (Step < 0)
                v = reversed8(v);
            if (Keyed) {
                const __m128i keep = _mm_cmpeq_epi16(v, key);
                const int kept = _mm_movemask_epi8(keep);
                if (kept == 0xFFFF)
                    continue;
                if (kept != 0)
                    v = _mm_or_si128(_mm_and_si128(keep, _mm_loadu_si128(at)), _mm_andnot_si128(keep, v));
            }
            _mm_storeu_si128(at, v);
        }
        for (; i < w; ++i) {
            if (!Keyed || s[i] != 0xF81F)
                out[i * Step] = s[i];
        }
    }
}

// Transforms that exchange the axes: source rows become destination columns. The region is
// turned in bands of source rows, left to right across each band, in blocks held in registers;
// the rows of a block are read in the order their pixels stand in the destination (bottom-up
// when the columns run leftward), so each turned row is stored in one piece. Bands of sixteen
// rows (with AVX2) store 32 bytes per destination row and block, half the stores of 8 x 8
// blocks, so a cache line of the destination is finished in two stores. Rows left over below
// eight go pixel by pixel, and so do columns.
void copyExchanged(const uint16_t* src, ptrdiff_t srcPitch, int64_t w, int64_t h, DestinationSteps d)
{
    const bool leftward = d.perRow < 0;
    const ptrdiff_t step = leftward ? -srcPitch : srcPitch;
    const int64_t fullW = w & ~int64_t(7);
    // The destination pixel of source (i, j) is start + i perPixel + j perRow; a block of n
    // rows from row j is read from its row j + n - 1 when leftward, which lands leftmost.
    auto firstRow = [&](int64_t j, int64_t n) { return src + (leftward ? j + n - 1 : j) * srcPitch; };
    auto outOf = [&](int64_t j, int64_t n) { return d.start + (leftward ? j + n - 1 : j) * d.perRow; };
    int64_t j = 0;
#if defined(__x86_64__)
    if (hasAvx2()) {
        for (; j + 16 <= h; j += 16)
            turnBand16(firstRow(j, 16), step, fullW, outOf(j, 16), d.perPixel);
    }
#endif
    for (; j + 8 <= h; j += 8) {
        const uint16_t* first = firstRow(j, 8);
        uint16_t* out = outOf(j, 8);
        for (int64_t i = 0; i < fullW; i += 8)
            turnBlock8(first + i, step, out + i * d.perPixel, d.perPixel);
    }
    const int64_t fullH = j;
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
    if (d.perPixel == -1 && src.pixels != dst.pixels) {
        copyRows<-1, false>(origin, src.pitch, p.w, p.h, d);
        return;
    }
#endif
    walkPixels(origin, src.pitch, p.w, p.h, d, [](uint16_t& out, uint16_t in) { out = in; });
}

void BlitColourKey16(const PixelSurface& dst, const SourcePixels& src, const RegionPlacement& p, const RegionWalk& walk)
{
    const uint16_t* origin = sourceOrigin(src, p);
    DestinationSteps d = destinationSteps(dst, p, walk);
#if defined(__SSE2__)
    // Sprites drawn straight or mirrored: whole registers of pixels (an image drawn onto itself
    // keeps the pixel-by-pixel order).
    if (src.pixels != dst.pixels) {
        if (d.perPixel == 1) {
            copyRows<1, true>(origin, src.pitch, p.w, p.h, d);
            return;
        }
        if (d.perPixel == -1) {
            copyRows<-1, true>(origin, src.pitch, p.w, p.h, d);
            return;
        }
    }
#endif
    walkPixels(origin, src.pitch, p.w, p.h, d, [](uint16_t& out, uint16_t in) {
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

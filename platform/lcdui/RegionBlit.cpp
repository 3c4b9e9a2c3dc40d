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

#define QM_AVX512 __attribute__((target("avx512f,avx512bw")))
// GCC 12's AVX-512 intrinsics fill their unused mask source from a self-initialised variable.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Two runs of sixteen pixels side by side.
QM_AVX512 inline __m512i loadRuns2(const uint16_t* left, const uint16_t* right)
{
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left));
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right)), 1);
}

// Eight pixels of source rows k, k + 8, k + 16 and k + 24, left to right.
QM_AVX512 inline __m512i loadRuns4(const uint16_t* first, ptrdiff_t step, int k)
{
    const ptrdiff_t eight = 8 * step;
    __m512i v = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k * step)));
    v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k * step + eight)), 1);
    v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k * step + 2 * eight)), 2);
    return _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k * step + 3 * eight)), 3);
}

// Row k's sixteen pixels beside row k + 8's.
QM_AVX512 inline __m512i loadPair(const uint16_t* base, ptrdiff_t step, int k)
{
    return loadRuns2(base + k * step, base + (k + 8) * step);
}

// Turned rows c and c + 8 from the two halves' registers c.
QM_AVX512 inline void storeTurnedPair(uint16_t* out, ptrdiff_t perPixel, int c, __m512i upper, __m512i below)
{
    _mm512_storeu_si512(out + c * perPixel, _mm512_shuffle_i64x2(upper, below, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm512_storeu_si512(out + (c + 8) * perPixel, _mm512_shuffle_i64x2(upper, below, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Thirty-two source rows of sixteen pixels onto sixteen destination rows of thirty-two, each
// turned row leaving in one 64-byte store. Rows k and k + 8 share a register, as do 16 + k and
// 24 + k; after the transposition within each 128-bit quarter, register c of the first half holds
// column c of rows 0-7, column 8 + c of rows 0-7, column c of rows 8-15 and column 8 + c of rows
// 8-15, so one quarter shuffle with the second half's register c gathers a whole turned row.
QM_AVX512 void turnBlock32x16(const uint16_t* first, ptrdiff_t step, uint16_t* out, ptrdiff_t perPixel)
{
    __m512i r0 = loadPair(first, step, 0), r1 = loadPair(first, step, 1), r2 = loadPair(first, step, 2), r3 = loadPair(first, step, 3);
    __m512i r4 = loadPair(first, step, 4), r5 = loadPair(first, step, 5), r6 = loadPair(first, step, 6), r7 = loadPair(first, step, 7);
    QM_TRANSPOSE_8X8(__m512i, _mm512_unpacklo_epi16, _mm512_unpackhi_epi16, _mm512_unpacklo_epi32, _mm512_unpackhi_epi32, _mm512_unpacklo_epi64, _mm512_unpackhi_epi64);
    const __m512i h0 = r0, h1 = r1, h2 = r2, h3 = r3, h4 = r4, h5 = r5, h6 = r6, h7 = r7;
    const uint16_t* lower = first + 16 * step;
    r0 = loadPair(lower, step, 0), r1 = loadPair(lower, step, 1), r2 = loadPair(lower, step, 2), r3 = loadPair(lower, step, 3);
    r4 = loadPair(lower, step, 4), r5 = loadPair(lower, step, 5), r6 = loadPair(lower, step, 6), r7 = loadPair(lower, step, 7);
    QM_TRANSPOSE_8X8(__m512i, _mm512_unpacklo_epi16, _mm512_unpackhi_epi16, _mm512_unpacklo_epi32, _mm512_unpackhi_epi32, _mm512_unpacklo_epi64, _mm512_unpackhi_epi64);
    storeTurnedPair(out, perPixel, 0, h0, r0);
    storeTurnedPair(out, perPixel, 1, h1, r1);
    storeTurnedPair(out, perPixel, 2, h2, r2);
    storeTurnedPair(out, perPixel, 3, h3, r3);
    storeTurnedPair(out, perPixel, 4, h4, r4);
    storeTurnedPair(out, perPixel, 5, h5, r5);
    storeTurnedPair(out, perPixel, 6, h6, r6);
    storeTurnedPair(out, perPixel, 7, h7, r7);
}

// Thirty-two source rows of eight pixels onto eight destination rows of thirty-two.
QM_AVX512 void turnBlock32x8(const uint16_t* first, ptrdiff_t step, uint16_t* out, ptrdiff_t perPixel)
{
    __m512i r0 = loadRuns4(first, step, 0), r1 = loadRuns4(first, step, 1), r2 = loadRuns4(first, step, 2), r3 = loadRuns4(first, step, 3);
    __m512i r4 = loadRuns4(first, step, 4), r5 = loadRuns4(first, step, 5), r6 = loadRuns4(first, step, 6), r7 = loadRuns4(first, step, 7);
    QM_TRANSPOSE_8X8(__m512i, _mm512_unpacklo_epi16, _mm512_unpackhi_epi16, _mm512_unpacklo_epi32, _mm512_unpackhi_epi32, _mm512_unpacklo_epi64, _mm512_unpackhi_epi64);
    _mm512_storeu_si512(out, r0);
    _mm512_storeu_si512(out + perPixel, r1);
    _mm512_storeu_si512(out + 2 * perPixel, r2);
    _mm512_storeu_si512(out + 3 * perPixel, r3);
    _mm512_storeu_si512(out + 4 * perPixel, r4);
    _mm512_storeu_si512(out + 5 * perPixel, r5);
    _mm512_storeu_si512(out + 6 * perPixel, r6);
    _mm512_storeu_si512(out + 7 * perPixel, r7);
}

// A band of 32 source rows across all `w` (at least 8) columns; columns past the last whole
// eight are turned by one more block of eight ending at the edge, which writes some pixels twice
// with the same values.
QM_AVX512 void turnBand32(const uint16_t* first, ptrdiff_t step, int64_t w, uint16_t* out, ptrdiff_t perPixel)
{
    int64_t i = 0;
    for (; i + 16 <= w; i += 16)
        turnBlock32x16(first + i, step, out + i * perPixel, perPixel);
    for (; i + 8 <= w; i += 8)
        turnBlock32x8(first + i, step, out + i * perPixel, perPixel);
    if (i < w)
        turnBlock32x8(first + w - 8, step, out + (w - 8) * perPixel, perPixel);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#undef QM_AVX512

bool hasAvx512()
{
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return available;
}

// Bands of 32 source rows, placed by the destination columns they land on, counted from the
// region's leftmost: from the first column where a turned row starts a 64-byte line (on the first
// destination row; where the pitch is a multiple of 64 bytes, on every row), so each store fills
// one line. The columns before that and after the last whole band take a band of sixteen rows
// when they are just sixteen, else a band of 32 overlapping its neighbour (the source never
// shares memory with the destination, so a pixel written twice gets the same value). Where the
// first line starts neither at the region's edge nor sixteen columns in, the bands start at the
// edge instead, off the lines: an overlap on both sides costs more than the split stores.
// Needs h >= 32 and w >= 8.
void turnBands32(const uint16_t* src, ptrdiff_t srcPitch, int64_t w, int64_t h, DestinationSteps d)
{
    const bool leftward = d.perRow < 0;
    const ptrdiff_t step = leftward ? -srcPitch : srcPitch;
    uint16_t* leftmost = leftward ? d.start - (h - 1) : d.start;
    // The source row landing in destination column c.
    auto rowAt = [&](int64_t c) { return src + (leftward ? h - 1 - c : c) * srcPitch; };
    auto band32 = [&](int64_t c) { turnBand32(rowAt(c), step, w, leftmost + c, d.perPixel); };
    auto band16 = [&](int64_t c) {
        const int64_t fullW = w & ~int64_t(7);
        turnBand16(rowAt(c), step, fullW, leftmost + c, d.perPixel);
        if (fullW < w)
            turnBlock8x16(rowAt(c) + w - 8, step, leftmost + c + (w - 8) * d.perPixel, d.perPixel);
    };
    int64_t aligned = static_cast<int64_t>((-reinterpret_cast<uintptr_t>(leftmost) & 63) / sizeof(uint16_t));
    if (aligned % 16 != 0 || aligned + 32 > h)
        aligned = 0;
    if (aligned == 16)
        band16(0);
    else if (aligned > 0)
        band32(0);
    int64_t c = aligned;
    for (; c + 32 <= h; c += 32)
        band32(c);
    if (h - c == 16)
        band16(c);
    else if (c < h)
        band32(h - 32);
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
// when the columns run leftward), so each turned row is stored in one piece. With AVX-512,
// regions of at least 32 rows and 8 columns go in bands of 32 rows (turnBands32), one 64-byte
// store per turned row. Otherwise bands of sixteen rows (with AVX2) store 32 bytes per
// destination row and block, half the stores of 8 x 8 blocks. Rows left over below eight go
// pixel by pixel, and so do columns.
void copyExchanged(const uint16_t* src, ptrdiff_t srcPitch, int64_t w, int64_t h, DestinationSteps d)
{
    const bool leftward = d.perRow < 0;
    const ptrdiff_t step = leftward ? -srcPitch : srcPitch;
    const int64_t fullW = w & ~int64_t(7);
    // The destination pixel of source (i, j) is start + i perPixel + j perRow; a block of n
    // rows from row j is read from its row j + n - 1 when leftward, which lands leftmost.
    auto firstRow = [&](int64_t j, int64_t n) { return src + (leftward ? j + n - 1 : j) * srcPitch; };
    auto outOf = [&](int64_t j, int64_t n) { return d.start + (leftward ? j + n - 1 : j) * d.perRow; };
#if defined(__x86_64__)
    if (w >= 8 && h >= 32 && hasAvx512()) {
        turnBands32(src, srcPitch, w, h, d);
        return;
    }
#endif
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

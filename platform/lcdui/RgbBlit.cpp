/*
 * Converts runs of 32-bit ARGB ints into RGB565 or ARGB4444 pixels, or blends them over RGB565
 * pixels. With SSE2, each routine takes eight pixels per pass: two registers of four ints are
 * narrowed into one register of eight 16-bit lanes. The remainder, or the whole run without SSE2,
 * goes through the scalar converters and blendRgbPixel.
 */
#include "platform/lcdui/RgbBlit.h"

#include "platform/lcdui/PixelFormat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lcdui {

namespace {

#if defined(__SSE2__)

// Eight 32-bit lanes (low 16 bits meaningful) packed into eight 16-bit lanes.
inline __m128i packLow16(__m128i lo, __m128i hi)
{
    // Shifting left 16 and then arithmetically right sign-extends the low half, so the signed
    // saturating pack keeps those 16 bits exactly, 0xF800 included.
    lo = _mm_srai_epi32(_mm_slli_epi32(lo, 16), 16);
    hi = _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16);
    return _mm_packs_epi32(lo, hi);
}

// Keeps the top 5, 6 and 5 bits of red, green and blue, so 0x00FF8040 becomes 0xFC08.
inline __m128i rgb565Lanes(__m128i v)
{
    __m128i r = _mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0xF800));
    __m128i g = _mm_and_si128(_mm_srli_epi32(v, 5), _mm_set1_epi32(0x07E0));
    __m128i b = _mm_and_si128(_mm_srli_epi32(v, 3), _mm_set1_epi32(0x001F));
    return _mm_or_si128(r, _mm_or_si128(g, b));
}

// Keeps the top nibble of alpha, red, green and blue, with alpha landing in bits 15-12.
inline __m128i argb4444Lanes(__m128i v)
{
    __m128i a = _mm_and_si128(_mm_srli_epi32(v, 16), _mm_set1_epi32(0xF000));
    __m128i r = _mm_and_si128(_mm_srli_epi32(v, 12), _mm_set1_epi32(0x0F00));
    __m128i g = _mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0x00F0));
    __m128i b = _mm_and_si128(_mm_srli_epi32(v, 4), _mm_set1_epi32(0x000F));
    return _mm_or_si128(_mm_or_si128(a, r), _mm_or_si128(g, b));
}

inline __m128i loadInts(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// One 8-bit channel of eight elements in 16-bit lanes.
inline __m128i channel16(__m128i lo, __m128i hi, int shift)
{
    __m128i mask = _mm_set1_epi32(0xFF);
    // Masked to 0..255, the values pass the signed pack unchanged.
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, shift), mask), _mm_and_si128(_mm_srli_epi32(hi, shift), mask));
}

// Eight pixels of BlendRGB16. Alpha 255 becomes 256, which makes the blend a plain store.
inline __m128i blend8(__m128i dst, __m128i lo, __m128i hi)
{
    __m128i a = _mm_packs_epi32(_mm_srli_epi32(lo, 24), _mm_srli_epi32(hi, 24));
    // Subtracting the all-ones compare mask adds 1 to the lanes whose alpha is 255.
    a = _mm_sub_epi16(a, _mm_cmpeq_epi16(a, _mm_set1_epi16(255)));
    __m128i sr = _mm_srli_epi16(channel16(lo, hi, 16), 3);
    __m128i sg = _mm_srli_epi16(channel16(lo, hi, 8), 2);
    __m128i sb = _mm_srli_epi16(channel16(lo, hi, 0), 3);
    __m128i fr = _mm_srli_epi16(dst, 11);
    __m128i fg = _mm_and_si128(_mm_srli_epi16(dst, 5), _mm_set1_epi16(0x3F));
    __m128i fb = _mm_and_si128(dst, _mm_set1_epi16(0x1F));
    // The difference lies within -63..63, so multiplied by at most 256 it fits a signed 16-bit
    // lane, and the arithmetic shift keeps its sign.
    fr = _mm_add_epi16(fr, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sr, fr), a), 8));
    fg = _mm_add_epi16(fg, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sg, fg), a), 8));
    fb = _mm_add_epi16(fb, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sb, fb), a), 8));
    return _mm_or_si128(_mm_slli_epi16(fr, 11), _mm_or_si128(_mm_slli_epi16(fg, 5), fb));
}

#endif

}

uint16_t blendRgbPixel(uint16_t dst, uint32_t argb)
{
    int32_t a = static_cast<int32_t>(argb >> 24);
    if (a == 0)
        return dst;
    if (a == 255)
        return toRgb565(argb);
    int32_t r = dst >> 11;
    int32_t g = (dst >> 5) & 0x3F;
    int32_t b = dst & 0x1F;
    // Each source channel is cut to the field's width before the blend. With destination red 0,
    // source red 0xFF (31) and alpha 128, red becomes 0 + (31 x 128) >> 8 = 15.
    r += ((static_cast<int32_t>((argb >> 19) & 0x1F) - r) * a) >> 8;
    g += ((static_cast<int32_t>((argb >> 10) & 0x3F) - g) * a) >> 8;
    b += ((static_cast<int32_t>((argb >> 3) & 0x1F) - b) * a) >> 8;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

void CopyRGB16(uint16_t* dst, const int32_t* src, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        __m128i out = packLow16(rgb565Lanes(loadInts(src + i)), rgb565Lanes(loadInts(src + i + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    for (; i < n; ++i)
        dst[i] = toRgb565(static_cast<uint32_t>(src[i]));
}

void CopyRGB4444(uint16_t* dst, const int32_t* src, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        __m128i out = packLow16(argb4444Lanes(loadInts(src + i)), argb4444Lanes(loadInts(src + i + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
#endif
    for (; i < n; ++i)
        dst[i] = toArgb4444(static_cast<uint32_t>(src[i]));
}

void BlendRGB16(uint16_t* dst, const int32_t* src, int32_t n)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    for (; i + 8 <= n; i += 8) {
        __m128i lo = loadInts(src + i);
        __m128i hi = loadInts(src + i + 4);
        __m128i alphaLo = _mm_and_si128(lo, alphaMask);
        __m128i alphaHi = _mm_and_si128(hi, alphaMask);
        __m128i zero = _mm_setzero_si128();
        // Wholly transparent runs leave the pixels; wholly opaque ones are plain stores.
        if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(alphaLo, zero), _mm_cmpeq_epi32(alphaHi, zero))) == 0xFFFF)
            continue;
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        // Comparing the masked alpha with the mask itself picks out the lanes whose alpha is 255.
        if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(alphaLo, alphaMask), _mm_cmpeq_epi32(alphaHi, alphaMask))) == 0xFFFF) {
            _mm_storeu_si128(out, packLow16(rgb565Lanes(lo), rgb565Lanes(hi)));
            continue;
        }
        // Mixed runs read the eight destination pixels and blend every lane; lanes of alpha 0
        // leave their pixel unchanged.
        _mm_storeu_si128(out, blend8(_mm_loadu_si128(out), lo, hi));
    }
#endif
    for (; i < n; ++i)
        dst[i] = blendRgbPixel(dst[i], static_cast<uint32_t>(src[i]));
}

void CopyRGBColourKey16(uint16_t* dst, const uint32_t* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        // The comparison covers all 32 bits, alpha included, so only an exact kTextBackground
        // value is skipped.
        if (src[i] != kTextBackground)
            dst[i] = toRgb565(src[i]);
    }
}

}

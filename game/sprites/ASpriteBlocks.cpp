// Operations on ARGB pixel blocks (row-major int[], pixel (x, y) of a W-wide block at y x W + x).

#include "game/sprites/ASprite.h"

#include "runtime/Log.h"

#include <algorithm>

IntArray* ASprite::transformPixels(IntArray* src, int32_t w, int32_t h, int32_t t)
{
    if ((t & 7) == 0)
        return src;
    if (!tolv::nullCheck(src) || w < 0 || h < 0)
        return nullptr;
    const int32_t n = w * h;
    IntArray* dst = tempBuffer(src);
    // The spare buffer grows to the block it must hold; the decode buffer is the game's scratch
    // block and keeps its size.
    if (dst && dst == spareBuffer.get() && dst->count() < n) {
        spareBuffer = IntArray::create(n);
        dst = spareBuffer;
    }
    if (!dst || n > dst->count() || n > src->count()) {
        tolv::log("ASprite::transformPixels(): a %d x %d block does not fit its buffers\n", w, h);
        return nullptr;
    }
    const int32_t* in = src->elements();
    int32_t* out = dst->elements();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t sx = x, sy = y, sw = w; // source pixel and source width
            switch (t & 7) {
            case 1: sx = w - 1 - x; break;
            case 2: sy = h - 1 - y; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sx = y; sy = w - 1 - x; sw = h; break;
            case 5: sx = h - 1 - y; sy = w - 1 - x; sw = h; break;
            case 6: sx = y; sy = x; sw = h; break;
            case 7: sx = h - 1 - y; sy = x; sw = h; break;
            }
            out[y * w + x] = in[sy * sw + sx];
        }
    }
    return dst;
}

int32_t ASprite::greyFromRed(int32_t c)
{
    const int32_t red = (c >> 16) & 0xFF;
    return (c & static_cast<int32_t>(0xFFFF0000)) | red << 8 | red;
}

IntArray* ASprite::setBlockAlpha(IntArray* src, IntArray* dst, int32_t n, int32_t alpha, bool skipKey, bool scale)
{
    if (!tolv::nullCheck(src) || !tolv::nullCheck(dst))
        return dst;
    alpha = std::clamp(alpha, 0, 255);
    n = std::min({ n, src->count(), dst->count() });
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = src->get(i);
        if (scale)
            dst->set(i, (c & 0xFFFFFF) | ((static_cast<uint32_t>(c) >> 24) * alpha >> 8) << 24);
        else if (skipKey && (c & 0xFFFFFF) == 0xFF00FF)
            dst->set(i, 0);
        else
            dst->set(i, (c & 0xFFFFFF) | alpha << 24);
    }
    return dst;
}

IntArray* ASprite::greyscaleBlock(IntArray* src, IntArray* dst, int32_t n, int32_t amount, int32_t alpha, bool skipKey, bool keepAlpha)
{
    if (!tolv::nullCheck(src) || !tolv::nullCheck(dst))
        return dst;
    n = std::min({ n, src->count(), dst->count() });
    if (alpha < 0) {
        if (amount >= 255)
            return src;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t c = src->get(i);
            const int32_t r = (c >> 16) & 0xFF;
            int32_t g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (amount < 1) {
                g = r;
                b = r;
            } else {
                g = r + ((g - r) * amount >> 8);
                b = r + ((b - r) * amount >> 8);
            }
            dst->set(i, (c & static_cast<int32_t>(0xFFFF0000)) | g << 8 | b);
        }
        return dst;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = src->get(i);
        if (skipKey && ((c >> 16) & 0xFF) == 0xFF && (c & 0xFF) == 0xFF) {
            dst->set(i, 0);
            continue;
        }
        const int32_t a = keepAlpha ? static_cast<int32_t>((static_cast<uint32_t>(c) >> 24) * alpha >> 8) : alpha;
        dst->set(i, a << 24 | ((c >> 16) & 0xFF) * 0x010101);
    }
    return dst;
}

void ASprite::applyAlphaGradient(IntArray* pixels, int32_t w, int32_t h, int32_t mode, int32_t alphaA, int32_t alphaB, int32_t marginA, int32_t marginB)
{
    if (!tolv::nullCheck(pixels) || w < 1 || h < 1 || int64_t(w) * h > pixels->count())
        return;
    const bool rows = mode == 16 || mode == 32;
    if (!rows && mode != 4 && mode != 8)
        return;
    const int32_t size = rows ? h : w;
    if (marginA < 0)
        marginA = -marginA * size / 100;
    if (marginB < 0)
        marginB = -marginB * size / 100;
    if (mode == 32 || mode == 8) {
        std::swap(alphaA, alphaB);
        std::swap(marginA, marginB);
    }
    const int32_t n = (size - 1) - std::max(marginA - 1, 0) - std::max(marginB - 1, 0);
    const int32_t step = n == 0 ? 0 : ((alphaB - alphaA) << 16) / n;
    int32_t a = alphaA << 16;
    for (int32_t i = size - 1; i >= 0; --i) {
        const int32_t count = rows ? w : h;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t index = rows ? i * w + k : k * w + i;
            const int32_t c = pixels->get(index);
            if ((static_cast<uint32_t>(c) >> 24) != 0)
                pixels->set(index, (c & 0xFFFFFF) | (a >> 16) << 24);
        }
        if (marginB <= i && i <= size - marginA)
            a += step;
    }
}

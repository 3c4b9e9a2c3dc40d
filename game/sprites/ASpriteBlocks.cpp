// Operations on ARGB pixel blocks (row-major int[], pixel (x, y) of a W-wide block at y x W + x).

#include "game/sprites/ASprite.h"

#include "runtime/Log.h"
#include "runtime/System.h"

#include <algorithm>
#include <cstdlib>

// Flips, turns, recolours, fades, blends and draws ARGB pixel blocks held as row-major IntArrays.
// transformPixels writes a flipped or turned copy into the buffer tempBuffer gives it.
// setBlockAlpha, greyscaleBlock and applyAlphaGradient rewrite the colour channels, either into a
// second block or in place. blendAdd and blendBrighten walk a source and a destination through the
// shared blendWalk, each with its own per-channel function. drawBlock, fillBlockRect,
// drawBlockLine and drawBlockRect all write through putBlockPixel, which drops any pixel outside
// the block or outside the static clip rectangle that setBlockClip last set.
IntArray* ASprite::transformPixels(IntArray* src, int32_t w, int32_t h, int32_t t)
{
    // Transform 0 (the low three bits clear) returns the source itself, not a copy, so the result
    // may be the caller's own block.
    if ((t & 7) == 0)
        return src;
    if (!tolv::nullCheck(src) || w < 0 || h < 0)
        return nullptr;
    // The pixel count of the block: the source and the output must each hold at least n pixels.
    const int32_t n = w * h;
    IntArray* dst = tempBuffer(src);
    // The spare buffer grows to the block it must hold; the decode buffer is the game's scratch
    // block and keeps its size.
    if (dst && dst == spareBuffer.get() && dst->count() < n) {
        // The old spare buffer is dropped and the new one holds exactly n pixels, so a later,
        // larger block grows it again.
        spareBuffer = IntArray::create(n);
        dst = spareBuffer;
    }
    // A missing buffer, or a block larger than either buffer, is logged and gives null instead of
    // reading or writing out of range.
    if (!dst || n > dst->count() || n > src->count()) {
        tolv::log("ASprite::transformPixels(): a %d x %d block does not fit its buffers\n", w, h);
        return nullptr;
    }
    const int32_t* in = src->elements();
    int32_t* out = dst->elements();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Each output pixel (x, y) pulls one source pixel. For the turned transforms (bit 2
            // set) the source is h wide, so sw becomes h. Example with w = 3, h = 2 and t = 4:
            // output (0, 0) reads source (0, 2), which is index 2 * 2 + 0 = 4.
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

// Copies red into green and blue and keeps alpha and red, so 0x80402010 becomes 0x80404040.
int32_t ASprite::greyFromRed(int32_t c)
{
    const int32_t red = (c >> 16) & 0xFF;
    return (c & static_cast<int32_t>(0xFFFF0000)) | red << 8 | red;
}

// Rewrites the alpha of the first n pixels of src into dst, with n cut to the shorter block and
// alpha clamped to 0..255. Both blocks must be non-null, or dst is returned untouched.
IntArray* ASprite::setBlockAlpha(IntArray* src, IntArray* dst, int32_t n, int32_t alpha, bool skipKey, bool scale)
{
    if (!tolv::nullCheck(src) || !tolv::nullCheck(dst))
        return dst;
    alpha = std::clamp(alpha, 0, 255);
    n = std::min({ n, src->count(), dst->count() });
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = src->get(i);
        // With scale, the pixel's own alpha is multiplied by alpha / 256: 0xFF with alpha 128
        // gives 0xFF * 128 >> 8 = 127. Otherwise, with skipKey, a pixel whose RGB is 0xFF00FF
        // becomes 0; every other pixel takes alpha as its alpha.
        if (scale)
            dst->set(i, (c & 0xFFFFFF) | ((static_cast<uint32_t>(c) >> 24) * alpha >> 8) << 24);
        else if (skipKey && (c & 0xFFFFFF) == 0xFF00FF)
            dst->set(i, 0);
        else
            dst->set(i, (c & 0xFFFFFF) | alpha << 24);
    }
    return dst;
}

// Has two modes, chosen by the sign of alpha. With a negative alpha, green and blue are pulled
// toward red by amount out of 256, and alpha and red are kept. With alpha from 0 up, each pixel
// becomes grey from its red channel and gets a new alpha.
IntArray* ASprite::greyscaleBlock(IntArray* src, IntArray* dst, int32_t n, int32_t amount, int32_t alpha, bool skipKey, bool keepAlpha)
{
    if (!tolv::nullCheck(src) || !tolv::nullCheck(dst))
        return dst;
    n = std::min({ n, src->count(), dst->count() });
    if (alpha < 0) {
        // An amount of 255 or more returns src itself and leaves dst unwritten; an amount below 1
        // makes the pixel fully grey.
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
                // Example: r = 100, g = 200 and amount = 128 give g = 100 + (100 * 128 >> 8) =
                // 150.
                g = r + ((g - r) * amount >> 8);
                b = r + ((b - r) * amount >> 8);
            }
            dst->set(i, (c & static_cast<int32_t>(0xFFFF0000)) | g << 8 | b);
        }
        return dst;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = src->get(i);
        // With skipKey, a pixel whose red and blue are both 0xFF becomes 0; green is not tested
        // here.
        if (skipKey && ((c >> 16) & 0xFF) == 0xFF && (c & 0xFF) == 0xFF) {
            dst->set(i, 0);
            continue;
        }
        // keepAlpha scales the pixel's own alpha by alpha / 256; otherwise alpha replaces it.
        const int32_t a = keepAlpha ? static_cast<int32_t>((static_cast<uint32_t>(c) >> 24) * alpha >> 8) : alpha;
        // Multiplying red by 0x010101 copies it into all three channels: red 0x40 gives 0x404040.
        dst->set(i, a << 24 | ((c >> 16) & 0xFF) * 0x010101);
    }
    return dst;
}

// Fades the alpha of a w x h block linearly from alphaA to alphaB, across rows for mode 16 or 32
// and across columns for mode 4 or 8. Any other mode does nothing. Modes 32 and 8 run the fade the
// other way by swapping both the alphas and the margins.
void ASprite::applyAlphaGradient(IntArray* pixels, int32_t w, int32_t h, int32_t mode, int32_t alphaA, int32_t alphaB, int32_t marginA, int32_t marginB)
{
    // The block must fit in pixels. The product is taken in 64 bits, so a large w and h cannot
    // wrap into range.
    if (!tolv::nullCheck(pixels) || w < 1 || h < 1 || int64_t(w) * h > pixels->count())
        return;
    const bool rows = mode == 16 || mode == 32;
    if (!rows && mode != 4 && mode != 8)
        return;
    const int32_t size = rows ? h : w;
    // A negative margin is a percentage of the fade's length: -25 on 40 rows gives 10.
    if (marginA < 0)
        marginA = -marginA * size / 100;
    if (marginB < 0)
        marginB = -marginB * size / 100;
    if (mode == 32 || mode == 8) {
        std::swap(alphaA, alphaB);
        std::swap(marginA, marginB);
    }
    // n is the number of steps across the span between the margins, and each margin counts one
    // less than its value. Example: size 40, marginA 10 and marginB 0 give n = 39 - 9 - 0 = 30.
    const int32_t n = (size - 1) - std::max(marginA - 1, 0) - std::max(marginB - 1, 0);
    // Alpha runs in 16.16 fixed point, so small per-row steps still add up; an n of 0 keeps the
    // alpha flat.
    const int32_t step = n == 0 ? 0 : ((alphaB - alphaA) << 16) / n;
    int32_t a = alphaA << 16;
    // The walk starts at the last row or column, so alphaA lands at the bottom or right edge.
    for (int32_t i = size - 1; i >= 0; --i) {
        const int32_t count = rows ? w : h;
        for (int32_t k = 0; k < count; ++k) {
            const int32_t index = rows ? i * w + k : k * w + i;
            const int32_t c = pixels->get(index);
            // Fully transparent pixels stay transparent; the others keep their RGB and take the
            // current alpha.
            if ((static_cast<uint32_t>(c) >> 24) != 0)
                pixels->set(index, (c & 0xFFFFFF) | (a >> 16) << 24);
        }
        // Alpha only moves while i lies between marginB and size - marginA, so it holds flat
        // through both margin regions.
        if (marginB <= i && i <= size - marginA)
            a += step;
    }
}

namespace {

// Adds two colours channel by channel, saturating each at 255, and the leading 0xFF becomes an
// opaque alpha: 0x000080C0 plus 0x00008060 gives 0xFF00FFFF.
int32_t addChannels(int32_t d, int32_t s)
{
    int32_t out = 0xFF;
    for (int32_t shift = 16; shift >= 0; shift -= 8)
        out = out << 8 | std::min(((d >> shift) & 0xFF) + ((s >> shift) & 0xFF), 255);
    return out;
}

// Raises each channel of d by the matching channel of s over 64, saturating at 255, with alpha
// 0xFF. Example: dc = 100 and sc = 32 give 100 + (32 * 100 >> 6) = 150.
int32_t brightenChannels(int32_t d, int32_t s)
{
    int32_t out = 0xFF;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        const int32_t dc = (d >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
        out = out << 8 | std::min(dc + (sc * dc >> 6), 255);
    }
    return out;
}

// The walk blendAdd and blendBrighten share. A step that leaves either block stops the walk
// with ArrayIndexOutOfBoundsException pending; a row step of 0 walks nothing.
void blendWalk(IntArray* src, int32_t srcBase, int32_t srcOffset, int32_t srcRowStep, IntArray* dst, int32_t rowStart, int32_t rowStep,
               int32_t rowEnd, int32_t lastColumn, int32_t srcColumnStep, int32_t (*blend)(int32_t, int32_t))
{
    if (!tolv::nullCheck(src) || !tolv::nullCheck(dst) || rowStep == 0)
        return;
    // The destination index starts at 0 and runs on across rows; the row bounds only count the
    // rows. Example: rowStart 0, rowStep 2 and rowEnd 6 walk three rows of lastColumn + 1 pixels
    // each.
    int32_t d = 0;
    // Each row's source start moves by srcRowStep and each pixel by srcColumnStep, so negative
    // steps read the source backwards.
    int32_t rowSource = srcBase + srcOffset;
    for (int32_t row = rowStart; rowStep > 0 ? row < rowEnd : row > rowEnd; row += rowStep) {
        int32_t s = rowSource;
        for (int32_t c = 0; c <= lastColumn; ++c) {
            const int32_t sp = src->get(s);
            const int32_t dp = dst->get(d);
            // Both reads are checked before the write, so a read that leaves its block writes
            // nothing and ends the walk.
            if (tolv::exceptionPending())
                return;
            dst->set(d++, blend(dp, sp));
            s += srcColumnStep;
        }
        rowSource += srcRowStep;
    }
}

// One pixel written by mode: 0 copies, 1 copies when its alpha is not 0, 2 composites it over
// the target (straight alpha).
int32_t blockPixel(int32_t target, int32_t c, int32_t mode)
{
    const int32_t a = static_cast<int32_t>(static_cast<uint32_t>(c) >> 24);
    if (mode == ASprite::kBlockCopy || (mode == ASprite::kBlockOpaque && a != 0))
        return c;
    // Any other mode, and a transparent pixel in composite mode, leave the target as it is.
    if (mode != ASprite::kBlockComposite || a == 0)
        return target;
    // An opaque pixel replaces the target outright and skips the division.
    if (a == 0xFF)
        return c;
    const int32_t ta = static_cast<int32_t>(static_cast<uint32_t>(target) >> 24);
    // Straight-alpha over: each channel is the alpha-weighted mix divided by outA. Example: alpha
    // 128 over an opaque target gives outA = 128 + 255 * 127 / 255 = 255.
    const int32_t outA = a + ta * (255 - a) / 255;
    int32_t out = outA;
    for (int32_t shift = 16; shift >= 0; shift -= 8) {
        const int32_t sc = (c >> shift) & 0xFF, tc = (target >> shift) & 0xFF;
        const int32_t v = outA == 0 ? 0 : (sc * a + tc * ta * (255 - a) / 255) / outA;
        out = out << 8 | std::min(v, 255);
    }
    return out;
}

}

// These statics are the clip that blockClipContains applies to every putBlockPixel call, for all
// sprites alike, until setBlockClip changes them.
tolv::Static<int32_t> ASprite::blockClipX;
tolv::Static<int32_t> ASprite::blockClipY;
tolv::Static<int32_t> ASprite::blockClipW;
tolv::Static<int32_t> ASprite::blockClipH;

// A saturating add of src pixels into dst along blendWalk's path; the written pixels are opaque.
void ASprite::blendAdd(IntArray* src, int32_t srcBase, int32_t srcOffset, int32_t srcRowStep, IntArray* dst, int32_t rowStart, int32_t rowStep,
                       int32_t rowEnd, int32_t lastColumn, int32_t srcColumnStep)
{
    blendWalk(src, srcBase, srcOffset, srcRowStep, dst, rowStart, rowStep, rowEnd, lastColumn, srcColumnStep, addChannels);
}

// Brightens dst pixels by src pixels along blendWalk's path; the written pixels are opaque.
void ASprite::blendBrighten(IntArray* src, int32_t srcBase, int32_t srcOffset, int32_t srcRowStep, IntArray* dst, int32_t rowStart,
                            int32_t rowStep, int32_t rowEnd, int32_t lastColumn, int32_t srcColumnStep)
{
    blendWalk(src, srcBase, srcOffset, srcRowStep, dst, rowStart, rowStep, rowEnd, lastColumn, srcColumnStep, brightenChannels);
}

// w and h are sizes, so the clip covers x through x + w - 1 and y through y + h - 1.
void ASprite::setBlockClip(int32_t x, int32_t y, int32_t w, int32_t h)
{
    blockClipX = x;
    blockClipY = y;
    blockClipW = w;
    blockClipH = h;
}

// A pixel passes only when it is inside the dstW x dstH block, inside the clip, and its index fits
// dst. The index is taken in 64 bits.
bool ASprite::blockClipContains(IntArray* dst, int32_t dstW, int32_t dstH, int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < dstW && y < dstH && x >= blockClipX && y >= blockClipY && x < blockClipX + blockClipW
        && y < blockClipY + blockClipH && int64_t(y) * dstW + x < dst->count();
}

void ASprite::putBlockPixel(IntArray* dst, int32_t dstW, int32_t dstH, int32_t x, int32_t y, int32_t argb, int32_t mode)
{
    if (!blockClipContains(dst, dstW, dstH, x, y))
        return;
    // blockClipContains has already checked this index against dst.
    const int32_t i = y * dstW + x;
    dst->set(i, blockPixel(dst->get(i), argb, mode));
}

void ASprite::drawBlock(IntArray* dst, int32_t dstW, int32_t dstH, IntArray* src, int32_t srcW, int32_t srcH, int32_t x, int32_t y, int32_t t,
                        int32_t mode)
{
    // A source smaller than srcW x srcH draws nothing. Clipping happens per pixel in
    // putBlockPixel, so a block that lies partly off the target is still drawn where it fits.
    if (!tolv::nullCheck(dst) || !tolv::nullCheck(src) || srcW < 1 || srcH < 1 || int64_t(srcW) * srcH > src->count())
        return;
    // The drawn size: turned blocks swap width and height. Each drawn pixel samples the source by
    // the transform table of the painter.
    const int32_t w = (t & 4) ? srcH : srcW, h = (t & 4) ? srcW : srcH;
    for (int32_t row = 0; row < h; ++row) {
        for (int32_t col = 0; col < w; ++col) {
            int32_t sx = 0, sy = 0;
            transformedSource(t, col, row, w, h, sx, sy);
            putBlockPixel(dst, dstW, dstH, x + col, y + row, src->get(sy * srcW + sx), mode);
        }
    }
}

void ASprite::fillBlockRect(IntArray* dst, int32_t dstW, int32_t dstH, int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb, int32_t mode)
{
    if (!tolv::nullCheck(dst))
        return;
    // The loops start at 0 and stop at the block edge, so only the on-block part of the rectangle
    // is visited.
    for (int32_t row = std::max(y, 0); row < y + h && row < dstH; ++row)
        for (int32_t col = std::max(x, 0); col < x + w && col < dstW; ++col)
            putBlockPixel(dst, dstW, dstH, col, row, argb, mode);
}

// Copies a w x h rectangle row by row with arraycopy. It ignores both mode and the clip, and
// replaces the destination pixels, alpha included.
void ASprite::copyBlockRect(IntArray* src, int32_t srcW, int32_t srcX, int32_t srcY, int32_t w, int32_t h, IntArray* dst, int32_t dstW,
                            int32_t dstX, int32_t dstY)
{
    if (!tolv::nullCheck(src) || !tolv::nullCheck(dst) || w < 1 || h < 1 || srcW < 1 || dstW < 1)
        return;
    // Both rectangles must lie inside their blocks: a copy that does not fit copies nothing.
    if (srcX < 0 || srcY < 0 || dstX < 0 || dstY < 0 || srcX + w > srcW || dstX + w > dstW || int64_t(srcY + h - 1) * srcW + srcX + w > src->count()
        || int64_t(dstY + h - 1) * dstW + dstX + w > dst->count()) {
        tolv::log("ASprite::copyBlockRect(): a %d x %d rectangle does not fit its blocks\n", w, h);
        return;
    }
    for (int32_t row = 0; row < h; ++row)
        java_lang_System::arraycopy(src, (srcY + row) * srcW + srcX, dst, (dstY + row) * dstW + dstX, w);
}

// Draws a Bresenham line that includes both ends. Points off the block are skipped by
// putBlockPixel while the walk goes on.
void ASprite::drawBlockLine(IntArray* dst, int32_t dstW, int32_t dstH, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t argb, int32_t mode)
{
    if (!tolv::nullCheck(dst))
        return;
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // err holds the error of both axes at once (dy is negative); e2 decides whether to step in x,
    // in y, or in both, which gives the diagonal steps.
    int32_t err = dx + dy;
    for (;;) {
        putBlockPixel(dst, dstW, dstH, x0, y0, argb, mode);
        if (x0 == x1 && y0 == y1)
            break;
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The right and bottom edges sit at x + w and y + h, so the outline is w + 1 by h + 1 pixels. Each
// line stops one pixel short of a corner that another line draws, so every corner is written once,
// which matters in composite mode.
void ASprite::drawBlockRect(IntArray* dst, int32_t dstW, int32_t dstH, int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb, int32_t mode)
{
    drawBlockLine(dst, dstW, dstH, x, y, x + w, y, argb, mode);
    drawBlockLine(dst, dstW, dstH, x + w, y + 1, x + w, y + h, argb, mode);
    drawBlockLine(dst, dstW, dstH, x, y + h, x + w - 1, y + h, argb, mode);
    drawBlockLine(dst, dstW, dstH, x, y + 1, x, y + h - 1, argb, mode);
}

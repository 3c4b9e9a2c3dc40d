/*
 * Connects the game's sprite tables and current Graphics to the CachedFrames drawing functions,
 * and adds pixel-level helpers that work on a Graphics passed in. The sprite forms find a slot
 * through spriteIn, which gives null for a missing or non-sprite entry, and draw on
 * GameState::currentGraphics as it is at the call. The antialiased-line helpers build each pixel
 * pair in the scratch block ASprite::tempBuffer hands out. blendRegion reads the back buffer into
 * a buffer from the same call, blends it and draws it back. Most helpers return without drawing
 * when a null check fails or a size does not fit its array.
 */
#include "game/sprites/GameDrawing.h"

#include "game/base/LifecycleStatics.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/sprites/ASprite.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "platform/lcdui/PixelFormat.h"
#include "runtime/Class.h"
#include "runtime/Log.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

// A colour key without alpha. drawScaledRGB compares a pixel's low 24 bits with it, and
// makeMagentaTransparent fills its canvas with it before drawing the image on top.
constexpr int32_t kMagenta = 0xFF00FF;

Graphics* gameGraphics() { return GameState::currentGraphics; }

// One step of an antialiased line: two pixels across the line at (x, y) (and the next row, or
// the next column when `across` is horizontal), sharing alpha by the 16-bit fraction.
void alphaPair(Graphics* g, int32_t x, int32_t y, int32_t frac, int32_t rgb, int32_t alpha, bool acrossIsVertical)
{
    // Both pixels of the pair go through the shared scratch block, so its first two entries are
    // overwritten on every step. With fewer than two entries the step draws nothing.
    IntArray* buffer = ASprite::tempBuffer(nullptr);
    if (!buffer || buffer->count() < 2)
        return;
    // The 16-bit fraction is cut to 8 bits and scaled by alpha. With frac 0x4000 and alpha 255:
    // first = 191 x 255 / 256 = 190 and second = 64 x 255 / 256 = 63. A fraction of 0 gives 254
    // and 0.
    const int32_t first = ((0xFFFF - frac) >> 8) * alpha / 256;
    const int32_t second = (frac >> 8) * alpha / 256;
    buffer->set(0, (rgb & 0xFFFFFF) | first << 24);
    buffer->set(1, (rgb & 0xFFFFFF) | second << 24);
    // With acrossIsVertical the pixels are (x, y) and (x, y + 1), a 1 x 2 block of scan length 1.
    // Otherwise they are (x, y) and (x + 1, y).
    if (acrossIsVertical)
        SpriteBlocks::drawRGBAbsolute(g, buffer, 0, 1, x, y, 1, 2, true);
    else
        SpriteBlocks::drawRGBAbsolute(g, buffer, 0, 2, x, y, 2, 1, true);
}

}

ASprite* GameDrawing::spriteIn(int32_t slot, bool fromSecondTable)
{
    ObjectArray* table = fromSecondTable ? LifecycleStatics::trackSprites.get() : LifecycleStatics::sprites.get();
    // A negative or too-large slot, an absent table or an entry of another class all give null, so
    // callers need only one null test.
    Object* sprite = table && slot >= 0 && slot < table->count() ? table->get(slot) : nullptr;
    return sprite && tolv::instanceOf(sprite, ASprite::kClassId) ? static_cast<ASprite*>(sprite) : nullptr;
}

void GameDrawing::flattenFrame(int32_t slot, int32_t spriteSlot, int32_t frame, IntArray* palette, bool fromSecondTable)
{
    ASprite* sprite = spriteIn(spriteSlot, fromSecondTable);
    // Without a sprite, CachedFrames is not called, so the cached slot keeps whatever it held.
    if (!sprite) {
        tolv::log("cGame.flattenFrame: no sprite in slot %d; cached frame %d is not made", spriteSlot, slot);
        return;
    }
    CachedFrames::flattenSpriteFrame(slot, sprite, frame, palette);
}

void GameDrawing::drawScaledFrame(int32_t slot, int32_t scaleX, int32_t scaleY, int32_t x, int32_t y, int32_t flags)
{
    CachedFrames::drawScaledFrame(gameGraphics(), slot, scaleX, scaleY, x, y, flags);
}

void GameDrawing::fillRectClipped(int32_t x, int32_t y, int32_t w, int32_t h) { CachedFrames::fillRectClipped(gameGraphics(), x, y, w, h); }

void GameDrawing::drawTriangleOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    CachedFrames::drawTriangleOutline(gameGraphics(), x0, y0, x1, y1, x2, y2);
}

void GameDrawing::drawRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (Graphics* g = gameGraphics(); tolv::nullCheck(g))
        g->drawRect(x, y, w, h);
}

int32_t GameDrawing::animDuration(int32_t spriteSlot, int32_t anim) { return CachedFrames::animDuration(spriteIn(spriteSlot, false), anim); }

int32_t GameDrawing::animFrameAt(int32_t spriteSlot, int32_t anim, int32_t t)
{
    return CachedFrames::animFrameAt(spriteIn(spriteSlot, false), anim, t);
}

void GameDrawing::paintAnim(int32_t spriteSlot, int32_t anim, int64_t time, int32_t x, int32_t y)
{
    CachedFrames::paintAnim(gameGraphics(), spriteIn(spriteSlot, false), anim, time, x, y);
}

void GameDrawing::paintAnimOnce(int32_t spriteSlot, int32_t anim, int64_t time, int32_t x, int32_t y)
{
    CachedFrames::paintAnimOnce(gameGraphics(), spriteIn(spriteSlot, false), anim, time, x, y);
}

void GameDrawing::drawRGBClipped(Graphics* g, int32_t, int32_t, IntArray* pixels, int32_t scanlength, int32_t srcX, int32_t srcY, int32_t x,
                                 int32_t y, int32_t w, int32_t h, bool processAlpha)
{
    if (!tolv::nullCheck(g) || !tolv::nullCheck(pixels) || w < 1 || h < 1)
        return;
    // Worked in 64 bits so srcY x scanlength cannot wrap. A 4 x 3 region at (2, 1) with scan
    // length 10 gives offset 12 and last 12 + 20 + 3 = 35, so the array needs 36 entries.
    const int64_t offset = static_cast<int64_t>(srcX) + static_cast<int64_t>(srcY) * scanlength;
    const int64_t last = offset + static_cast<int64_t>(h - 1) * scanlength + (w - 1);
    // A scan length shorter than w would make rows overlap, so it is refused along with negative
    // source corners.
    if (srcX < 0 || srcY < 0 || scanlength < w || offset < 0 || last >= pixels->count()) {
        tolv::log("cGame.drawRGBClipped: the %d x %d region at %d, %d lies outside the pixels", w, h, srcX, srcY);
        return;
    }
    SpriteBlocks::drawRGBAbsolute(g, pixels, static_cast<int32_t>(offset), scanlength, x, y, w, h, processAlpha);
}

void GameDrawing::drawAlphaLine(Graphics* g, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t rgb, int32_t alpha0, int32_t alpha1)
{
    if (!tolv::nullCheck(g))
        return;
    // The axis with the larger span gets one step per pixel; a tie (45 degrees) runs along x.
    const bool alongX = std::abs(x1 - x0) >= std::abs(y1 - y0);
    // Run along the longer axis in increasing order.
    if ((alongX && x0 > x1) || (!alongX && y0 > y1)) {
        // The alphas swap with the endpoints so each end keeps its own alpha after the reversal.
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(alpha0, alpha1);
    }
    const int32_t steps = alongX ? x1 - x0 : y1 - y0;
    const int32_t across = alongX ? y1 - y0 : x1 - x0;
    // Slope and alpha step are 16.16 fixed point, and both are 0 for a zero-length line, which
    // draws one pair at its start. From (0, 0) to (4, 1): slope 65536 / 4 = 16384, and at i = 2
    // the fraction is 0x8000, so (2, 0) and (2, 1) share the alpha evenly.
    const int64_t slope = steps != 0 ? (static_cast<int64_t>(across) << 16) / steps : 0;
    const int64_t alphaStep = steps != 0 ? (static_cast<int64_t>(alpha1 - alpha0) << 16) / steps : 0;
    int64_t position = static_cast<int64_t>(alongX ? y0 : x0) << 16;
    int64_t alpha = static_cast<int64_t>(alpha0) << 16;
    // steps + 1 iterations, so both endpoints are drawn.
    for (int32_t i = 0; i <= steps; ++i, position += slope, alpha += alphaStep) {
        const int32_t whole = static_cast<int32_t>(position >> 16);
        const int32_t frac = static_cast<int32_t>(position & 0xFFFF);
        const int32_t a = static_cast<int32_t>(alpha >> 16);
        if (alongX)
            alphaPair(g, x0 + i, whole, frac, rgb, a, true);
        else
            alphaPair(g, whole, y0 + i, frac, rgb, a, false);
    }
}

void GameDrawing::drawAlphaRect(Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb)
{
    // The alpha is read through an unsigned shift so an alpha byte of 128 or more stays positive.
    const int32_t rgb = argb & 0xFFFFFF;
    const int32_t alpha = static_cast<int32_t>(static_cast<uint32_t>(argb) >> 24);
    // The lines run top (x + 1 to x + w), left, right (bottom to top) and bottom (x + w + 1 back
    // to x). Their fraction is always 0, so each gives its own pixels alpha x 255 / 256 and the
    // neighbours 0.
    drawAlphaLine(g, x + 1, y, x + w, y, rgb, alpha, alpha);
    drawAlphaLine(g, x, y, x, y + h, rgb, alpha, alpha);
    drawAlphaLine(g, x + w, y + h, x + w, y, rgb, alpha, alpha);
    drawAlphaLine(g, x + w + 1, y + h, x, y + h, rgb, alpha, alpha);
}

void GameDrawing::drawScaledRGB(Graphics* g, IntArray* src, IntArray* buffer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t percent,
                                int32_t alpha, bool processAlpha, bool scaleAlpha)
{
    if (!tolv::nullCheck(g) || !tolv::nullCheck(src) || !tolv::nullCheck(buffer) || w < 1 || h < 1 || percent < 0)
        return;
    // Checked in 64 bits so a w x h beyond the int range is refused rather than wrapped.
    if (static_cast<int64_t>(w) * h > src->count()) {
        tolv::log("cGame.drawScaledRGB: %d pixels hold no %d x %d block", src->count(), w, h);
        return;
    }
    // One pixel is added per side: w = 64 at 50 percent gives dw = 33, and percent 0 still gives 1
    // x 1.
    const int32_t dw = w * percent / 100 + 1, dh = h * percent / 100 + 1;
    // The block is built in bands of whole rows; a buffer shorter than one destination row draws
    // nothing.
    const int32_t rowsAtATime = buffer->count() / dw;
    if (rowsAtATime < 1)
        return;
    // 12-bit fixed point: (64 << 12) / 33 = 7943, so column 32 samples source column 32 x 7943 >>
    // 12 = 62. The min with w - 1 keeps samples inside the block.
    const int64_t stepX = (static_cast<int64_t>(w) << 12) / dw, stepY = (static_cast<int64_t>(h) << 12) / dh;
    for (int32_t first = 0; first < dh; first += rowsAtATime) {
        const int32_t rows = std::min(rowsAtATime, dh - first);
        int32_t k = 0;
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t sy = std::min(static_cast<int32_t>(((first + r) * stepY) >> 12), h - 1);
            for (int32_t c = 0; c < dw; ++c) {
                const int32_t sx = std::min(static_cast<int32_t>((c * stepX) >> 12), w - 1);
                int32_t p = src->get(sx + sy * w);
                // The magenta key is tested only when an alpha is given; with alpha < 0 every
                // pixel goes out unchanged.
                if (alpha >= 0) {
                    const int32_t a = scaleAlpha ? static_cast<int32_t>(static_cast<uint32_t>(p) >> 24) * alpha / 256 : alpha;
                    p = (p & 0xFFFFFF) | a << 24;
                    if (processAlpha && (p & 0xFFFFFF) == kMagenta)
                        p = 0;
                }
                buffer->set(k++, p);
            }
        }
        // Each band lands at y + first and is always drawn with processAlpha true.
        SpriteBlocks::drawRGBAbsolute(g, buffer, 0, dw, x, y + first, dw, rows, true);
    }
}

Image* GameDrawing::makeMagentaTransparent(Image* image)
{
    if (!tolv::nullCheck(image))
        return nullptr;
    const int32_t w = image->getWidth(), h = image->getHeight();
    // The image is drawn over a magenta fill, so pixels it leaves transparent come out magenta and
    // are keyed away below.
    Image* canvas = Image::createImage(w, h);
    IntArray* rgb = canvas ? IntArray::create(w * h) : nullptr;
    if (!rgb)
        return nullptr;
    Graphics* g = canvas->getGraphics();
    g->setColor(kMagenta);
    g->fillRect(0, 0, w, h);
    g->drawImage(image, 0, 0, Graphics::TOP | Graphics::LEFT);
    canvas->getRGB(rgb, 0, w, 0, 0, w, h);
    // The picture holds 16-bit colours: magenta is whatever magenta became there.
    constexpr uint16_t kMagenta565 = lcdui::toRgb565(0xFF000000u | kMagenta);
    // Any pixel whose 16-bit form equals magenta's is cleared, including image colours that fall
    // on that value.
    for (int32_t i = 0; i < w * h; ++i)
        if (lcdui::toRgb565(static_cast<uint32_t>(rgb->get(i))) == kMagenta565)
            rgb->set(i, 0);
    return Image::createRGBImage(rgb, w, h, true);
}

void GameDrawing::setGraphicsClip(Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (tolv::nullCheck(g))
        g->setClip(x, y, w, h);
}

void GameDrawing::drawImageAt(Graphics* g, Image* image, int32_t x, int32_t y, int32_t anchor)
{
    if (tolv::nullCheck(g))
        g->drawImage(image, x, y, anchor);
}

void GameDrawing::grabScreenRGB(IntArray* pixels, int32_t offset, int32_t scanlength, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The source is always the back buffer, whatever Graphics the caller draws on.
    Image* screen = GameTables::backBufferImage;
    if (!tolv::nullCheck(screen) || !tolv::nullCheck(pixels))
        return;
    SpriteBlocks::readImageRegion(screen, pixels, offset, scanlength, x, y, w, h);
}

void GameDrawing::blendRegion(Graphics* g, IntArray* src, int32_t x, int32_t y, int32_t w, int32_t h, bool brighten)
{
    if (!tolv::nullCheck(g) || !tolv::nullCheck(src) || w < 1 || h < 1)
        return;
    IntArray* buffer = ASprite::tempBuffer(src);
    // The screen region is read into this buffer, so w x h must fit it as well as src.
    if (!buffer || int64_t(w) * h > buffer->count() || int64_t(w) * h > src->count()) {
        tolv::log("GameDrawing::blendRegion(): a %d x %d region does not fit its buffers\n", w, h);
        return;
    }
    // A pending exception after reading or blending stops the draw, so a half-made buffer never
    // reaches the screen.
    grabScreenRGB(buffer, 0, w, x, y, w, h);
    if (tolv::exceptionPending())
        return;
    if (brighten)
        ASprite::blendBrighten(src, 0, 0, w, buffer, 0, 1, h, w - 1, 1);
    else
        ASprite::blendAdd(src, 0, 0, w, buffer, 0, 1, h, w - 1, 1);
    if (tolv::exceptionPending())
        return;
    // processAlpha false: the blended pixels replace the region opaquely.
    SpriteBlocks::drawRGBAbsolute(g, buffer, 0, w, x, y, w, h, false);
}

IntArray* GameDrawing::preparePixelBlock(IntArray* src, int32_t w, int32_t h, int32_t transform)
{
    // Only the low three bits count; with none the caller's block comes back as it is.
    if ((transform & 7) == 0)
        return src;
    // With bit 4 set, transformPixels gets h and w in swapped order.
    const bool turned = transform & 4;
    return ASprite::transformPixels(src, turned ? h : w, turned ? w : h, transform);
}

/*
 * Flattens sprite frames into cached ARGB blocks and draws them scaled, with a few clipping and
 * animation-timing helpers. textureTiles and textureSizes are parallel tables indexed by slot.
 * flattenSpriteFrame fills a slot with the frame's composed pixels plus four bytes (width, height,
 * left, top), and drawScaledFrame and setCachedFrameAlpha read them back. Both tables must be
 * sized by a caller before any slot can be used; after dropTextures every slot call returns at
 * once. Scales are 12-bit fixed point, so 4096 means 1.0.
 */
#include "game/sprites/CachedFrames.h"

#include "game/base/ObjectTables.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/sprites/GameDrawing.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Log.h"

#include <algorithm>

// Per-slot IntArray of w x h ARGB pixels, row-major; a null entry means the slot is empty.
tolv::Static<ObjectArray*> CachedFrames::textureTiles;
// Per-slot ByteArray of width, height, left and top of the flattened frame, relative to the
// frame's origin.
tolv::Static<ObjectArray*> CachedFrames::textureSizes;

namespace {

// Half of the fixed-point unit 4096, added before a shift by 12 to round to nearest.
constexpr int32_t kHalf = 2048;

bool slotIn(ObjectArray* table, int32_t slot) { return table && slot >= 0 && slot < table->count(); }

}

void CachedFrames::dropTextures()
{
    object_tables::empty(textureSizes);
    textureSizes = nullptr;
    object_tables::empty(textureTiles);
    textureTiles = nullptr;
}

void CachedFrames::flattenSpriteFrame(int32_t slot, ASprite* sprite, int32_t frame, IntArray* palette)
{
    if (!tolv::nullCheck(sprite) || !slotIn(textureTiles, slot) || !slotIn(textureSizes, slot))
        return;
    // Both entries are cleared first, so every early return below leaves the slot empty rather
    // than holding an older frame.
    textureTiles->set(slot, nullptr);
    textureSizes->set(slot, nullptr);
    const int32_t count = sprite->getFrameFModuleCount(frame);
    if (tolv::exceptionPending() || count < 1) {
        tolv::log("GameDrawing::flattenFrame(): frame %d has no frame modules; slot %d stays empty\n", frame, slot);
        return;
    }
    IntArray* rect = IntArray::create(4);
    if (!rect)
        return;
    ASprite::getFrameRect(sprite, rect, frame, 0, 0, 0);
    const int32_t left = rect->get(0), top = rect->get(1);
    const int32_t w = rect->get(2) - left, h = rect->get(3) - top;
    // A frame with no area (a refused sprite's stand-in) draws nothing: its slot stays empty.
    if (w < 1 || h < 1)
        return;
    // The size bytes hold width and height unsigned (read back with & 0xFF) and left and top
    // signed, which sets these limits.
    if (w > 255 || h > 255 || left < -128 || left > 127 || top < -128 || top > 127) {
        tolv::log("GameDrawing::flattenFrame(): frame %d (%d x %d at %d, %d) does not fit a cached frame\n", frame, w, h, left, top);
        return;
    }
    IntArray* out = IntArray::create(w * h);
    ByteArray* size = ByteArray::fillVarargs({ static_cast<int8_t>(w), static_cast<int8_t>(h), static_cast<int8_t>(left), static_cast<int8_t>(top) });
    if (!out || !size)
        return;
    // The first palette entry, if in the sprite's range, selects the palette the modules are read
    // in.
    if (palette && palette->count() > 0 && palette->get(0) >= 0 && palette->get(0) < sprite->paletteCount)
        sprite->setPalette(palette->get(0));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t m = sprite->getFModuleModule(frame, i);
        if (!sprite->hasModule(m) || sprite->getModuleKind(m) != ASprite::kImage)
            continue;
        const int32_t mw = sprite->getModuleWidth(m), mh = sprite->getModuleHeight(m);
        if (mw < 1 || mh < 1)
            continue;
        IntArray* pixels = nullptr;
        if (sprite->hasModuleData()) {
            pixels = sprite->getModulePixels(m);
        } else if (auto* image = static_cast<javax_microedition_lcdui_Image*>(sprite->getModuleCache(m, sprite->getCurrentPalette()))) {
            // Image-backed modules are read into the shared scratch block, and only when the
            // module fits in it.
            pixels = SpriteBlocks::scratchPixels;
            if (pixels && mw * mh <= pixels->count())
                SpriteBlocks::readImageRegion(image, pixels, 0, mw, 0, 0, mw, mh);
            else
                pixels = nullptr;
        }
        if (!pixels)
            continue;
        const int32_t f = sprite->getFModuleFlags(frame, i) & 7;
        // The drawn block is mw x mh, or mh x mw when turned; each of its pixels samples the
        // module by the transform table of the painter.
        const int32_t dw = (f & 4) ? mh : mw, dh = (f & 4) ? mw : mh;
        const int32_t dx = sprite->getFrameModuleX(frame, i) - left, dy = sprite->getFrameModuleY(frame, i) - top;
        for (int32_t y = 0; y < dh; ++y) {
            const int32_t ty = dy + y;
            if (ty < 0 || ty >= h)
                continue;
            for (int32_t x = 0; x < dw; ++x) {
                const int32_t tx = dx + x;
                if (tx < 0 || tx >= w)
                    continue;
                int32_t sx = 0, sy = 0;
                ASprite::transformedSource(f, x, y, dw, dh, sx, sy);
                const int32_t c = pixels->get(sy * mw + sx);
                // Only pixels with non-zero alpha are copied, so later modules cover earlier ones
                // only where they are opaque.
                if ((static_cast<uint32_t>(c) >> 24) != 0)
                    out->set(ty * w + tx, c);
            }
        }
    }
    textureTiles->set(slot, out);
    textureSizes->set(slot, size);
}

void CachedFrames::drawScaledFrame(javax_microedition_lcdui_Graphics* g, int32_t slot, int32_t scaleX, int32_t scaleY, int32_t x, int32_t y,
                                   int32_t flags)
{
    if (!tolv::nullCheck(g) || !slotIn(textureTiles, slot) || !slotIn(textureSizes, slot))
        return;
    auto* block = static_cast<IntArray*>(textureTiles->get(slot));
    auto* size = static_cast<ByteArray*>(textureSizes->get(slot));
    IntArray* scratch = SpriteBlocks::scratchPixels;
    if (!block || !size || !scratch)
        return;
    const int32_t w = size->get(0) & 0xFF, h = size->get(1) & 0xFF, ox = size->get(2), oy = size->get(3);
    // A block shorter than its recorded size is not drawn.
    if (w * h > block->count())
        return;
    // With w 40 and scaleX 6144 (1.5), sw = (245760 + 2048) >> 12 = 60 columns.
    const int32_t sw = (w * scaleX + kHalf) >> 12, sh = (h * scaleY + kHalf) >> 12;
    if (sw <= 0 || sh <= 0)
        return;
    const int32_t sox = (ox * scaleX + kHalf) >> 12, soy = (oy * scaleY + kHalf) >> 12;
    const int32_t left = std::clamp(x + sox, 0, GameDrawing::kScreenW);
    int32_t top = y + soy;
    top = top < 0 ? 0 : top > GameDrawing::kScreenH ? GameDrawing::kScreenH : top;
    // The drawn rectangle is cut to the screen, so cw and ch never exceed the screen size and must
    // fit the shared scratch block.
    const int32_t right = std::clamp(x + sox + sw, 0, GameDrawing::kScreenW), bottom = std::clamp(y + soy + sh, 0, GameDrawing::kScreenH);
    const int32_t cw = right - left, ch = bottom - top;
    if (cw < 1 || ch < 1 || cw * ch > scratch->count())
        return;
    // A block step per screen pixel in fixed point. In the example above, stepX = 163840 / 60 =
    // 2730, and column 59 samples (161070 + 2048) >> 12 = block column 39.
    const int32_t stepX = (w << 12) / sw, stepY = (h << 12) / sh;
    // The first visible scaled column and row (not 0 when the frame is cut at the left or top
    // edge). Scaled column c samples the block at c x stepX.
    int32_t c0 = left - sox - x, r0 = top - soy - y;
    int32_t dx = stepX, dy = stepY;
    // Mirrored, scaled column c shows what the unmirrored draw shows at column sw - 1 - c: the walk
    // starts at that column and goes back through the block. Rows likewise.
    if (flags & 1) {
        c0 = sw - 1 - c0;
        dx = -stepX;
    }
    if (flags & 2) {
        r0 = sh - 1 - r0;
        dy = -stepY;
    }
    // Every row samples the same block columns: they are worked out once (cw is at most the
    // screen's width).
    int32_t columns[GameDrawing::kScreenW];
    int32_t fx = c0 * stepX;
    for (int32_t c = 0; c < cw; ++c, fx += dx)
        columns[c] = std::clamp((fx + kHalf) >> 12, 0, w - 1);
    const int32_t* src = block->elements();
    int32_t* dst = scratch->elements();
    int32_t fy = r0 * stepY;
    for (int32_t r = 0; r < ch; ++r, fy += dy, dst += cw) {
        const int32_t* row = src + std::clamp((fy + kHalf) >> 12, 0, h - 1) * w;
        for (int32_t c = 0; c < cw; ++c)
            dst[c] = row[columns[c]];
    }
    // The scratch block holds only the visible cw x ch part, drawn at the clipped corner with
    // alpha processing.
    g->drawRGB(scratch, 0, cw, left, top, cw, ch, true);
}

void CachedFrames::drawScaledFrameUniform(javax_microedition_lcdui_Graphics* g, int32_t slot, int32_t scale, int32_t x, int32_t y,
                                          int32_t flags)
{
    drawScaledFrame(g, slot, scale, scale, x, y, flags);
}

void CachedFrames::setCachedFrameAlpha(int32_t slot, int32_t alpha)
{
    if (!slotIn(textureTiles, slot))
        return;
    auto* block = static_cast<IntArray*>(textureTiles->get(slot));
    if (!block)
        return;
    for (int32_t i = 0; i < block->count(); ++i) {
        const int32_t c = block->get(i);
        // Fully transparent pixels keep alpha 0, so pixels once set to alpha 0 are skipped by
        // every later call.
        if ((static_cast<uint32_t>(c) >> 24) != 0)
            block->set(i, (c & 0xFFFFFF) | alpha << 24);
    }
}

CachedFrames::ClipCut CachedFrames::cutToClip(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!tolv::nullCheck(g))
        return { false, 0, 0, 0, 0 };
    const int32_t cx = g->getClipX(), cy = g->getClipY(), cw = g->getClipWidth(), chh = g->getClipHeight();
    // An empty clip, or a rectangle lying wholly to one side of it, gives touches false; otherwise
    // the result is the overlap of the two.
    if (!(x < cx + cw && x + w >= cx && y < cy + chh && y + h >= cy))
        return { false, 0, 0, 0, 0 };
    const int32_t left = std::max(x, cx), top = std::max(y, cy);
    return { true, left, top, std::min(x + w, cx + cw) - left, std::min(y + h, cy + chh) - top };
}

void CachedFrames::fillRectClipped(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const ClipCut cut = cutToClip(g, x, y, w, h);
    if (cut.touches)
        g->fillRect(cut.x, cut.y, cut.w, cut.h);
}

void CachedFrames::drawTriangleOutline(javax_microedition_lcdui_Graphics* g, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                                       int32_t y2)
{
    if (!tolv::nullCheck(g))
        return;
    // The outline is skipped only when all three corners lie beyond the same screen edge. Lines
    // that merely cross the screen are still drawn.
    if ((x0 > GameDrawing::kScreenW && x1 > GameDrawing::kScreenW && x2 > GameDrawing::kScreenW) || (y0 > GameDrawing::kScreenH && y1 > GameDrawing::kScreenH && y2 > GameDrawing::kScreenH) || (y0 < 0 && y1 < 0 && y2 < 0)
        || (x0 < 0 && x1 < 0 && x2 < 0))
        return;
    g->drawLine(x0, y0, x1, y1);
    g->drawLine(x1, y1, x2, y2);
    g->drawLine(x2, y2, x0, y0);
}

int32_t CachedFrames::animDuration(ASprite* sprite, int32_t anim)
{
    if (!tolv::nullCheck(sprite))
        return 0;
    int32_t total = 0;
    const int32_t n = sprite->getAFrameCount(anim);
    // The total of the animation's frame times, in the same time units that paintAnim takes.
    for (int32_t i = 0; i < n; ++i)
        total += sprite->getAFrameTime(anim, i);
    return total;
}

int32_t CachedFrames::animFrameAt(ASprite* sprite, int32_t anim, int32_t t)
{
    if (!tolv::nullCheck(sprite))
        return 0;
    const int32_t n = sprite->getAFrameCount(anim);
    int32_t start = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t time = sprite->getAFrameTime(anim, i);
        if (t >= start && t < start + time)
            return i;
        start += time;
    }
    // A time before 0 or at or past the total matches no frame and returns the frame count.
    return n;
}

void CachedFrames::paintAnim(javax_microedition_lcdui_Graphics* g, ASprite* sprite, int32_t anim, int64_t time, int32_t x, int32_t y)
{
    if (!sprite)
        return;
    const int32_t duration = animDuration(sprite, anim);
    // The time wraps around the total, so the animation loops. A negative time keeps a negative
    // remainder and falls in no frame.
    const int32_t frame = duration > 0 ? animFrameAt(sprite, anim, static_cast<int32_t>(time % duration)) : 0;
    if (frame >= sprite->getAFrameCount(anim))
        return; // a negative time falls in no frame
    sprite->paintAnimFrame(g, anim, frame, x, y, 0, 0, 0);
}

void CachedFrames::paintAnimOnce(javax_microedition_lcdui_Graphics* g, ASprite* sprite, int32_t anim, int64_t time, int32_t x, int32_t y)
{
    if (!sprite)
        return;
    const int32_t duration = animDuration(sprite, anim);
    // Times past the end are held at the last tick, so the final frame stays shown.
    if (time >= duration)
        time = duration - 1;
    paintAnim(g, sprite, anim, time, x, y);
}

/*
 * Keeps the painter's shared pixel blocks and draws raw ARGB blocks. shareScratchBuffer gives one
 * array to the sprite decoder and to scratchPixels and makes the fill tile; prepareFillBlock
 * paints that tile one colour, and fillRectAlpha lays it over a clipped rectangle through
 * drawRGBAbsolute, where drawRGBTransformed also ends.
 */
#include "game/sprites/SpriteBlocks.h"

#include "game/sprites/ASprite.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"

#include <algorithm>

tolv::Static<IntArray*> SpriteBlocks::scratchPixels;
tolv::Static<IntArray*> SpriteBlocks::fillTile;
tolv::Static<int32_t> SpriteBlocks::fillTileColour;

namespace {

constexpr int32_t kFillTilePixels = 256;

}

void SpriteBlocks::shareScratchBuffer(IntArray* buffer)
{
    ASprite::useDecodeBuffer(buffer);
    scratchPixels = buffer;
    // The fill tile is made with the painters' scratch, so that the first translucent rectangle
    // (the race's result banner) finds it and allocates nothing. Its colour stays the one it
    // holds (0), which a translucent rectangle never asks for.
    if (buffer && !fillTile) {
        fillTile = IntArray::create(kFillTilePixels);
        fillTileColour = 0;
    }
}

void SpriteBlocks::prepareFillBlock(int32_t colour)
{
    // Refilling the 256 pixels is skipped when the tile exists and already holds this colour.
    if (colour == fillTileColour && fillTile)
        return;
    fillTileColour = colour;
    if (!fillTile)
        fillTile = IntArray::create(kFillTilePixels);
    IntArray* tile = fillTile;
    if (!tile)
        return;
    for (int32_t i = 0; i < tile->count(); ++i)
        tile->set(i, colour);
}

void SpriteBlocks::getImageRGB(javax_microedition_lcdui_Image* image, IntArray* rgb, int32_t offset, int32_t scan, int32_t x, int32_t y,
                               int32_t w, int32_t h)
{
    if (!tolv::nullCheck(image))
        return;
    image->getRGB(rgb, offset, scan, x, y, w, h);
}

void SpriteBlocks::readImageRegion(javax_microedition_lcdui_Image* image, IntArray* rgb, int32_t offset, int32_t scan, int32_t x, int32_t y,
                                   int32_t w, int32_t h)
{
    if (!tolv::nullCheck(image) || !tolv::nullCheck(rgb))
        return;
    // The region is read compactly, rows of w from index 0; for another layout the rows are then
    // moved last to first, so with scan >= w no row lands on one not yet moved: w 4, scan 6,
    // offset 2 moves row 1 from 4..7 to 8..11 before row 0 from 0..3 to 2..5.
    image->getRGB(rgb, 0, w, x, y, w, h);
    if (tolv::exceptionPending() || (offset == 0 && scan == w))
        return;
    for (int32_t r = h - 1; r >= 0; --r)
        java_lang_System::arraycopy(rgb, r * w, rgb, offset + r * scan, w);
}

void SpriteBlocks::drawRGBAbsolute(javax_microedition_lcdui_Graphics* g, IntArray* pixels, int32_t offset, int32_t scan, int32_t x, int32_t y,
                                   int32_t w, int32_t h, bool processAlpha)
{
    if (!tolv::nullCheck(g))
        return;
    // The translation is cleared and added to the coordinates, so the block lands where drawRGB at
    // (x, y) would; it is put back afterwards so later drawing on g keeps it.
    const int32_t tx = g->getTranslateX(), ty = g->getTranslateY();
    g->translate(-tx, -ty);
    g->drawRGB(pixels, offset, scan, tx + x, ty + y, w, h, processAlpha);
    g->translate(tx, ty);
}

void SpriteBlocks::drawRGBTransformed(javax_microedition_lcdui_Graphics* g, IntArray* pixels, int32_t offset, int32_t scan, int32_t x,
                                      int32_t y, int32_t w, int32_t h, bool processAlpha, bool, int32_t transform)
{
    if (transform != 0) {
        // A turn makes the block h wide and w high, so w and h swap and the transformed rows are
        // the new w long; a null result draws nothing.
        if (transform & ASprite::kTurn) {
            std::swap(w, h);
            scan = w;
        }
        pixels = ASprite::transformPixels(pixels, w, h, transform);
        if (!pixels)
            return;
    }
    drawRGBAbsolute(g, pixels, offset, scan, x, y, w, h, processAlpha);
}

void SpriteBlocks::fillRectAlpha(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!tolv::nullCheck(g))
        return;
    const int32_t clipX = g->getClipX(), clipY = g->getClipY(), clipW = g->getClipWidth(), clipH = g->getClipHeight();
    // For x 10, w 40 and a clip 0 to 30, the rectangle spans 10 to 30; nothing is drawn when no
    // pixel is left.
    const int32_t left = std::max(x, clipX), top = std::max(y, clipY);
    const int32_t right = std::min(x + w, clipX + clipW), bottom = std::min(y + h, clipY + clipH);
    if (right - left < 1 || bottom - top < 1)
        return;
    IntArray* tile = fillTile;
    if (!tolv::nullCheck(tile))
        return;
    g->setClip(left, top, right - left, bottom - top);
    // Under 256 pixels the area is one block read with rows of its own width: it fits inside the
    // one-colour tile, so any row layout reads the same colour.
    if ((right - left) * (bottom - top) >= 256) {
        for (int32_t ty = top; ty < bottom; ty += 16)
            for (int32_t tx = left; tx < right; tx += 16)
                drawRGBAbsolute(g, tile, 0, 16, tx, ty, 16, 16, true);
    } else {
        drawRGBTransformed(g, tile, 0, right - left, left, top, right - left, bottom - top, true, true, 0);
    }
    g->setClip(clipX, clipY, clipW, clipH);
}

#pragma once
// The game-level forms of the cached frames, the 2D helpers and the timed animations: they pick
// the sprite from the game's tables (LifecycleStatics::sprites, or LifecycleStatics::trackSprites for the second
// table) and draw on the game's current Graphics (GameState::currentGraphics). The forms that take a
// sprite or a Graphics are CachedFrames' and SpriteBlocks' own.
//
// A few helpers are offered for callers the game does not have (clipped and antialiased drawing,
// a magenta key); they work on the Graphics passed.

#include "game/sprites/CachedFrames.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/sprites/ASprite.h"

#include "runtime/Arrays.h"

#include <cstdint>

class ASprite;
class javax_microedition_lcdui_Graphics;
class javax_microedition_lcdui_Image;

struct GameDrawing {
    // Two switches, both off in this game: the sprite painter's pixel-effect path and reading
    // pixels back from the screen. The helpers that serve them (grabScreenRGB, blendRegion,
    // preparePixelBlock) are offered; nothing in the game calls them.
    // The screen the game draws on.
    static constexpr int32_t kScreenW = 640;
    static constexpr int32_t kScreenH = 480;
    static constexpr bool pixelEffects = false;
    static constexpr bool screenGrab = false;

    // The sprite in slot of LifecycleStatics::sprites (or of LifecycleStatics::trackSprites), or null.
    static ASprite* spriteIn(int32_t slot, bool fromSecondTable);

    // Cached frames of the game's sprites, drawn on the game's Graphics.
    static void flattenFrame(int32_t slot, int32_t spriteSlot, int32_t frame, IntArray* palette, bool fromSecondTable);
    static void drawScaledFrame(int32_t slot, int32_t scaleX, int32_t scaleY, int32_t x, int32_t y, int32_t flags);

    // 2D helpers on the game's Graphics.
    static void fillRectClipped(int32_t x, int32_t y, int32_t w, int32_t h);
    static void drawTriangleOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);

    // Timed animations of sprite slot spriteSlot, in the animation's own frame-time units.
    static int32_t animDuration(int32_t spriteSlot, int32_t anim);
    static int32_t animFrameAt(int32_t spriteSlot, int32_t anim, int32_t t);
    // Looping; nothing when the slot holds no sprite.
    static void paintAnim(int32_t spriteSlot, int32_t anim, int64_t time, int32_t x, int32_t y);
    // Played once: from its duration on it stays on its last frame.
    static void paintAnimOnce(int32_t spriteSlot, int32_t anim, int64_t time, int32_t x, int32_t y);

    // Offered helpers.
    // The w x h region that starts at pixels[srcX + srcY x scanlength], drawn translation-free
    // (clipW and clipH take no part). A region outside the array draws nothing.
    static void drawRGBClipped(javax_microedition_lcdui_Graphics* g, int32_t clipW, int32_t clipH, IntArray* pixels, int32_t scanlength,
                               int32_t srcX, int32_t srcY, int32_t x, int32_t y, int32_t w, int32_t h, bool processAlpha);
    // An antialiased line in colour rgb whose alpha runs from alpha0 to alpha1: one step per pixel
    // along the longer axis, two pixels across it sharing the alpha by the position's fraction.
    static void drawAlphaLine(javax_microedition_lcdui_Graphics* g, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t rgb, int32_t alpha0,
                              int32_t alpha1);
    // Four antialiased lines around (x, y, w, h) in argb's colour and alpha.
    static void drawAlphaRect(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb);
    // The w x h block src drawn scaled to (w x percent / 100 + 1) x (h x percent / 100 + 1) by
    // nearest sample, as many rows at a time as buffer holds. alpha < 0 keeps the pixels; else
    // scaleAlpha multiplies each pixel's alpha by alpha / 256, or every pixel gets the alpha
    // `alpha`; with processAlpha, magenta (0xFF00FF) pixels then become fully transparent.
    static void drawScaledRGB(javax_microedition_lcdui_Graphics* g, IntArray* src, IntArray* buffer, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t percent, int32_t alpha, bool processAlpha, bool scaleAlpha);
    // A copy of image drawn on magenta (0xFF00FF) whose magenta pixels are fully transparent.
    static javax_microedition_lcdui_Image* makeMagentaTransparent(javax_microedition_lcdui_Image* image);
    static void setGraphicsClip(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h);
    static void drawImageAt(javax_microedition_lcdui_Graphics* g, javax_microedition_lcdui_Image* image, int32_t x, int32_t y, int32_t anchor);
    // The w x h region of the back buffer at (x, y) into pixels, row r at offset + r x scanlength.
    static void grabScreenRGB(IntArray* pixels, int32_t offset, int32_t scanlength, int32_t x, int32_t y, int32_t w, int32_t h);
    // The w x h back-buffer region at (x, y) blended with the block src (ASprite::blendAdd, or
    // ASprite::blendBrighten when brighten) and drawn back opaque on g, translation-free.
    // Nothing (logged) when the region does not fit the shared buffer or src.
    static void blendRegion(javax_microedition_lcdui_Graphics* g, IntArray* src, int32_t x, int32_t y, int32_t w, int32_t h, bool brighten);
    // The w x h block turned by transform into the shared buffers (ASprite::transformPixels with
    // the turned size for t & 4), ready for drawRGB; src itself without a transform.
    static IntArray* preparePixelBlock(IntArray* src, int32_t w, int32_t h, int32_t transform);
    // Serves the switched-off paths: does nothing.
    static int32_t returnZero() { return 0; }
};

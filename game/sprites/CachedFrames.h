#pragma once
// The statics and static functions of cached frames, a few 2D helpers and timed animations.
//
// A cached frame is one sprite frame flattened into an ARGB block (textureTiles[slot], 0 =
// transparent) with a descriptor byte[4] {width, height, offsetX, offsetY} (textureSizes[slot]):
// drawing the block at (x + offsetX, y + offsetY) matches painting the frame at (x, y). The race
// rasterisers read the same tables as textures.
//
// The functions take the sprite (or the Graphics) the game's thin wrappers pick from its tables
// (LifecycleStatics::sprites, the back buffer's Graphics).

#include "game/sprites/ASprite.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class ASprite;
class javax_microedition_lcdui_Graphics;

struct CachedFrames {
    static tolv::Static<ObjectArray*> textureTiles;
    static tolv::Static<ObjectArray*> textureSizes;
    // Both tables emptied and let go with the race: the descriptors, then the blocks.
    static void dropTextures();
    // The track's tables of cached frames: the track entry makes them; clearing the track's
    // tables lets them go unemptied.
    static void holdTextures(ObjectArray* tiles, ObjectArray* sizes)
    {
        textureTiles = tiles;
        textureSizes = sizes;
    }

    // Flattens frame `frame` of sprite (with palette[0] when that is one of its palettes) into
    // slot. Every frame module is applied with its mirror and turn bits and its full module index.
    // A frame whose rectangle does not fit the descriptor (over 255 x 255, offsets outside
    // -128..127) or that has no frame modules leaves the slot empty (logged).
    static void flattenSpriteFrame(int32_t slot, ASprite* sprite, int32_t frame, IntArray* palette);
    // Draws slot scaled by scaleX / 4096 and scaleY / 4096 (12-bit fixed point, nearest sample)
    // onto the 640 x 480 picture of g; flags bit 0 mirrors horizontally, bit 1 vertically: a
    // mirrored draw covers the same rectangle as the unmirrored one and shows it flipped about the
    // rectangle's own middle, also when the screen edge cuts it. Nothing when more than 65,025
    // pixels (the scratch block) would be visible.
    static void drawScaledFrame(javax_microedition_lcdui_Graphics* g, int32_t slot, int32_t scaleX, int32_t scaleY, int32_t x, int32_t y,
                                int32_t flags);
    // drawScaledFrame with one scale for both axes.
    static void drawScaledFrameUniform(javax_microedition_lcdui_Graphics* g, int32_t slot, int32_t scale, int32_t x, int32_t y, int32_t flags);
    // Every pixel of the slot whose alpha is not 0 gets the alpha byte `alpha`.
    static void setCachedFrameAlpha(int32_t slot, int32_t alpha);

    // The part of a rectangle inside g's clip. A rectangle that ends exactly at the clip's left or
    // top edge touches it: its cut has width or height 0 and is still filled.
    struct ClipCut {
        bool touches; // false: the rectangle lies apart from the clip and nothing is filled
        int32_t x, y, w, h;
    };
    static ClipCut cutToClip(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h);
    // The rectangle cut to g's clip (cutToClip), filled.
    static void fillRectClipped(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h);
    // Three lines, skipped when the whole triangle is off one side of the 640 x 480 picture.
    static void drawTriangleOutline(javax_microedition_lcdui_Graphics* g, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2);

    // Timed animations, in the animation's own frame-time units.
    static int32_t animDuration(ASprite* sprite, int32_t anim);
    // The first animation frame whose interval holds t; the frame count when none does.
    static int32_t animFrameAt(ASprite* sprite, int32_t anim, int32_t t);
    // The animation looped at `time`. An animation that lasts no time shows its frame 0.
    static void paintAnim(javax_microedition_lcdui_Graphics* g, ASprite* sprite, int32_t anim, int64_t time, int32_t x, int32_t y);
    // Played once: from its duration on it stays on its last frame.
    static void paintAnimOnce(javax_microedition_lcdui_Graphics* g, ASprite* sprite, int32_t anim, int64_t time, int32_t x, int32_t y);
};

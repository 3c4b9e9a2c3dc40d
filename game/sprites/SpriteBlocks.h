#pragma once
// The statics and static functions that the sprite painter needs: the scratch pixel block, the
// one-colour fill tile for translucent rectangles, and pixel blocks drawn with the Graphics
// translation taken out of the way.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class javax_microedition_lcdui_Graphics;
class javax_microedition_lcdui_Image;

struct SpriteBlocks {
    // The 255 x 255 block shared with the sprite decoder (the same array as ASprite::decodeBuffer):
    // ASprite::useLargeDecodeBuffer installs both.
    static tolv::Static<IntArray*> scratchPixels;
    // A 16 x 16 block of one ARGB colour, and that colour; made when a scratch buffer is shared.
    static tolv::Static<IntArray*> fillTile;
    static tolv::Static<int32_t> fillTileColour;

    // One block serves as the sprite decoder's buffer (ASprite::decodeBuffer) and as the scratch
    // pixels of the frame flattening, the scaled drawing and the race's rasterisers.
    static void shareScratchBuffer(IntArray* buffer);

    // Fills the tile with colour unless it holds that colour already (made here when no scratch
    // buffer was shared before).
    static void prepareFillBlock(int32_t colour);
    // Image.getRGB, read compactly and then moved to rows of scan from offset on.
    static void readImageRegion(javax_microedition_lcdui_Image* image, IntArray* rgb, int32_t offset, int32_t scan, int32_t x, int32_t y,
                                int32_t w, int32_t h);
    static void getImageRGB(javax_microedition_lcdui_Image* image, IntArray* rgb, int32_t offset, int32_t scan, int32_t x, int32_t y,
                            int32_t w, int32_t h);
    // The block with transform t (1 mirror x, 2 mirror y, 4 turn: w and h are the source's and
    // swap), drawn translation-free. processAlpha2 takes no part.
    static void drawRGBTransformed(javax_microedition_lcdui_Graphics* g, IntArray* pixels, int32_t offset, int32_t scan, int32_t x,
                                   int32_t y, int32_t w, int32_t h, bool processAlpha, bool processAlpha2, int32_t transform);
    // Graphics.drawRGB at (x, y) plus the translation, with the translation removed meanwhile.
    static void drawRGBAbsolute(javax_microedition_lcdui_Graphics* g, IntArray* pixels, int32_t offset, int32_t scan, int32_t x, int32_t y,
                                int32_t w, int32_t h, bool processAlpha);
    // The rectangle cut to g's clip, covered with the fill tile (alpha processed); 16 x 16 tiles
    // from its top-left corner, the clip trimming the last row and column.
    static void fillRectAlpha(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h);
};

#pragma once
// The race's own rasterisers on top of Graphics: a flat-shaded triangle path for camera-space
// geometry (near clip at depth 40, far cull, projection, fill) and two textured span rasterisers
// for screen-space quads with vertical sides (rasterizeQuad) or horizontal top and bottom
// (rasterizeTrapezoid). The span rasterisers resample a cached-frame tile into the shared 255 x
// 255 scratch block and blit it with alpha, so texels of value 0 stay transparent; a quad whose
// visible part exceeds the block is not drawn. Their edge and texture stepping runs in 64 bits,
// so that a wall projected just in front of the eye (coordinates of tens of thousands) cannot
// overflow; for every quad whose arithmetic fits 32 bits the result is the same.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class javax_microedition_lcdui_Graphics;

struct Rasterisers {
    // Screen x of vertices 0..2, then screen y of vertices 0..2, of the last projected triangle.
    static inline tolv::Static<int32_t> projectedVertices[6];
    // Whether projectedVertices and RenderStatics::previousTriangle may be reused: cleared at the
    // start of every scene, so a triangle is never projected with a previous frame's horizon.
    static inline tolv::Static<int8_t> projectionCacheValid;
    static void forgetProjections() { projectionCacheValid = 0; }

    static void fillTriangle(int32_t x0, int32_t z0, int32_t y0, int32_t x1, int32_t z1, int32_t y1, int32_t x2, int32_t z2, int32_t y2,
                             int32_t colour, bool clip);
    // Culls, clips at the near plane, projects and fills one record {x0, z0, y0, ..., spare}.
    static void clipProjectTriangle(IntArray* triangle, bool clip);
    static void fillTriangleClipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static void fillQuadClipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    // Points clockwise from the top-left; the sides are at x0 and x1. flags bit 0 mirrors.
    static void rasterizeQuad(int32_t texture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                              int32_t flags);
    // Points clockwise from the bottom-left; the top is y1 and the bottom y0. vStart and vExtent
    // select a band of the tile in 1/4096 of its height; flags bit 1 flips vertically.
    static void rasterizeTrapezoid(int32_t texture, int32_t vStart, int32_t vExtent, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                                   int32_t y2, int32_t x3, int32_t y3, int32_t flags);
    static void rasterizeTrapezoidFull(int32_t texture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                       int32_t y3, int32_t flags);
    // drawRGB with g's translation taken out of the way: the pixels land where drawRGB at (x, y)
    // under the translation would put them.
    static void drawRGBUntranslated(javax_microedition_lcdui_Graphics* g, IntArray* rgb, int32_t offset, int32_t scanlength, int32_t x,
                                    int32_t y, int32_t w, int32_t h, bool processAlpha);
    static void copyInts(IntArray* src, IntArray* dst, int32_t srcPos, int32_t dstPos, int32_t n);

    // The tile of a texture index with its unsigned size; false (and nothing to draw) for an
    // index outside the tables (logged), an empty slot, or a block smaller than its size.
    static bool textureTile(int32_t texture, IntArray*& tile, int32_t& width, int32_t& height);
};

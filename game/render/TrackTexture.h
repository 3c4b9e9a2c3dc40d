#pragma once
// The snow surface of the track. At level load both track textures are resampled once to every
// width class 4 + 16k (k = 0..125) and their left half lines packed into one 1004 x 252 image
// (texture 0 left-aligned in rows 2k, texture 1 right-aligned in rows 250 - 2k). Each frame
// every visible row is painted near to far as 2-pixel lines, each the widest pre-scaled line not
// wider than the track there, in two region copies (the left half, then the mirrored right
// half); a running screen limit lets each row paint only above what nearer rows covered, and is
// kept as that row's clip for the objects painted later.

#include "runtime/Arrays.h"

#include <cstdint>

class javax_microedition_lcdui_Image;

struct TrackTexture {
    // Pre-scales texture index 0 or 1 into the image (level load).
    static void prerenderTrackTexture(int32_t index);
    static void buildScaledStrips(IntArray* source, int32_t fromWidth, int32_t toWidth, int32_t divisor, int32_t index);
    // Resamples `rows` source rows from `row` on to lines of `width` pixels in target (the left
    // half and its mirror image), with an optional tint.
    static void scaleTextureRow(IntArray* source, IntArray* target, int32_t width, int32_t row, int32_t rows, int32_t tint, int32_t tintAlpha);
    // Paints the track surface of one pass and writes the rows' clips.
    static void paintTrackRows(bool mainPass);
    // drawRegion with the source cut to the 1004 x 252 image.
    static void drawImageRegionClipped(javax_microedition_lcdui_Image* image, int32_t xSrc, int32_t ySrc, int32_t w, int32_t h, int32_t transform,
                                       int32_t x, int32_t y, int32_t anchor);
};

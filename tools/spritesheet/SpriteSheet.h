#pragma once
// Contact sheets of a sprite, to look at: every frame in a grid, or every animation as a row of
// its frames, each cell labelled with its number and the frames placed on a common origin (a
// small grey cross). Used by the `spritesheet` tool.

#include "tools/formats/SpriteData.h"
#include "tools/formats/SpriteReader.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace tools::sprite {

enum class SheetKind { Frames, Anims };

// The sheet of a sprite in one palette on a background colour (opaque ARGB). Cells are as large
// as the union of every frame's rectangle; columns gives how many cells go in a row. The frame
// sheet can be limited to the frames first..last.
Picture contactSheet(const Sprite& sprite, SheetKind kind, int32_t palette, uint32_t background, int32_t columns, int32_t first = 0,
                     int32_t last = INT32_MAX);

// Draws a number in a small built-in digit font (3 x 5 pixels, scaled) at (x, y).
void drawNumber(Picture& picture, int32_t x, int32_t y, int32_t value, uint32_t colour, int32_t scale);

}

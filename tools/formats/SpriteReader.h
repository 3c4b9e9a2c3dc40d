#pragma once
// Reads sprite bytes (format in SpriteData.h) back into a description, strictly: every field is
// range-checked, damage throws FormatError saying where. Used by bardump and by the tests that
// check the writer; the game has its own reader (game/sprites/).
//
// Reads what the writer writes and, beyond it, module positions (0x20) and pooled rectangles
// (0x8000), which it skips. Image modules come back as palette indexes (and alpha for the alpha
// encodings); a module whose data decodes to fewer than width x height pixels is damage.

#include "tools/formats/SpriteData.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tools::sprite {

Sprite readSprite(std::span<const uint8_t> data);

// One image module's pixels as ARGB with the given palette: the palette colour of each index,
// with the module's own alpha for the alpha encodings.
std::vector<uint32_t> moduleArgb(const Sprite& sprite, int32_t module, int32_t palette);

// A frame painted as the game paints it at (0, 0) without a transform, into a picture that just
// holds its rectangle. Image modules and the shapes are drawn; markers are not.
struct Picture {
    int32_t left = 0; // of the frame's rectangle, relative to the frame origin
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb; // straight alpha, row by row; 0 = nothing drawn
};
Picture renderFrame(const Sprite& sprite, int32_t frame, int32_t palette);

// Writes a picture as a PNG: RGB when every pixel is opaque, else RGBA. Throws FormatError when the file cannot be written.
void writePng(const Picture& picture, const char* path);

}

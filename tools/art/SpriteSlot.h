#pragma once
// A sprite pack entry made from a drawn sprite (content/art/*.sprite, SpriteArt.h) plus what the
// game's loaders need of that slot beyond the picture: more palettes, more frames or animations,
// and marker points. The source, content/art/*.slot, one item per line ('#' starts a comment):
//
//   art      FILE                 the drawn sprite, relative to this source's folder
//   palette  P tint RRGGBB PCT    palette P (1, 2, ... in order): palette 0 with every visible
//                                 colour mixed PCT percent toward RRGGBB
//   palette  P grey V             palette P: every visible colour of palette 0 becomes grey V,
//                                 so its red channel, which the alpha-palette load reads, is V
//   frames   N                    copies of the last frame until the sprite has N frames
//   anims    N                    one-frame animations (animation a shows frame a modulo the frame
//                                 count) until the sprite has N animations
//   markers  FRAME X,Y ...        marker points added to frame FRAME (after any copies)
//
// The transparent colour stays the same in every palette.

#include "tools/formats/Issue.h"
#include "tools/formats/SpriteData.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tools {

std::optional<sprite::Sprite> buildSpriteSlot(std::string_view source, const std::filesystem::path& sourcePath, Issues& issues);
std::optional<std::vector<uint8_t>> buildSpriteSlotBytes(const std::filesystem::path& sourcePath, Issues& issues);

}

#pragma once
// Race scenery drawn as SVG: one picture in frame 0, cut into image modules, with one palette per
// lighting variant. The sky panoramas, the track textures and the track objects are read this
// way: the game selects the palette of the race's lighting variant and draws (or flattens)
// frame 0. Every palette has the same index layout, so one set of modules serves all variants.
//
// The source, content/art/*.scene, one item per line ('#' starts a comment):
//
//   svg      FILE              the picture, relative to this source's folder
//   piece    ELEMENT-ID        the element drawn (with its children); without it, the whole picture
//   area     X Y W H           the rectangle of the picture that becomes frame 0, its top-left at
//                              the frame's origin; without it, the drawn extent of the piece
//   origin   X Y               the point of the area at the frame's origin (default 0 0, its
//                              top-left): a sky panorama whose band (module 2's height) sits
//                              on the horizon reaches above it by the rows over the origin
//   module   W H               the largest module the frame is cut into (default 200 200; at most
//                              255 x 255, the game's decode buffer); tiles with no visible pixel
//                              are left out
//   colours  N                 palette size, 2..256, the transparent colour included
//   variant  V swap AAAAAA=BBBBBB ...
//                              palette V (1, 2, ...): the picture drawn again with each colour
//                              AAAAAA written in the SVG replaced by BBBBBB
//   variant  V tint RRGGBB PCT palette V: every colour of the palette (after any swaps) mixed PCT
//                              percent toward RRGGBB
//
// A variant may have several lines (swaps first, then tints in order). The palette is quantised
// (median cut) from every visible pixel's colours in all the drawings at once, so parts that look
// alike in one variant but not in another get separate indexes; each palette takes the mean
// colour of an index's pixels in its own drawing. Pixels below half alpha are transparent
// (index 0, 0x00FF00FF in every palette).

#include "tools/formats/Issue.h"
#include "tools/formats/SpriteData.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tools {

std::optional<sprite::Sprite> buildSceneArt(std::string_view source, const std::filesystem::path& sourcePath, Issues& issues);
std::optional<std::vector<uint8_t>> buildSceneArtBytes(const std::filesystem::path& sourcePath, Issues& issues);

}

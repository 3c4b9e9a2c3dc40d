#pragma once
// Screen art: the front end's sprites (menu backgrounds, title picture, buttons, icons, soft keys,
// the rider preview) are drawn as SVG like every other sprite (SpriteArt.h) and need a few things
// more, which this builder adds after the art pipeline has made the sprite:
//
//   markers  F X,Y X,Y ...          marker points (kind-5 modules) appended to frame F, in order
//   palette  N grey PERCENT         palette N: palette 0 with every colour moved PERCENT toward its grey
//   palette  N tint RRGGBB PERCENT  palette N: palette 0 with every colour moved PERCENT toward RRGGBB
//   transparent N                   the transparent colour is moved to index N (from 0), so that a
//                                   colour the game recolours may take index 0
//   fixed    N RRGGBB               the palette colour nearest RRGGBB is moved to index N (the game
//                                   recolours palette entries by index); N is not the transparent
//                                   colour's index
//   hide     N RRGGBB under RRGGBB  in palette N, the colour nearest the first RRGGBB takes the
//                                   palette's colour of the one nearest the second: a mark drawn in
//                                   the first on a flat ground of the second shows only in the other
//                                   palettes (draw the mark without antialiasing, so that no blend
//                                   of the two colours is left at its edges)
//
// Palettes are numbered from 1 in order. The transparent colour stays transparent in every
// palette. Everything else is the art source format.

#include "tools/formats/Issue.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tools {

std::optional<std::vector<uint8_t>> buildScreenArtBytes(const std::filesystem::path& sourcePath, Issues& issues);

}

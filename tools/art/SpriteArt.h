#pragma once
// The art pipeline: a sprite drawn as SVG, described by a small text source (content/art/*.sprite),
// becomes sprite bytes. Every named piece of the picture (an SVG element) is rendered alone with
// librsvg, cropped, cut into image modules of at most 64 x 64 pixels (tiles that are entirely
// transparent are left out, identical tiles shared), and the palette is quantised from the pixels
// of all pieces (median cut; pixels of alpha below 128 are transparent). Frames place pieces;
// animations list frames.
//
//   svg      FILE                the picture, relative to the source's folder
//   origin   X Y                 the picture's point that becomes every frame's origin
//   colours  N                   palette size, 2..256, the transparent colour included
//   matte    RRGGBB              optional: the background the sprite is shown on; edge pixels
//                                are blended into it and kept, instead of cut at half alpha
//   piece    NAME ELEMENT-ID     a piece: the element with that id and its children
//   shape    NAME KIND RRGGBB X Y ...
//                                a module the game draws itself in one colour, placed in frames
//                                like a piece; (X, Y) is a picture point:
//                                  rect|fillrect X Y W H             top left corner and size
//                                  fillrect X Y W H alpha A          the same, see-through: the game
//                                                                    blends it with alpha A (1..255)
//                                  arc|fillarc X Y W H START ANGLE   the ellipse's box, degrees
//                                                                    counter-clockwise from 3 o'clock
//                                  triangle|filltriangle X Y DX1 DY1 DX2 DY2
//                                                                    a corner and the other two
//                                                                    relative to it
//   frame    N PIECE[@DX,DY] ... frame N (numbered from 0 in order): pieces and shapes, each moved
//                                by (DX, DY)
//   anim     N TICKS FRAMES ...  animation N: frames shown TICKS ticks (66 ms) each; FRAMES are
//                                numbers, ranges "A..B" and repeats "F*K"
//
// '#' starts a comment. Up to 16 colours the pixels are packed 4 bits per pixel, above that they
// are run-length encoded. The output depends only on the source, the SVG and the libraries.

#include "tools/formats/Issue.h"
#include "tools/formats/SpriteData.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tools {

// The sprite description built from an art source (findings appended to issues; nothing returned
// when there are any).
std::optional<sprite::Sprite> buildSpriteArt(std::string_view source, const std::filesystem::path& sourcePath, Issues& issues);

// The same, written as the bytes of a sprite pack entry's payload.
std::optional<std::vector<uint8_t>> buildSpriteArtBytes(const std::filesystem::path& sourcePath, Issues& issues);

}

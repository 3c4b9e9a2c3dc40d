#pragma once
// Sprite fonts rendered from DejaVu through FreeType. All fonts of the font pack share one glyph
// numbering, from a character list (content/fonts/charset.txt: the characters in UTF-8, blanks
// and line ends ignored, "\s" for the space): frame 0 holds the metrics, frame 1 the fallback
// glyph ('?'), frame 2 + i the glyph of character i. The pack's character map is built from the
// same list.
//
// A font source (content/fonts/*.font):
//
//   charset  FILE             the character list, relative to the source's folder
//   face     NAME             a face of fonts-dejavu-core, e.g. DejaVuSans-Bold
//   size     N                pixel size (8..64)
//   style    plain|outline|shadow
//   trim     N                optional: the line's box starts N pixels below the glyphs' top
//                             line (the font's top offset is -N, its height N less), so a text
//                             drawn from a y starts with its capitals there; only the accents
//                             of capitals reach above it
//   palette  BODY EDGE        one per palette (RRGGBB each): the letters' colour, and the colour
//                             of the outline or the shadow (plain fonts: of nothing)
//
// Each glyph becomes one 2-bit image module (transparent, body, outline or shadow, and a soft
// edge between body and outline), placed so that the glyph's top line is y 0; its frame's first
// frame module is a marker whose x is the advance.

#include "tools/formats/Issue.h"
#include "tools/formats/SpriteData.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// The characters of a character list file (FormatError-free: problems go to issues).
std::optional<std::u16string> readCharset(const std::filesystem::path& path, Issues& issues);

// The character map entry (a serialised short[]) for a character list.
std::optional<std::vector<uint8_t>> buildCharMapEntry(const std::filesystem::path& charsetPath, Issues& issues);

std::optional<sprite::Sprite> buildFont(const std::filesystem::path& sourcePath, Issues& issues);
std::optional<std::vector<uint8_t>> buildFontBytes(const std::filesystem::path& sourcePath, Issues& issues);

}

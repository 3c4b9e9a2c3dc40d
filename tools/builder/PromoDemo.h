#pragma once
// The demo promotion file, built from a readable definition (content/promo/promo.txt):
//
//   context   NAME                 a context name (the game opens the first)
//   version   TEXT                 the data version
//   game      NAME PICTURE         a game entry and its picture
//   list-a    NAME [PICTURE]       a name of list A (the last one takes no picture)
//   list-b    NAME [PICTURE]
//   featured  PICTURE              the featured entry's picture
//   context-picture PICTURE        one per context
//   catalogue PICTURE
//   ui        PICTURE              an SVG whose elements ui0 .. ui13 are the interface pictures
//   font      FACE SIZE [#RRGGBB]  a DejaVu face and pixel size; glyphs 32..126 are rendered, on
//                                  cells filled with the colour when one is given
//   font      FACE SIZE outline #RRGGBB
//                                  the same, each glyph ringed one pixel wide in the colour
//   text      TEXT                 the texts of the context, in id order ("-" for an empty one)
//
// Pictures are SVG files beside the definition, rendered with librsvg.

#include "tools/builder/DemoBuild.h"
#include "tools/formats/PromoFileWriter.h"

#include <filesystem>
#include <optional>

namespace tools {

std::optional<PromoFileSource> readPromoDefinition(const std::filesystem::path& path, Issues& issues);
void addPromoEntry(DemoBuild& build, const DemoEntry& entry);

}

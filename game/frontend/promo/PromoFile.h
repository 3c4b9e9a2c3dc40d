#pragma once
// The promotion resource file, and its check. All numbers are little-endian.
//
//   u16 C                   number of offsets
//   u32 offsets[C]          section starts, relative to the end of this table (byte 2 + 4C);
//                           section i (i < C - 1) spans [offsets[i], offsets[i + 1])
//   sections
//
// Encodings inside a section: u16; block = u16 length + bytes; image = a block holding a PNG;
// string = u16 length + one ISO-8859-1 character per byte; string list = u16 count + strings.
//
//   0  header: u16 (ignored), header text, five string lists (context names, entry names, list
//      names A, B and C), one u16 per option flag (1 = set; there is one), data version
//   1  texts: one block per context name; a block holds u16 m, m bytes of text, u16 (ignored),
//      u16 count, (count - 1) u16 end offsets into the m bytes (the last text ends at m)
//   2  font: u16 L, an L-byte palette PNG (entry 1 is the text colour), u16 T, u16 H, then
//      T / (R + 2) entries of u16 character code and an R-byte glyph record (R = 4: x, y, w, h
//      bytes; R = 6 when the data version is the wide one: x and y u16, w, h)
//   3  the 14 user-interface images      4  one image per game entry
//   5  the featured image, then one image per context name
//   6  list A's images but the last's    7  list B's images but the last's
//   8  the catalogue image, then an optional overlay    9  the extra entry's image (flag 0)
//
// The screen reads this file from the archive, so a damaged or crafted file must never make it
// read or write outside its data. checkPromoFile walks every section the screen reads and
// refuses the file on the first fault: a truncated table or section, offsets that go down or
// past the end, a count that does not fit, text ends out of order or past their text, a font
// PNG without a palette chunk (or one too short for the text colour), a glyph record for a code
// above H, and glyph entries that do not fill T exactly. An empty section (two equal offsets)
// reads as missing: the header, texts and font must be there; pictures may be missing.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace promo {

struct FileCheck {
    bool ok = false;
    std::string problem; // what was wrong, for the log
};

// `wideVersion` is the data version that selects six-byte glyph records.
FileCheck checkPromoFile(std::span<const uint8_t> file, std::u16string_view wideVersion);

// Finds the palette chunk by walking the PNG's chunks; the offset of its type bytes and its
// data length, or false when the bytes are no PNG chunk list holding one before IDAT ends.
bool findPaletteChunk(std::span<const uint8_t> png, size_t& typeAt, uint32_t& length);

// CRC-32 of the PNG standard (reflected 0xEDB88320, all ones in and out).
uint32_t pngCrc(std::span<const uint8_t> bytes);

}

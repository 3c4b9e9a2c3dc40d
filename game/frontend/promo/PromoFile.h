#pragma once
// The promotion resource file. All numbers are little-endian.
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
// The screen reads this file from the archive (BazaroResources.cpp), so a damaged or crafted
// file must never make it read or write outside its data. Each reader takes what lies whole in
// its section and leaves out only the value that would run past it, and what follows that value
// in the same section:
//   - a table shorter than its count says gives no index (nothing is read); a section that is
//     empty, runs backwards or lies past the end of the file is missing;
//   - the header is needed for everything else; a name list cut off keeps the names that lie
//     whole, and the values after the cut read as empty lists, a clear flag, no data version;
//   - a file that names no context (none, or none whole before a cut) sets up its entries, but
//     the screen has nothing to load for them: opened, it leaves at once;
//   - a missing or cut-off text block (of the current context; the blocks after it are never
//     read) gives no texts; a text whose end lies before its start or past its block's text
//     bytes is missing, and the others are read;
//   - a font picture without a palette chunk holding the text colour gives no recoloured fonts;
//     a glyph entry for a code above H is skipped (it would be written past the table); the
//     entries stop where the section ends;
//   - a picture section ends its pictures where it is cut off; the ones before are kept.
// Whatever is missing is drawn as nothing.

#include <cstdint>
#include <span>

namespace promo {

// Finds the palette chunk by walking the PNG's chunks; the offset of its type bytes and its
// data length, or false when the bytes are no PNG chunk list holding one before IDAT ends.
bool findPaletteChunk(std::span<const uint8_t> png, size_t& typeAt, uint32_t& length);

// CRC-32 of the PNG standard (reflected 0xEDB88320, all ones in and out).
uint32_t pngCrc(std::span<const uint8_t> bytes);

}

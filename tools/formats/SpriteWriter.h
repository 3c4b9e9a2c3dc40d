#pragma once
// Writes a sprite description (SpriteData.h) as the bytes of one sprite pack entry's payload.
//
// The flags word is chosen from the content, never taken from the caller: 0x01000000 when the
// sprite has palettes, 0x10 only when a module side exceeds 255, 0x400 only when a frame-module
// offset leaves -128..127 or a stored rectangle does not fit bytes, 0x80 only when an encoded
// module exceeds 32,767 bytes, 0x1000 unless the rectangles are to be stored. Module positions
// (0x20), pooled rectangles (0x8000) and the bits the game does not support are never written.
//
// Data the game could not use safely is refused with a FormatError that names the item:
// an image module larger than the decode buffer (255 x 255 pixels), a module or frame index out
// of range, a colour index past the palette or past what the encoding can hold, palettes of
// different lengths or more than 16 of them, a colour the palette format cannot hold exactly, an
// animation whose frames together last no time (a looping player would never leave it), counts
// that do not fit their fields.

#include "tools/formats/SpriteData.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tools::sprite {

std::vector<uint8_t> writeSprite(const Sprite& sprite);

// One module's pixels in an encoding (exposed for tests of single encodings). colours is the
// palette length. Throws FormatError when an index does not fit.
std::vector<uint8_t> encodePixels(uint16_t encoding, int32_t colours, std::span<const uint8_t> indexes,
                                  std::span<const uint8_t> alpha);

// The character map every font of a font pack shares, as the short[] the game reads: the bucket
// count, the first (char, frame) pair of every bucket (an empty bucket holds (-1, 1), which never
// matches), then for every bucket with more characters one block "bucket, k, k pairs". Characters
// must be below 0x8000 and appear once; frames 0..32767.
struct CharMapping {
    char16_t ch = 0;
    int32_t frame = 0;
};
std::vector<int32_t> buildCharMap(int32_t buckets, std::span<const CharMapping> mappings);
// The same, serialised as the pack entry's short[] (SerialisedArray.h).
std::vector<uint8_t> encodeCharMap(int32_t buckets, std::span<const CharMapping> mappings);

}

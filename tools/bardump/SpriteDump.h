#pragma once
// Sprites inside an archive, for bardump: a listing of one sprite entry (flags, section counts,
// palettes, pixel encoding, module kinds, frame rectangles, animations), and one frame of a
// sprite painted into a PNG file.

#include "tools/formats/BarReader.h"
#include "tools/formats/PackContents.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tools {

// Prints the sprite in the entry's payload. Returns false (with an "ERROR:" line) when it is damaged.
bool dumpSpriteEntry(std::ostream& out, const PackEntryView& entry);

// Writes frame `frame` of the sprite in entry `entry` of the pack named by string constant
// `packConstant`, painted with palette 0, as an RGBA PNG. Throws FormatError saying what is
// missing or damaged.
void writeSpriteFramePng(std::span<const uint8_t> archive, const ArchiveIndex& index, const std::vector<std::u16string>& pool,
                         int32_t packConstant, int32_t entry, int32_t frame, const std::string& path);

}

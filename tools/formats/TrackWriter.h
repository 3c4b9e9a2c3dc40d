#pragma once
// Writes one entry of the track pack (the payload behind the entry's format byte) from its model
// (TrackModel.h), every number big-endian, in the order the game reads it:
//
//   85-byte scene header | u8 n + n sprite ids | u16 S, u16 B, B templates | u16 C + C surface
//   rows | u8 D + D scenery rows | u8 route count | the routes
//
// Values that do not fit their fields (a curve outside -16..15, more than 255 sprites, a record
// whose value count does not match its type, ...) throw FormatError; checks of what the game
// relies on beyond the format are the lint's (TrackLint.h).

#include "tools/formats/ByteWriter.h"
#include "tools/formats/TrackModel.h"

#include <cstdint>
#include <vector>

namespace tools {

std::vector<uint8_t> writeTrackEntry(const TrackEntry& entry);

// The parts, for fixtures that assemble an entry by hand.
void writeTrackHeader(ByteWriter& out, const TrackHeader& header);
void writeTrackTemplates(ByteWriter& out, uint16_t slots, const std::vector<ElementTemplate>& templates);
void writeTrackRoute(ByteWriter& out, const TrackRoute& route);

}

#pragma once
// Writes one entry of the track pack (the payload behind the entry's format byte) from its model
// (TrackModel.h), every number big-endian, in the order the game reads it:
//
//   85-byte scene header | u8 n + n sprite ids | u16 S, u16 B, B templates | u16 C + C surface
//   rows | u8 D + D scenery rows | u8 route count | the routes | the race tables, when present
//
// The race tables (the entry ends with them):
//   u16 0xFFFF, u16 0x5254 (kRaceTablesMarker, kRaceTablesTag)
//   u8 K object kinds     K x {s16 width, u8 effect, s16 height, u8 sprite, u8 hit sprite,
//                              u8 hit animation, u8 P, P x s16 parameters}
//   u16 L placements      L x {s16 x, u8 kind}
//   u16 object zoom
//   u8 Z edge zones       Z x {u8 route, u16 first, u16 last, u8 period, u8 left model,
//                              u8 right model, u8 flags}
//   u16 fog start (0xFFFF: no fog) | u8 drift grip percent
//   u8 B block styles     B x {u8 texture, u8 flat top (0 or 1), RGB top, RGB wall}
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
void writeRaceTables(ByteWriter& out, const RaceTables& tables);

}

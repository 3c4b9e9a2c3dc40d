#pragma once
// Reads one entry of the track pack (the payload behind the format byte) back into its model
// (TrackModel.h), strictly: a field that runs past the end of the data throws FormatError naming
// what was being read. Routes are read until the data ends or the race tables start (the game
// ignores the route count byte, which is kept in routeCountByte); bytes after the race tables
// are not read, as the game does not read them.

#include "tools/formats/TrackModel.h"

#include <cstdint>
#include <span>

namespace tools {

TrackEntry readTrackEntry(std::span<const uint8_t> payload);

}

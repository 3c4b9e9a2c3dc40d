#pragma once
// The track pack (string constant 296): one entry per track, built from the readable track
// sources (TrackSource.h) that a track list names, linted entry by entry and as a whole
// (TrackLint.h); and its listing for bardump.
//
// The track list (content/tracks/track.pack), one line per entry in order:
//
//   N FORMAT SOURCE     entry N (numbered from 0 without gaps): format byte 0..255 (the loader
//                       ignores it) and a track source, a path relative to the content folder

#include "tools/formats/BarReader.h"
#include "tools/formats/Issue.h"
#include "tools/formats/PackWriter.h"
#include "tools/formats/TrackModel.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

namespace roles {
inline constexpr int32_t kTrackPack = 296;
}

// The pack's files from the track list; nothing when there are findings (appended to issues).
std::optional<PackFiles> buildTrackPack(std::string_view listText, const std::string& listSource,
                                        const std::filesystem::path& contentDir, Issues& issues);

// The pack's files from entries already in memory (tests), after the same lints.
std::optional<PackFiles> writeTrackPack(const std::vector<TrackEntry>& tracks, const std::string& source, Issues& issues);

// Prints one track entry: the header, sprites, templates, surfaces, scenery and every route with
// its segments (runs of equal segments without elements on one line), elements, forks and joins.
void printTrackEntry(std::ostream& out, const TrackEntry& entry);

// Decodes every entry of the track pack that the pool names (bardump). Returns false when the
// pack is damaged (printed as an "ERROR:" line); a pack the archive lacks is only noted.
bool dumpTrackPack(std::ostream& out, std::span<const uint8_t> archive, const ArchiveIndex& index,
                   const std::vector<std::u16string>& pool);

}

#pragma once
// Listings of the game's resources inside an archive, for bardump and tests: every resource
// pack named by a pack constant (its header, files and entries), decoded where the role says
// what an entry holds (the start-up tables in full, every text of the text tables, the sprites of
// the sprite pack), and the media-type string table.

#include "tools/formats/BarReader.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tools {

// Prints the resources that the pool names. Returns false when one of them is damaged (the
// damage is printed as an "ERROR:" line); a resource the archive lacks is only noted.
bool dumpGameResources(std::ostream& out, std::span<const uint8_t> archive, const ArchiveIndex& index,
                       const std::vector<std::u16string>& pool);

}

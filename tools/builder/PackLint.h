#pragma once
// Checks of the built packs against what the game reads from them, decoded the way the game
// decodes them: the start-up pack and the text pack.

#include "tools/formats/Issue.h"
#include "tools/formats/PackContents.h"
#include "tools/formats/PackWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tools {

namespace roles {

// Start-up pack entries: the cosine table (at least 513 ints) and the square-root table
// (at least 256 ints: the lookup reads entries 0..255).
inline constexpr int32_t kCosineEntry = 0;
inline constexpr int32_t kSqrtEntry = 1;

// Text pack entries the game loads: 0 at boot, 1 for the front end, 2 for a race. Each is a table
// of its own in which the game looks up ids below these counts.
inline constexpr std::array<int32_t, 3> kTextTableMinimum = { 5, 292, 181 };

}

// The pack's entries as the game reads them, or nothing after a finding.
std::optional<PackContents> decodePack(const PackFiles& files, const std::string& source, Issues& issues);
// Entry `number` when the pack has it and it is not empty; otherwise a finding naming it `what`.
const PackEntryView* presentEntry(const PackContents& pack, int32_t number, const std::string& what, const std::string& source,
                                  Issues& issues);

Issues lintStartupPack(const PackFiles& pack, const std::string& source);
Issues lintTextPack(const PackFiles& pack, const std::string& source);

}

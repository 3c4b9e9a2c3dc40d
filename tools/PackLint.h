#pragma once
// Checks of the built packs against what the game reads from them, decoded the way the game
// decodes them: the start-up pack and the text pack.

#include "tools/Issue.h"
#include "tools/PackWriter.h"

#include <array>
#include <cstdint>
#include <string>

namespace tools {

namespace roles {

// Start-up pack entries: the cosine table (at least 513 ints) and the square-root table
// (exactly 256 ints).
inline constexpr int32_t kCosineEntry = 0;
inline constexpr int32_t kSqrtEntry = 1;

// Text pack entries the game loads: 0 at boot, 1 for the front end, 2 for a race. Each is a table
// of its own in which the game looks up ids below these counts.
inline constexpr std::array<int32_t, 3> kTextTableMinimum = { 5, 292, 181 };

}

Issues lintStartupPack(const PackFiles& pack, const std::string& source);
Issues lintTextPack(const PackFiles& pack, const std::string& source);

}

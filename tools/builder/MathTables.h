#pragma once
// The fixed-point lookup tables of the start-up pack, computed as the game defines them.
//
// Cosine: entry i = cos(i x 360/2048 degrees) x 4096, rounded to the nearest integer; the game's
// quarter-wave lookup reads entries 0..512, so a table has at least 513 entries.
// Square root: entry i = 16 x sqrt(i), rounded to the nearest integer; the game's range
// reduction reads entries 0..255, so a table needs at least 256 (the demo writes 256).

#include <cstdint>
#include <vector>

namespace tools {

inline constexpr int32_t kMinCosineEntries = 513;
inline constexpr int32_t kSqrtEntries = 256;

std::vector<int32_t> cosineTable(int32_t count);
std::vector<int32_t> sqrtTable(int32_t count);

}

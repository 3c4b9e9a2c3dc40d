#pragma once
// The handful of Game and Entity constants that the race progress code reads, in one place so
// that each is read from its constant class.

#include <cstdint>

namespace race_constants {

// Game::fixed2B: 2.0, the base of the popup and pulse scales.
inline int32_t scaleBase() { return 2 * 4096; }
// Game::scaleNumerator: 300.
inline int32_t scaleNumerator() { return 300; }
// A duration in fixed-point seconds: (ms << 12) / 1000.
constexpr int32_t msToFixed(int32_t ms) { return (ms << 12) / 1000; }
// Game::fixed10: the fullest the boost meter gets.
inline int32_t boostMax() { return 10 * 4096; }
// The blink period of the trick lines (200 ms), divided by the entries of the combination.
inline int32_t trickBlinkPeriod() { return (200 << 12) / 1000; }

}

#pragma once
// Small helpers the race renderer's files share: the fixed-point sine, the safe table read and
// the Graphics the renderer draws on.

#include "game/base/CoreMaths.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"
#include "runtime/Arrays.h"
#include "runtime/JavaMath.h"

#include <cstdint>

namespace render {

using tolv::jdiv;
using tolv::jrem;
using tolv::jshl;

// sin(a) as the game takes it: cos(512 - a) from the quarter-wave table, 4096 = 1.
inline int32_t sinFixed(int32_t angle) { return CoreMaths::cosFixed(512 - angle); }

// 1 in the renderer's fixed point.
constexpr int32_t kOne = 4096;

// One segment of depth (256) times a fixed-point direction.
inline int32_t segmentStep(int32_t v) { return v >> 4; }

// (v + 2048) >> 12 in 64 bits.
inline int64_t rounded(int64_t v) { return (v + 2048) >> 12; }

inline int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int64_t clampLong(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Element i of a table, 0 when the table is missing or shorter: tables read from track data that
// may be absent.
using game_tables::valueAt;

// The back buffer's Graphics, which every race painter draws on.
inline javax_microedition_lcdui_Graphics* graphics() { return GameState::currentGraphics; }

}

#pragma once
// The statics of the game-state machine that the save record reads or resets: the current and
// the previous game state, and the chosen-event record of the race set-up. They belong to the
// state machine; they are declared here until it declares them itself (then cGame keeps one
// declaration and this header goes).

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct GameStateStatics {
    static inline tolv::Static<int32_t> gameState;
    static inline tolv::Static<int32_t> previousState;
    // The chosen event that the race set-up and the level loader read (five entries).
    static inline tolv::Static<ByteArray*> eventRecord;
};

#pragma once
// The race step of game state 60 and the two per-frame calls of the state machine around it.

#include <cstdint>

struct RaceUpdate {
    static void raceUpdate(int32_t dt);
    static void updateRaceClock(int32_t dt);
    static void updateBackdrop(int32_t dt);
};

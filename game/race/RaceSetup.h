#pragma once
// Race set-up: puts a loaded track and its riders into the state the race update runs from (the
// player before the start line, the opponents on the grid with their base speeds, the camera
// behind the player, every counter, timer and statistic cleared), and the renderer's three row
// profiles.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct RaceSetup {
    static constexpr int32_t kRowProfileLength = (14 + 1) * 2;
    static constexpr int32_t kStartBeforeEnd = 10;
    static constexpr int32_t kPlayerBalance = 200;
    static constexpr int32_t kOpponentEvent = 4;
    // The far terrain band's position at the start (y) and how far it rises over the lap.
    static constexpr int32_t kFarBandBase = 100;
    static constexpr int32_t kFarBandSpan = 80;

    // The renderer's three row profiles and the two counters beside them.
    static inline tolv::Static<IntArray*> rowProfileA;
    static inline tolv::Static<IntArray*> rowProfileB;
    static inline tolv::Static<IntArray*> rowProfileC;
    static inline tolv::Static<int32_t> rowProfileCountA;
    static inline tolv::Static<int32_t> rowProfileCountB;
    // The opponents' strength, which sets their balance and base speeds on the grid; the race
    // set-up state sets 1300.
    static inline tolv::Static<int32_t> opponentStrength;
    // 1: every opponent takes AI action 0 instead of its distance state; the race set-up state
    // sets 0.
    static inline tolv::Static<int32_t> eventType;
    // The opponents every race is set up with: strength 1300, each following its distance state.
    static void setUpOpponents()
    {
        opponentStrength = 1300;
        eventType = 0;
    }

    static void initRace();
    static void allocRowArrays();
    // The three row profiles let go with the race (their counters stay).
    static void freeRowArrays();
    static void clearRowProfiles();
    // Element 3 of the current event's descriptor.
    static int32_t currentEventKind();
};

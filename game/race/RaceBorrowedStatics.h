#pragma once
// Statics that other parts of the game own and that the rider simulation reads or writes. Each
// line names its owner; the line goes once the owner's declaration is inherited by cGame.
//
// cGame inherits RaceBorrowedStatics (through RaceSimulation.h).

#include "runtime/Statics.h"

#include <cstdint>

struct RaceBorrowedStatics {
    // Race set-up and track position (race).
    static inline tolv::Static<int32_t> opponentCount;   // race set-up
    static inline tolv::Static<int32_t> lapCount;        // race set-up
    static inline tolv::Static<int32_t> opponentsAhead;  // track position and ranking
    // Scoring (race).
    static inline tolv::Static<int32_t> comboPoints;     // tricks and scoring
    static inline tolv::Static<int32_t> trickBasePoints; // tricks and scoring
    static inline tolv::Static<int32_t> comboTimeout;    // tricks and scoring
    static inline tolv::Static<int32_t> trickFlyTime;    // tricks and scoring
    static inline tolv::Static<bool> trickPointsShown;   // tricks and scoring
    static inline tolv::Static<int32_t> lastComboLength; // tricks and scoring
    // Camera and scene (renderer).
    static inline tolv::Static<int32_t> viewOffset;      // race camera
    static inline tolv::Static<int32_t> focalEaseTime;   // race camera
    // Options (front end).
    static inline tolv::Static<bool> optionFlag3;        // options screen: turn angle returns to 0
};

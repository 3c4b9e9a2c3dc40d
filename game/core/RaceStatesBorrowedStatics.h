#pragma once
// Statics that the results screen owns and the race states' results-page operations write. Each
// line names its owner; it goes once the owner's declaration is inherited by cGame.
//
// cGame inherits these statics through RaceStates.

#include "runtime/Statics.h"

#include <cstdint>

struct RaceStatesBorrowedStatics {
    static inline tolv::Static<int32_t> objectiveValue; // results screen: the value an objective page counts up to
};

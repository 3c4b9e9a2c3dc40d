#pragma once
// Statics the results pages read that the race states own and set (their page set-up); copies
// until both are merged.

#include "runtime/Statics.h"

#include <cstdint>

struct ResultsBorrowedStatics {
    // race states (cGame::setObjectiveCounter): the value the objectives of an objective page are
    // measured against.
};

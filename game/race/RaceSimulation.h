#pragma once
// The race simulation's share of cGame: its statics and static operations. cGame inherits
// RaceSimulation, so race code writes RaceStatics::player, RaceStatics::ridingMode, RidingModes::modeBaseSpeed.

#include "game/race/RaceStatics.h"
#include "game/race/RampProfile.h"
#include "game/race/RidingModes.h"

struct RaceSimulation : RaceStatics, RidingModes, RampProfile { };

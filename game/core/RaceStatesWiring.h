#pragma once
// Sets the race states' hooks (RaceStateHooks.h, ResultsHooks.h).

void wireRaceStates();

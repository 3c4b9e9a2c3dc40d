#pragma once
// Sets the core's race seam (RaceSeam.h) to the race states and the rider.

void wireRaceStates();

#pragma once
// Connects the calls that the rider simulation (RaceLinks.h) makes into the track position,
// interaction, scoring and animation code of the race. The links are wired at start-up; tests
// that replaced hooks call wire() again.

struct RaceProgressLinks {
    static void wire();
};

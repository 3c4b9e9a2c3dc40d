#pragma once
// Connects the calls that the rider simulation (RaceLinks.h) and the game core (RaceSeam.h) make
// into the track position, interaction, scoring, objective and animation code of this share.
// The rider simulation's links are wired at start-up; tests that replaced hooks call wire()
// again. The core's race seam is wired by wireCoreSeam, which the seam wiring calls once the
// core's own race states take these calls.

struct RaceProgressLinks {
    static void wire();
    static void wireCoreSeam();
    // The epilogue's objective checks of states 60 to 64: each objective not yet achieved is
    // updated and its result stored in the per-race flags.
    static void checkRaceObjectives();
};

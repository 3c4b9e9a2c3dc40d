#pragma once
// Connects the calls that the game core (RaceSeam.h) makes into the scoring and objective code
// of the race. The core's race seam is wired by wireCoreSeam, which the seam wiring calls once
// the core's own race states take these calls.

struct RaceProgressLinks {
    static void wireCoreSeam();
    // The epilogue's objective checks of states 60 to 64: each objective not yet achieved is
    // updated and its result stored in the per-race flags.
    static void checkRaceObjectives();
};

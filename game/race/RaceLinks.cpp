/*
 * Owns the shared hook table; resetRaceLinks empties it and clears the missing-call reports.
 */
#include "game/race/RaceLinks.h"

RaceLinks::Hooks& RaceLinks::hooks()
{
    static Hooks instance;
    return instance;
}

void resetRaceLinks()
{
    RaceLinks::hooks() = {};
    seam::resetReports();
}

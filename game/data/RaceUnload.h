#pragma once
// The first stage of the race unload (game state 9, and inside leaving the race for the
// promotion screen): every sprite slot but the ones the menus keep is emptied, the front-end
// sounds are stopped and freed. The second stage (resetRaceState) releases the race tables.
//
// From the sound frees on, a call that leaves an exception pending ends the routine; what was not
// yet released stays referenced until the next unload.
//
// cGame inherits these (cGame::unloadRace, cGame::leaveRace).

#include <cstdint>

struct RaceUnload {
    static void unloadRace();
    // unloadRace with any exception dropped, then the shared 255 x 255 ARGB buffers released, a
    // collection and a yield.
    static void leaveRace();
};

#pragma once
// The first stage of the race unload (game state 9, and inside leaving the race for the
// promotion screen): every sprite slot but the ones the menus keep is emptied, the front-end
// sounds are stopped and freed. The second stage (resetRaceState) releases the race tables.
//
// From the sound frees on, a call that leaves an exception pending ends the routine; what was not
// yet released stays referenced until the next unload.
//
// The second stage, resetRaceState (game state 50, before the front end loads again), releases
// in this order: the race font; the objectives and the scene parameters; the renderer's row,
// weather and spray arrays and the build history; the race music and sounds (a pending exception
// after any of these frees ends it there); the visible-row tables (each draw list emptied
// first); the sky and the route tables; the track texture and the element templates; the HUD's
// popup and the per-gear camera tables; the rider sprites; every sprite slot but 1, 4, 7 and
// 10; the pop-up instances; the riders and track objects with their tables; the cached frames;
// the text pack; and, unless an exception is pending, the surface colours. The fonts 0 to 2,
// the kept slots and the soft-key sprite survive both stages.

#include <cstdint>

struct RaceUnload {
    static void unloadRace();
    static void resetRaceState();
    // unloadRace with any exception dropped, then the shared 255 x 255 ARGB buffers released, a
    // collection and a yield.
    static void leaveRace();
};

#pragma once
// Statics and small track queries that other game subsystems own but the race renderer reads.
// Each line names its owner; the copies go when the owners' shares of cGame are merged, so that
// cGame::name then means the owner's static. Entity references are held as Object* here (the
// owner's type is cEntity*).

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class Object;

struct RenderBorrowedStatics {
    // Race entities (cEntity*, Object[] of cEntity): the player, the opponents, the track objects.
    // Race switches (int8_t): objects hidden, opponents racing, attract mode, rail balance.
    static inline tolv::Static<int8_t> hideTrackObjects;
    // Level data: ramp wall colours and speed-line colours by variant (int[]).
    static inline tolv::Static<IntArray*> rampColours;
    static inline tolv::Static<IntArray*> speedLineColours;
    // Particles: the five speed lines {angle, offset} (int[10]); the per-gear lift of the view.
    static inline tolv::Static<IntArray*> speedLines;
    static inline tolv::Static<int32_t> gearEffect;
    // Game core race states: the race count-down timer runs (int8_t); the frame counter frozen
    // when a menu opened over the race (int32_t).
    static inline tolv::Static<int8_t> raceTimerActive;
    static inline tolv::Static<int32_t> pausedFrameCount;
};

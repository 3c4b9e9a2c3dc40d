#pragma once
// The race scene's three small particle systems. Weather lives in the visible rows: a ring of 10
// rows of up to 15 flakes or streaks, each with a lateral position and a height, projected with
// its row's scale; the ring turns by one row per camera segment and respawns in place, so the
// weather never allocates after level load. The spray is the one puff the player's board throws
// up. The speed lines' random parameters are rolled here for the scene painter.
//
// Random numbers come from the effects generator (CoreMaths::effectsRandom), so the effects never
// step the simulation's generator. The spray itself is the race's (Spray.h); this draws it.

#include "classlib/util/Random.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

struct Particles {
    static constexpr int32_t kWeatherSlots = 150;
    static constexpr int32_t kWeatherRows = 10;
    static constexpr int32_t kRowParticles = 15;
    static constexpr int32_t kModeNone = 0;
    static constexpr int32_t kModeFlakes = 1;
    static constexpr int32_t kModeStreaks = 4;
    // The spray's target colour: the blend runs from the track tint toward this pale blue.
    static constexpr int32_t kSprayColour = 0xD8F2F6;


    // ---- Weather: 150 slots, a ring of 10 rows of up to 15 particles -------------------------
    static inline tolv::Static<ByteArray*> weatherColour;
    static inline tolv::Static<ByteArray*> weatherDriftX;
    static inline tolv::Static<ByteArray*> weatherFall;
    static inline tolv::Static<IntArray*> weatherX;
    static inline tolv::Static<IntArray*> weatherY;
    static inline tolv::Static<int32_t> weatherSegment;
    static inline tolv::Static<int32_t> weatherLastSegment;
    static inline tolv::Static<int32_t> weatherRowBase;
    static inline tolv::Static<int32_t> weatherDensity;

    static void allocParticles();
    static void initWeather();
    static void spawnWeatherParticle(int32_t slot);
    static void respawnWeatherRow(int32_t r);
    static void paintWeather(bool animate);
    static void freeWeatherArrays();
    // Slot of particle j of ring row r: ((base + r) x 10) mod 135 + j, always below 150.
    static int32_t weatherSlot(int32_t r, int32_t j);
    // Particles per row: density x 15 / 4, at most 15.
    static int32_t weatherRowCount();

    // Spray: drawn, then stepped in a race.
    static void paintSpray();

    // Speed lines: angle |r| mod the full turn, offset |r| mod 50, for each of the five.
    static void randomizeParticles();

    // Per channel c1 x t + c0 x (4096 - t) >> 12, t in fixed point; a channel outside 0..255
    // becomes 255. No alpha.
    static int32_t blendColour(int32_t rgb0, int32_t rgb1, int32_t t);
    // The same with weights p and 100 - p over 100.
    static int32_t blendColourPercent(int32_t rgb0, int32_t rgb1, int32_t p);

};

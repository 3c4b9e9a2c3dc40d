#pragma once
// What the trick scoring reads and writes of the player's rider and of the player control.

#include <cstdint>

struct TrickPlayerLink {
    // The player continues a chain: a trick is pending and its phase is -1 or 2, or the chosen
    // animation is one of the air animations 10, 11, 12.
    static bool playerTrickChained();
    static int32_t boostMeter();
    static void setBoostMeter(int32_t value);
};

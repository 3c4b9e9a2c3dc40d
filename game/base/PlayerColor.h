#pragma once
// PlayerColor: the colour pairs the sprite-font text painter draws with. All static.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class PlayerColor {
public:
    static constexpr int32_t kClassId = 131;
    static constexpr int32_t kTableSize = 6;

    // The current text colour pair (ARGB).
    static tolv::Static<int32_t> primary;
    static tolv::Static<int32_t> secondary;
    static tolv::Static<IntArray*> primaryA;
    static tolv::Static<IntArray*> primaryB;
    static tolv::Static<IntArray*> secondaryA;
    static tolv::Static<IntArray*> secondaryB;

    // The static initialiser: the four tables.
    static void staticInit();

    // Kind 1: the A tables at index; kind 2: the B tables; kind 3: 0xFFEDDA01 and 0xFF000000;
    // any other kind: 0xFFFFFFFF and 0xFFEDDA01. The index comes from a font's data: one outside
    // the tables is logged and takes the colours of the other kinds.
    static void select(int32_t kind, int32_t index);
};

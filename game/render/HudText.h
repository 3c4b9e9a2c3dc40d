#pragma once
// Text the HUD builds each frame, without allocating: units are collected in a fixed buffer and
// handed to the font as one of the reused char[] buffers of hudTexts (one per length). Number
// grouping follows the game's number format for the current language.

#include "game/sprites/ASprite.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>

class ASprite;
class String;

struct HudText {
    static constexpr int32_t kMax = 64;
    char16_t units[kMax];
    int32_t length = 0;

    void clear() { length = 0; }
    void append(char16_t c);
    void append(String* s);
    void appendConstant(int32_t constant);
    // Plain decimal digits, with a minus sign for a negative value.
    void appendDecimal(int64_t value);
    // Digits in groups of three as NumberFormat::formatNumber writes them.
    void appendGrouped(int64_t value);
    // The reused char[] of this length holding the units (null when the buffers are missing).
    CharArray* chars() const;

    // char[] buffers of every length up to kMax: the HUD formats its numbers and times into one
    // of these, so a race frame allocates nothing.
    static inline tolv::Static<ObjectArray*> hudTexts;
    // The buffers, made by the static initialiser.
    static void allocBuffers();
};

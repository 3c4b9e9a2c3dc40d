#pragma once
// The statics and static functions that read the rider's physical character from the
// rider-parameter pack (string constant 295) into a plain value, converted to the game's fixed
// point, which the race copies into its rider entity. The level load reads entry 0 for the
// player; the opponents copy the player.
//
// Entry format, after the entry's format byte, little-endian and unpadded:
//   u8 flag; u16 scale; u16 rate (8 fractional bits); 5 x u16 mode speeds (km/h);
//   u8 n; n x u16 speed steps (km/h); 15 x u8 extents;
//   only for entities of a kind other than 0: 10 x (u8 c, then 3c bytes skipped);
//   u8 side (signed).
// Each field is stored as it is read, and reading stops where the entry ends: the fields read
// so far keep their values and the rest keep their reset values (0, no speed steps), with one
// log line naming the pack, the entry and the field it ended in. An entry that runs past the
// end of its file is not cut there: each byte it claims behind that end reads as 0xFF (a u16 of
// two of them as 0xFFFF), what a byte read of the ended stream gives, with the pack reader's one
// line; these are values a whole entry may hold. Bytes after the side byte are not read. The
// lateral inertia (extent byte 1) is the divisor of the steering in the rider's physics: an
// inertia of 0, read or reset, is replaced by the default one with a log line. An entry that
// cannot be reached at all (a missing or damaged pack, an entry the pack does not have, one
// whose format byte lies past the end of its file) is refused with one log line, and the rider
// gets the default parameters (the demo player's, compiled in). No exception is left pending.

#include "runtime/Statics.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct RiderParams {
    static constexpr int32_t kShadowSpriteSlot = 28;
    static constexpr int32_t kModeSpeedCount = 5;
    static constexpr int32_t kExtentBytes = 15;
    static constexpr int32_t kExtentCount = 16;
    static constexpr int32_t kSkippedBlocks = 10;

    static inline tolv::Static<int32_t> shadowSpriteSlot;

    // km/h to fixed-point metres per second, halved: (((v << 12) x 10) / 36) >> 1.
    static int32_t speedFromKmh(int32_t kmh);
    // The rate in 8 fractional bits to the game's 12, then ((. >> 2) x 3).
    static int32_t rateFromRaw(int32_t raw);
    // Extent byte b (1..15): its element (b1..b3 fill 0..2, b4..b15 fill 4..15; element 3 stays
    // 0) and its value (b1, b2: (b x 10 << 12) / 1000; b3: b x 200 kept to 16 bits; b13: b x 10;
    // the others as they are).
    static int32_t extentElement(int32_t byteNumber);
    static int16_t extentValue(int32_t byteNumber, int32_t value);

    static constexpr int32_t kMaxSpeedSteps = 255;

    // An entry's values as stored, before conversion.
    struct RawValues {
        int32_t flag = 0;
        int32_t scale = 0;
        int32_t rate = 0;
        int32_t modeSpeeds[kModeSpeedCount] = {};
        int32_t stepCount = 0;
        int32_t speedSteps[kMaxSpeedSteps] = {};
        int32_t extentBytes[kExtentBytes] = {};
        int32_t side = 0;
    };

    // The demo player's values: what a rider gets when its entry cannot be reached.
    static const RawValues& defaultValues();
    // What reading an entry came to; both empty when it was read to its last field.
    struct ReadOutcome {
        // Why the entry could not be reached; nothing of it was read.
        std::string missing;
        // The field the entry ended in; the fields before it were read.
        std::string cutInside;
    };
    // Reads entry `entry` of the rider pack for an entity of kind `kind` into `out`, field by
    // field, stopping where the entry ends (any exception is caught; the pack reader's own line
    // about it is logged too).
    static ReadOutcome readEntry(int32_t entry, int32_t kind, RawValues& out);
    // The one line about a refused entry.
    static void logRefused(int32_t entry, const std::string& reason);

    // A rider's parameters in the game's fixed point, as the rider entity holds them.
    struct Values {
        bool flag = false;
        // scale << 12.
        int32_t scale = 0;
        // rateFromRaw of the stored rate.
        int32_t rate = 0;
        // speedFromKmh of each stored speed.
        std::array<int32_t, kModeSpeedCount> modeSpeeds = {};
        // A leading 0, then speedFromKmh of each stored step.
        std::vector<int32_t> speedSteps;
        // Each extent byte at its element, by extentElement and extentValue.
        std::array<int16_t, kExtentCount> extents = {};
        // The side byte, signed.
        int32_t side = 0;
    };
    // Entry `entry` of the rider pack for an entity of kind `kind`, converted; the default
    // parameters, with the line about the refusal, when the entry cannot be reached. Sets the
    // shadow's sprite slot.
    static Values loadPlayerParams(int32_t entry, int32_t kind);
};

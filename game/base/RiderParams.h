#pragma once
// The statics and static functions that read the rider's physical character from the
// rider-parameter pack (string constant 295) into a rider entity. The level load reads entry 0 for
// the player; the opponents copy the player.
//
// Entry format, after the entry's format byte, little-endian and unpadded:
//   u8 flag; u16 scale; u16 rate (8 fractional bits); 5 x u16 mode speeds (km/h);
//   u8 n; n x u16 speed steps (km/h); 15 x u8 extents;
//   only for entities of a kind other than 0: 10 x (u8 c, then 3c bytes skipped);
//   u8 side (signed).
// Every value is converted to the game's fixed point and stored before the next is read. When
// the stream fails (a short entry, a missing pack) the exception is caught here with a log line
// and reading stops: the fields read so far keep their new values, the rest their reset values.
//
// The entity type needs: reset(), kind, flagParam, scaleParam, rateParam, modeSpeeds (IntArray,
// made here when missing), speedSteps (IntArray), extents (ShortArray) and sideParam.

#include "game/base/Util.h"
#include "game/base/PackReader.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/Statics.h"

#include <cstdint>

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

    // Opens the pack (unless it is open) and seeks the entry. False when that failed (the
    // exception is caught and logged).
    static bool openRiderEntry(int32_t entry);
    // Catches a pending exception after a read, with a log line; true when there was one.
    static bool readFailed(const char* field);

    template<typename Rider>
    static void loadPlayerParams(int32_t entry, Rider* e);
};

template<typename Rider>
void RiderParams::loadPlayerParams(int32_t entry, Rider* e)
{
    if (!tolv::nullCheck(e))
        return;
    if (!openRiderEntry(entry))
        return;
    e->reset();
    shadowSpriteSlot = kShadowSpriteSlot;

    int32_t value = Util::readPackU8();
    if (readFailed("flag"))
        return;
    e->flagParam = value != 0;
    value = Util::readPackU16LEGuarded();
    if (readFailed("scale"))
        return;
    e->scaleParam = tolv::jshl(value, 12);
    value = Util::readPackU16LEGuarded();
    if (readFailed("rate"))
        return;
    e->rateParam = rateFromRaw(value);
    if (!e->modeSpeeds)
        e->modeSpeeds = IntArray::create(kModeSpeedCount);
    for (int32_t i = 0; i < kModeSpeedCount; ++i) {
        value = Util::readPackU16LEGuarded();
        if (readFailed("mode speed"))
            return;
        if (IntArray* speeds = e->modeSpeeds)
            speeds->set(i, speedFromKmh(value));
    }
    int32_t steps = Util::readPackU8();
    if (readFailed("step count"))
        return;
    e->speedSteps = IntArray::create(steps + 1);
    for (int32_t i = 0; i < steps; ++i) {
        value = Util::readPackU16LEGuarded();
        if (readFailed("speed step"))
            return;
        if (IntArray* list = e->speedSteps)
            list->set(i + 1, speedFromKmh(value));
    }
    e->extents = ShortArray::create(kExtentCount);
    for (int32_t b = 1; b <= kExtentBytes; ++b) {
        value = Util::readPackU8();
        if (readFailed("extent"))
            return;
        if (ShortArray* extents = e->extents)
            extents->set(extentElement(b), extentValue(b, value));
    }
    if (e->kind != 0) {
        for (int32_t block = 0; block < kSkippedBlocks; ++block) {
            int32_t count = Util::readPackU8();
            if (readFailed("block count"))
                return;
            Util::packSkip(3 * count);
            if (readFailed("block"))
                return;
        }
    }
    value = Util::readPackU8();
    if (readFailed("side"))
        return;
    e->sideParam = tolv::i2b(value);
}

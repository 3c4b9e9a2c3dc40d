#include "game/base/RiderParams.h"
#include "game/base/PackReader.h"
#include "game/base/Util.h"

#include "runtime/JavaMath.h"
#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <iterator>

namespace {

// The stored values in the game's fixed point.
RiderParams::Values convertValues(const RiderParams::RawValues& raw)
{
    RiderParams::Values v;
    v.flag = raw.flag != 0;
    v.scale = tolv::jshl(raw.scale, 12);
    v.rate = RiderParams::rateFromRaw(raw.rate);
    for (int32_t i = 0; i < RiderParams::kModeSpeedCount; ++i)
        v.modeSpeeds[i] = RiderParams::speedFromKmh(raw.modeSpeeds[i]);
    v.speedSteps.assign(1, 0);
    for (int32_t i = 0; i < raw.stepCount; ++i)
        v.speedSteps.push_back(RiderParams::speedFromKmh(raw.speedSteps[i]));
    for (int32_t b = 1; b <= RiderParams::kExtentBytes; ++b)
        v.extents[RiderParams::extentElement(b)] = RiderParams::extentValue(b, raw.extentBytes[b - 1]);
    v.side = tolv::i2b(raw.side);
    return v;
}

}

int32_t RiderParams::speedFromKmh(int32_t kmh)
{
    return tolv::jdiv(static_cast<int32_t>(static_cast<uint32_t>(tolv::jshl(kmh, 12)) * 10u), 36) >> 1;
}

int32_t RiderParams::rateFromRaw(int32_t raw)
{
    return static_cast<int32_t>(static_cast<uint32_t>(Util::rescaleFixed(raw, 8) >> 2) * 3u);
}

int32_t RiderParams::extentElement(int32_t byteNumber)
{
    // Bytes 1..3 fill elements 0..2; element 3 is never read, so bytes 4..15 fill 4..15.
    return byteNumber <= 3 ? byteNumber - 1 : byteNumber;
}

int16_t RiderParams::extentValue(int32_t byteNumber, int32_t value)
{
    switch (byteNumber) {
    case 1:
    case 2:
        return tolv::i2s(tolv::jdiv(tolv::jshl(value * 10, 12), 1000));
    case 3:
        // Stored as b x 100, then doubled and stored again: b x 200 kept to 16 bits.
        return tolv::i2s(tolv::i2s(value * 100) * 2);
    case 13:
        return tolv::i2s(value * 10);
    default:
        return tolv::i2s(value);
    }
}

const RiderParams::RawValues& RiderParams::defaultValues()
{
    // The demo's player rider (content/riders/player.txt).
    static const RawValues values = [] {
        RawValues v;
        v.flag = 1;
        v.scale = 1;
        v.rate = 320;
        const int32_t modes[kModeSpeedCount] = { 20, 24, 60, 72, 90 };
        std::copy(std::begin(modes), std::end(modes), v.modeSpeeds);
        const int32_t steps[] = { 10, 20, 30, 40, 50, 60, 70, 80 };
        v.stepCount = static_cast<int32_t>(std::size(steps));
        std::copy(std::begin(steps), std::end(steps), v.speedSteps);
        const int32_t extents[kExtentBytes] = { 60, 45, 20, 4, 6, 8, 10, 12, 14, 16, 18, 20, 30, 2, 3 };
        std::copy(std::begin(extents), std::end(extents), v.extentBytes);
        v.side = 0;
        return v;
    }();
    return values;
}

namespace {

// Catches a pending exception; true when there was one.
bool failed()
{
    return tolv::catchPending({ tolv::exc::Exception }) != nullptr;
}

// The entry's readers: a byte of it that its file does not hold reads as the ended stream's -1,
// that is 0xFF, and 0xFFFF for both bytes of a u16; 0 with an exception pending.
int32_t readU8()
{
    const int32_t b = PackReader::packReadEntryByte();
    if (tolv::exceptionPending())
        return 0;
    return b & 0xFF;
}

int32_t readU16LE()
{
    const int32_t b0 = readU8();
    if (tolv::exceptionPending())
        return 0;
    const int32_t b1 = readU8();
    if (tolv::exceptionPending())
        return 0;
    return b0 | b1 << 8;
}

// Passes over n bytes of the entry as readU8 takes them, so that a skip through the end of the
// file goes on as the reads do.
void skip(int32_t n)
{
    for (int32_t i = 0; i < n && !tolv::exceptionPending(); ++i)
        PackReader::packReadEntryByte();
}

}

RiderParams::ReadOutcome RiderParams::readEntry(int32_t entry, int32_t kind, RawValues& out)
{
    ReadOutcome outcome;
    PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kRiderPack));
    if (failed()) {
        outcome.missing = "the pack cannot be opened";
        return outcome;
    }
    PackReader::packSeekEntry(entry);
    if (failed()) {
        outcome.missing = "the entry cannot be reached";
        return outcome;
    }

    // Each field is stored as it is read; where the entry ends, reading stops.
    auto cut = [&outcome](const char* field) {
        outcome.cutInside = field;
        return outcome;
    };
    out.flag = readU8();
    if (failed())
        return cut("flag");
    out.scale = readU16LE();
    if (failed())
        return cut("scale");
    out.rate = readU16LE();
    if (failed())
        return cut("rate");
    for (int32_t& speed : out.modeSpeeds) {
        speed = readU16LE();
        if (failed())
            return cut("mode speeds");
    }
    out.stepCount = readU8();
    if (failed())
        return cut("step count");
    for (int32_t i = 0; i < out.stepCount; ++i) {
        out.speedSteps[i] = readU16LE();
        if (failed())
            return cut("speed steps");
    }
    for (int32_t& extent : out.extentBytes) {
        extent = readU8();
        if (failed())
            return cut("extents");
    }
    if (kind != 0) {
        for (int32_t block = 0; block < kSkippedBlocks; ++block) {
            int32_t count = readU8();
            if (failed())
                return cut("block counts");
            skip(3 * count);
            if (failed())
                return cut("blocks");
        }
    }
    out.side = readU8();
    if (failed())
        return cut("side");
    return outcome;
}

void RiderParams::logRefused(int32_t entry, const std::string& reason)
{
    String* pack = StaticClass::stringConstant(tolv::sc::kRiderPack);
    tolv::log("loadPlayerParams: pack %s, entry %d refused: %s; the default rider parameters are used",
              pack ? pack->toUtf8().c_str() : "(unnamed)", entry, reason.c_str());
}

RiderParams::Values RiderParams::loadPlayerParams(int32_t entry, int32_t kind)
{
    RawValues raw;
    const ReadOutcome outcome = readEntry(entry, kind, raw);
    String* pack = StaticClass::stringConstant(tolv::sc::kRiderPack);
    const std::string packName = pack ? pack->toUtf8() : "(unnamed)";
    if (!outcome.missing.empty()) {
        logRefused(entry, outcome.missing);
        raw = defaultValues();
    } else if (!outcome.cutInside.empty()) {
        tolv::log("loadPlayerParams: pack %s, entry %d ends inside the %s; the fields from there keep their reset values", packName.c_str(),
                  entry, outcome.cutInside.c_str());
    }
    // The steering divides by the lateral inertia: an inertia of 0 alone is replaced.
    if (extentValue(1, raw.extentBytes[0]) <= 0) {
        raw.extentBytes[0] = defaultValues().extentBytes[0];
        tolv::log("loadPlayerParams: pack %s, entry %d: the lateral inertia (extent 1) is 0, and the steering divides by it; the default "
                  "inertia (%d) stands in",
                  packName.c_str(), entry, raw.extentBytes[0]);
    }
    shadowSpriteSlot = kShadowSpriteSlot;
    return convertValues(raw);
}

#include "game/base/RiderParams.h"
#include "game/base/PackReader.h"
#include "game/base/Util.h"

#include "runtime/Log.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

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

bool RiderParams::openRiderEntry(int32_t entry)
{
    PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kRiderPack));
    if (readFailed("opening the pack"))
        return false;
    PackReader::packSeekEntry(entry);
    return !readFailed("seeking the entry");
}

bool RiderParams::readFailed(const char* field)
{
    java_lang_Throwable* failure = tolv::catchPending({ tolv::exc::Exception });
    if (!failure)
        return false;
    tolv::log("loadPlayerParams: reading stopped at the %s", field);
    failure->printStackTrace();
    return true;
}

#pragma once
// Small readers shared by the three parts of the track loader (entry, templates, routes): the
// big-endian values of a track entry taken from the open pack, and the refusal of damaged data.
// Every reader returns 0 when an exception is pending after it, which stays pending.

#include "game/base/Util.h"
#include "game/base/PackReader.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <cstdint>

namespace track_reading {

// The kind bits of an element's type word.
constexpr int32_t kElementKindMask = 0xF000;

inline bool failed() { return tolv::exceptionPending() != nullptr; }

inline int32_t u8() { return Util::readPackU8(); }
inline int32_t u16() { return Util::readPackU16BE(); }
inline int32_t s16() { return Util::readPackS16BEGuarded(); }
inline int32_t s32() { return Util::readPackS32BE(); }
// A byte 0..255 as a signed byte.
inline int32_t s8() { return static_cast<int8_t>(static_cast<uint8_t>(u8())); }

// Three bytes red, green, blue as 0xFFrrggbb.
inline int32_t rgb()
{
    const int32_t r = u8();
    const int32_t g = u8();
    const int32_t b = u8();
    return static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8
                                | static_cast<uint32_t>(b));
}

// Bytes of the current pack entry not read yet.
inline int64_t bytesLeft()
{
    const int32_t end = PackReader::entryReadEnd();
    return end < 0 ? 0 : static_cast<int64_t>(end) - PackReader::packPos;
}

// Refuses damaged data: one log line naming what is wrong, and IOException pending. Always false,
// so callers can write `return refuse(...)`.
inline bool refuse(const char* what, int64_t value)
{
    String* pack = PackReader::packName;
    PackReader::logRefusal("pack %s, track entry %d: %s (%lld); the track is not loaded", pack ? pack->toUtf8().c_str() : "(none)",
                           PackReader::packEntryNumber.get(), what, static_cast<long long>(value));
    tolv::raiseNew(tolv::exc::IOException);
    return false;
}

// Notes data that is read as it stands but of which one part is set aside, because using it
// would reach outside the tables: one log line, nothing pending.
inline void setAside(const char* what, int64_t value)
{
    String* pack = PackReader::packName;
    tolv::log("pack %s, track entry %d: %s (%lld)", pack ? pack->toUtf8().c_str() : "(none)", PackReader::packEntryNumber.get(), what,
              static_cast<long long>(value));
}

// Refuses a count whose rows of rowBytes each cannot fit the rest of the entry, before any
// table is made for them.
inline bool countFits(const char* what, int64_t count, int64_t rowBytes)
{
    if (count * rowBytes > bytesLeft())
        return refuse(what, count);
    return true;
}

}

#pragma once
// java.util.TimeZone: the abstract zone the Calendar asks for offsets. The only concrete zone is
// TimeZoneImpl; the default one is GMT without a name and without daylight saving.

#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class ObjectArray;
class String;

class java_util_TimeZone : public Object {
public:
    static constexpr int32_t kClassId = 69;

    // The one default zone, made on first use: raw offset 0, no ID, no daylight rules.
    static java_util_TimeZone* getDefault();
    // The IDs of the built-in zones: the same String[] on every call.
    static ObjectArray* getAvailableIDs();

    // Slot 6: the offset from GMT in milliseconds at a local standard time. Raises
    // IllegalArgumentException for arguments out of range.
    virtual int32_t getOffset(int32_t era, int32_t year, int32_t month, int32_t day, int32_t dayOfWeek, int32_t millis) = 0;
    // Slot 7.
    virtual int32_t getRawOffset() = 0;
    // Slot 8.
    virtual bool useDaylightTime() = 0;
    // Slot 9.
    virtual String* getID() { return nullptr; }

    static tolv::Static<java_util_TimeZone*> defaultZone;
};

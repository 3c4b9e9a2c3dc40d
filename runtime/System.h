#pragma once
// The native half of java.lang.System: array copies, the millisecond clock, the system
// properties and the collector request.

#include <cstdint>

class Object;
class String;

class java_lang_System {
public:
    static constexpr int32_t kClassId = 50;

    // Copies elements; null arrays log NullPointer, bad ranges raise
    // ArrayIndexOutOfBoundsException and arrays of different kinds ArrayStoreException, with
    // nothing copied. Overlapping ranges of one array copy as if through a temporary.
    static void arraycopy(Object* src, int32_t srcPos, Object* dst, int32_t dstPos, int32_t length);

    // The tick count of the injected clock in milliseconds, high word 0: it wraps at 2^32 ms and
    // is not the calendar time. Every timer of the game compares these values.
    static int64_t currentTimeMillis();

    // "1.0" for any prefix of "microedition.media.version" (even "m" or the empty key); else the
    // value of the system-property table; else "PROPERTY VALUE EMPTY". Never null.
    static String* getProperty(String* key);

    // A throttled collection: nothing happens within 2000 ms of the previous one.
    static void gc();
};

namespace tolv {

// Calendar time: whole seconds since 1970-01-01 UTC, times 1000.
int64_t wallClockMillis();

}

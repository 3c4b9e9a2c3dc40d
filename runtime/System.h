#pragma once
// The native half of java.lang.System: array copies, the millisecond clock, the system
// properties and the collector request.

#include "runtime/Statics.h"

#include <cstdint>

class Object;
class String;
class java_io_PrintStream;
class java_util_Hashtable;

// The class library's side of System lives with PrintStream and Hashtable, above the runtime
// (classlib/lang/System.cpp): the three statics and their initialiser, getProperty's table
// lookup, and java_lang_Throwable::printStackTrace, which prints on System.err.
class java_lang_System {
public:
    static constexpr int32_t kClassId = 50;

    // One PrintStream over the console stream, which discards every byte: out and err are the
    // same object, and nothing printed through them appears anywhere.
    static tolv::Static<java_io_PrintStream*> out;
    static tolv::Static<java_io_PrintStream*> err;
    // The system properties: 11 buckets holding one entry, string constant 372 to 373.
    static tolv::Static<java_util_Hashtable*> props;
    // The static initialiser (start-up step 7, after Vantor and before Boolean).
    static void initStatics();

    // Copies elements; null arrays log NullPointer, bad ranges raise
    // ArrayIndexOutOfBoundsException and arrays of different kinds ArrayStoreException, with
    // nothing copied. Overlapping ranges of one array copy as if through a temporary.
    static void arraycopy(Object* src, int32_t srcPos, Object* dst, int32_t dstPos, int32_t length);

    // The tick count of the injected clock in milliseconds, high word 0: it wraps at 2^32 ms and
    // is not the calendar time. Every timer of the game compares these values.
    static int64_t currentTimeMillis();

    // "1.0" for any prefix of "microedition.media.version" (even "m" or the empty key); else the
    // value `props` holds for the key; else "PROPERTY VALUE EMPTY". Never null.
    static String* getProperty(String* key);

    // A throttled collection: nothing happens within 2000 ms of the previous one.
    static void gc();
};

namespace tolv {

// Calendar time: whole seconds since 1970-01-01 UTC, times 1000.
int64_t wallClockMillis();

}

#pragma once
// Little-endian byte readers over any InputStream, used by the serialised arrays and the text
// pack. Every byte they take is counted in `streamBytesRead`; a loader that reads the open pack's
// stream with them resets the count before and adds it to `PackReader::packPos` afterwards, so the
// pack reader's position stays true.

#include "runtime/Statics.h"

#include <cstdint>

class ByteArray;
class java_io_InputStream;

struct StreamReaders {
    static inline tolv::Static<int32_t> streamBytesRead;
    static void restartByteCount() { streamBytesRead = 0; }

    // in.read(): a byte 0..255 adds 1 to the count; -1 at the end. An exception from read stays
    // pending for the caller, with 0 as the result.
    static int32_t readByte(java_io_InputStream* in);
    // Two and four readByte results, the first byte lowest. Each byte is taken as (r & 0xFF), so
    // the end of the stream reads as 0xFF bytes; callers that must see the end use readByte.
    // With an exception pending after a byte, the result is 0 and the rest is not read.
    static int32_t readShortLE(java_io_InputStream* in);
    static int32_t readIntLE(java_io_InputStream* in);
    // Reads len bytes into buf[off...] with in.read(buf, ...); returns the number stored and
    // adds it to the count. A stream that ends first raises EOFException, and an exception of
    // the stream itself stays pending: a short read never passes for the whole.
    static int32_t readFully(java_io_InputStream* in, ByteArray* buf, int32_t off, int32_t len);

    // The most a reader may take from `in` before it runs out of data: the rest of the current
    // pack entry when `in` is the open pack's stream (whose position is then `packPos`: callers
    // reset `streamBytesRead` before they read it), else in.available(), else (a stream that
    // cannot tell) kMaxUnknownBytes. Loaders check counts read from data against it before they
    // allocate.
    static int32_t bytesLeft(java_io_InputStream* in);
    static constexpr int32_t kMaxUnknownBytes = 16 << 20;
};

#pragma once
// Serialised arrays: the numeric tables of the game data (the start-up math tables, the
// character maps of the fonts) as one byte[], short[] or int[], or an Object[] of such arrays
// nested to any depth (format in tools/formats/SerialisedArray.h). `readArray` builds the managed array
// from a stream, one stream call per stored byte through the StreamReaders, so
// `streamBytesRead` counts every byte taken.
//
// Damaged data never makes the reader run away: the end of the stream, or a count that asks for
// more elements than the bytes left could hold, ends the read with null and a log line, before
// anything of that size is allocated (the bytes left are StreamReaders::bytesLeft). A failure at
// any level fails the whole array: the bytes behind a broken element cannot be told apart from
// the next element's. Nesting has no limit of depth: the reader follows it without recursion.

#include <cstdint>

class Object;
class java_io_InputStream;

struct SerialisedArrays {
    // A ByteArray, ShortArray, IntArray or ObjectArray; null when reading failed (an exception
    // from the stream is dropped, as the read's handler catches it).
    static Object* readArray(java_io_InputStream* in);
    // The same, never taking more than limit bytes.
    static Object* readArray(java_io_InputStream* in, int32_t limit);
};

#pragma once
// java.io.InputStream: the base of every input stream. Its virtual methods follow the six object
// slots in this order: read(byte[],int,int), read(byte[]), read(), skip, available, close, mark,
// reset, markSupported. Subclasses that override one `read` bring the others back with
// `using java_io_InputStream::read;`.

#include "runtime/Object.h"

#include <cstdint>

class ByteArray;

class java_io_InputStream : public Object {
public:
    static constexpr int32_t kClassId = 21;

    // Up to len bytes into b[off...] through read(); stops at the first -1. Returns the number
    // stored, which is 0 when the stream was already at its end. A bad range raises
    // IndexOutOfBoundsException and a null b reads nothing and returns -1, so that no reading
    // loop can spin on it.
    virtual int32_t read(ByteArray* b, int32_t off, int32_t len);
    // read(b, 0, b.length) through the virtual slot.
    virtual int32_t read(ByteArray* b);
    // 0 in the base class; every concrete stream overrides it.
    virtual int32_t read();
    // Reads and drops up to n bytes with read(); nothing for n <= 0. Returns the number dropped.
    virtual int64_t skip(int64_t n);
    virtual int32_t available();
    virtual void close();
    virtual void mark(int32_t readlimit);
    virtual void reset();
    virtual bool markSupported();
};

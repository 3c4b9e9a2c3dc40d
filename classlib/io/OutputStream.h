#pragma once
// java.io.OutputStream: the base of every output stream. Virtual slots after the object's six:
// close, flush, write(int), write(byte[],int,int), write(byte[]). Subclasses that override one
// `write` bring the others back with `using java_io_OutputStream::write;`.

#include "runtime/Object.h"

#include <cstdint>

class ByteArray;

class java_io_OutputStream : public Object {
public:
    static constexpr int32_t kClassId = 23;

    virtual void close();
    virtual void flush();
    // No body of its own in the library; here it drops the byte.
    virtual void write(int32_t b);
    // Does nothing in the base class: nothing is read from b, so no range is checked.
    virtual void write(ByteArray* b, int32_t off, int32_t len);
    // write(b, 0, b.length) through the virtual slot.
    virtual void write(ByteArray* b);
};

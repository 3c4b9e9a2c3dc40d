#pragma once
// java.io.ByteArrayOutputStream: collects bytes in a growing byte[]. The fields stay public so
// that subclasses (the network's socket stream) can work on them.

#include "classlib/io/OutputStream.h"

class ByteArray;
class String;

class java_io_ByteArrayOutputStream : public java_io_OutputStream {
public:
    static constexpr int32_t kClassId = 16;
    static constexpr int32_t kDefaultSize = 32;

    static java_io_ByteArrayOutputStream* create();
    // A negative size is left to the array allocation, which logs it and gives an empty buffer.
    static java_io_ByteArrayOutputStream* create(int32_t size);

    // Sets closed; writing afterwards still works.
    void close() override;
    using java_io_OutputStream::write;
    void write(int32_t b) override;
    // A bad (off, len) raises ArrayIndexOutOfBoundsException with nothing written.
    void write(ByteArray* b, int32_t off, int32_t len) override;
    // Slot 11 and 12.
    virtual void reset();
    virtual int32_t size();

    // buf itself when closed and exactly full, else a copy of the first count bytes.
    ByteArray* toByteArray();
    // The bytes widened one to one (ISO-8859-1).
    String* toString() override;

    static void listRefs(tolv::RefList& refs) { refs.add<java_io_ByteArrayOutputStream>(&java_io_ByteArrayOutputStream::buf); }

    ByteArray* buf;
    int32_t count;
    uint8_t closed;

private:
    // Makes room for count + n bytes: max(2 x buf.length, count + n). False (with IOException
    // pending) when the buffer cannot grow.
    bool ensureRoom(int32_t n);
};

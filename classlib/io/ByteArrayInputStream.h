#pragma once
// java.io.ByteArrayInputStream: reads a byte[] from pos up to count. The fields stay public so
// that subclasses (the network's socket stream) can replace buf, count and pos.

#include "classlib/io/InputStream.h"

class ByteArray;

class java_io_ByteArrayInputStream : public java_io_InputStream {
public:
    static constexpr int32_t kClassId = 15;

    // ByteArrayInputStream(buf): pos 0, mark 0, count buf.length.
    static java_io_ByteArrayInputStream* create(ByteArray* buf);
    // ByteArrayInputStream(buf, offset, length): pos = mark = offset, count =
    // min(offset + length, buf.length). A negative offset or length raises
    // IndexOutOfBoundsException and gives null.
    static java_io_ByteArrayInputStream* create(ByteArray* buf, int32_t offset, int32_t length);

    using java_io_InputStream::read;
    // -1 when pos >= count; a bad (off, len) raises ArrayIndexOutOfBoundsException first.
    int32_t read(ByteArray* b, int32_t off, int32_t len) override;
    int32_t read() override;
    // n cut to count - pos; a negative n gives 0.
    int64_t skip(int64_t n) override;
    int32_t available() override;
    void mark(int32_t readlimit) override;
    void reset() override;
    bool markSupported() override;

    static void listRefs(tolv::RefList& refs) { refs.add<java_io_ByteArrayInputStream>(&java_io_ByteArrayInputStream::buf); }

    ByteArray* buf;
    int32_t pos;
    // The index kept by mark() (the class's `mark` field; renamed because C++ cannot give a field
    // and a method one name).
    int32_t markPos;
    int32_t count;
};

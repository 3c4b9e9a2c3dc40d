#pragma once
// java.io.DataOutputStream: big-endian values onto another stream, unbuffered: every value byte
// goes through this stream's own write(int) and on to out at once. writeUTF hands the whole
// encoding over in one call.

#include "classlib/io/OutputStream.h"

class ByteArray;
class String;

class java_io_DataOutputStream : public java_io_OutputStream {
public:
    static constexpr int32_t kClassId = 19;
    // The length prefix of writeUTF is an unsigned 16-bit number.
    static constexpr int32_t kMaxUtfBytes = 65535;

    static java_io_DataOutputStream* create(java_io_OutputStream* out);

    // Passed to out.
    void close() override;
    void flush() override;
    void write(int32_t b) override;
    void write(ByteArray* b, int32_t off, int32_t len) override;
    void write(ByteArray* b) override;

    void writeBoolean(bool v);
    void writeByte(int32_t v);
    void writeShort(int32_t v);
    void writeChar(int32_t v);
    void writeInt(int32_t v);
    void writeLong(int64_t v);
    // Each character as its high byte, then its low byte.
    void writeChars(String* s);
    // Modified UTF-8 with a u16 length. Text longer than 65,535 encoded bytes raises
    // UTFDataFormatException with nothing written.
    void writeUTF(String* s);

    static void listRefs(tolv::RefList& refs) { refs.add<java_io_DataOutputStream>(&java_io_DataOutputStream::out); }

    java_io_OutputStream* out;

private:
    // write(int) of each byte of value, most significant first; stops at a pending exception.
    void writeBigEndian(uint64_t value, int byteCount);
};

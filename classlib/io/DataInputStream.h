#pragma once
// java.io.DataInputStream: big-endian values over another stream, read one byte per read() call
// with no read-ahead, so a value consumes exactly its own bytes. The end of the stream inside a
// value raises EOFException (no message); malformed modified UTF-8 raises
// UTFDataFormatException (no message), the bytes already consumed staying consumed.

#include "classlib/io/InputStream.h"

class ByteArray;
class String;

class java_io_DataInputStream : public java_io_InputStream {
public:
    static constexpr int32_t kClassId = 18;

    static java_io_DataInputStream* create(java_io_InputStream* in);

    // Passed to in.
    int32_t read(ByteArray* b, int32_t off, int32_t len) override;
    int32_t read(ByteArray* b) override;
    int32_t read() override;
    int64_t skip(int64_t n) override;
    int32_t available() override;
    void close() override;
    void mark(int32_t readlimit) override;
    void reset() override;
    bool markSupported() override;

    void readFully(ByteArray* b);
    // Reads until len bytes are stored; the end of the stream raises EOFException.
    void readFully(ByteArray* b, int32_t off, int32_t len);
    int32_t skipBytes(int32_t n);
    bool readBoolean();
    int8_t readByte();
    int32_t readUnsignedByte();
    int16_t readShort();
    int32_t readUnsignedShort();
    char16_t readChar();
    int32_t readInt();
    int64_t readLong();
    // The u16 byte length, then that many bytes of modified UTF-8. Null with the exception pending
    // when the input ends early or is malformed.
    static String* readUTF(java_io_DataInputStream* in);

    static void listRefs(tolv::RefList& refs) { refs.add<java_io_DataInputStream>(&java_io_DataInputStream::in); }

    java_io_InputStream* in;

private:
    // One read(); the end of the stream raises EOFException and gives -1.
    int32_t readOrEof();
};

/*
 * Wraps another stream held in `in`. Plain reads, skip, available, mark and close pass straight
 * through after a null check. readFully and the fixed-size readers build their values from this
 * object's own reads and turn a short stream into EOFException. readUTF reads a two-byte length,
 * fetches that many bytes with readFully and decodes modified UTF-8 into a native copy before it
 * makes the String.
 */
#include "classlib/io/DataInputStream.h"

#include "classlib/io/StreamRange.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <optional>
#include <string>

TOLV_REGISTER_CLASS(java_io_DataInputStream, 18);

namespace {

bool isContinuation(uint8_t byte)
{
    // Continuation bytes carry the top bits 10, i.e. 0x80 to 0xBF.
    return (byte & 0xC0) == 0x80;
}

// The body of readUTF: every malformed form gives nothing.
std::optional<std::u16string> decodeModifiedUtf8(const int8_t* data, int32_t length)
{
    std::u16string text;
    text.reserve(static_cast<size_t>(length));
    int32_t i = 0;
    while (i < length) {
        uint8_t c = static_cast<uint8_t>(data[i]);
        // The high nibble of the lead byte picks the form: 0 to 7 take one byte, 12 and 13 take
        // two, and 14 takes three; 8 to 11 and 15 give nothing.
        switch (c >> 4) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
            text += static_cast<char16_t>(c);
            i += 1;
            break;
        case 12: case 13: {
            // i moves first and is then compared with length, so a two-byte lead at the last
            // position fails: for length 1 and lead 0xC3, i becomes 2.
            i += 2;
            if (i > length)
                return std::nullopt;
            uint8_t b1 = static_cast<uint8_t>(data[i - 1]);
            if (!isContinuation(b1))
                return std::nullopt;
            // For 0xC3 0xA9: (3 << 6) | 41 = 233.
            text += static_cast<char16_t>(((c & 0x1F) << 6) | (b1 & 0x3F));
            break;
        }
        case 14: {
            i += 3;
            if (i > length)
                return std::nullopt;
            uint8_t b1 = static_cast<uint8_t>(data[i - 2]);
            uint8_t b2 = static_cast<uint8_t>(data[i - 1]);
            if (!isContinuation(b1) || !isContinuation(b2))
                return std::nullopt;
            // For 0xE2 0x82 0xAC: (2 << 12) | (2 << 6) | 44 = 8364.
            text += static_cast<char16_t>(((c & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return text;
}

}

java_io_DataInputStream* java_io_DataInputStream::create(java_io_InputStream* in)
{
    auto* stream = tolv::allocObject<java_io_DataInputStream>();
    if (!stream)
        return nullptr;
    stream->in = in;
    return stream;
}

int32_t java_io_DataInputStream::read(ByteArray* b, int32_t off, int32_t len)
{
    if (!tolv::nullCheck(in))
        return -1;
    return in->read(b, off, len);
}

int32_t java_io_DataInputStream::read(ByteArray* b)
{
    if (!tolv::nullCheck(in))
        return -1;
    if (!b) {
        tolv::nullPointer();
        return -1;
    }
    // Asks for the whole array; the wrapped stream may return fewer bytes.
    return in->read(b, 0, b->count());
}

int32_t java_io_DataInputStream::read()
{
    if (!tolv::nullCheck(in))
        return -1;
    return in->read();
}

int64_t java_io_DataInputStream::skip(int64_t n)
{
    if (!tolv::nullCheck(in))
        return 0;
    return in->skip(n);
}

int32_t java_io_DataInputStream::available()
{
    if (!tolv::nullCheck(in))
        return 0;
    return in->available();
}

void java_io_DataInputStream::close()
{
    if (tolv::nullCheck(in))
        in->close();
}

void java_io_DataInputStream::mark(int32_t readlimit)
{
    // mark and reset hold this stream's monitor while they forward the call.
    tolv::Synchronized lock(this);
    if (tolv::nullCheck(in))
        in->mark(readlimit);
}

void java_io_DataInputStream::reset()
{
    tolv::Synchronized lock(this);
    if (tolv::nullCheck(in))
        in->reset();
}

bool java_io_DataInputStream::markSupported()
{
    if (!tolv::nullCheck(in))
        return false;
    return in->markSupported();
}

void java_io_DataInputStream::readFully(ByteArray* b)
{
    if (!tolv::nullCheck(b))
        return;
    readFully(b, 0, b->count());
}

void java_io_DataInputStream::readFully(ByteArray* b, int32_t off, int32_t len)
{
    // A bad range fails before anything is read.
    if (!tolv::checkStreamRange(b, off, len))
        return;
    int32_t n = 0;
    while (n < len) {
        int32_t k = read(b, off + n, len - n);
        if (tolv::exceptionPending())
            return;
        // A negative count means the end came before len bytes; EOFException is raised and the
        // bytes already read stay in b.
        if (k < 0) {
            tolv::raiseNew(tolv::exc::EOFException);
            return;
        }
        if (k == 0) {
            // A stream may answer a block read with 0 at its end (the base class does). One
            // read() then either makes progress or reports the end, so the loop cannot spin.
            int32_t c = read();
            if (tolv::exceptionPending())
                return;
            if (c < 0) {
                tolv::raiseNew(tolv::exc::EOFException);
                return;
            }
            b->set(off + n, static_cast<int8_t>(c));
            k = 1;
        }
        n += k;
    }
}

int32_t java_io_DataInputStream::skipBytes(int32_t n)
{
    int32_t total = 0;
    while (total < n) {
        // The request is always what is still missing; a skip of 0 or less stops the loop, so the
        // total can fall short of n, and an n of 0 or less gives 0.
        int64_t k = skip(n - total);
        if (tolv::exceptionPending() || k <= 0)
            break;
        total += static_cast<int32_t>(k);
    }
    return total;
}

int32_t java_io_DataInputStream::readOrEof()
{
    int32_t c = read();
    if (tolv::exceptionPending())
        return -1;
    if (c < 0) {
        tolv::raiseNew(tolv::exc::EOFException);
        return -1;
    }
    return c;
}

bool java_io_DataInputStream::readBoolean()
{
    // Any nonzero byte is true; at the end, -1 gives false with EOFException pending.
    return readOrEof() > 0;
}

int8_t java_io_DataInputStream::readByte()
{
    int32_t c = readOrEof();
    // Byte 200 comes back as -56.
    return c < 0 ? 0 : static_cast<int8_t>(c);
}

int32_t java_io_DataInputStream::readUnsignedByte()
{
    int32_t c = readOrEof();
    return c < 0 ? 0 : c;
}

int32_t java_io_DataInputStream::readUnsignedShort()
{
    int32_t a = read();
    if (tolv::exceptionPending())
        return 0;
    int32_t b = read();
    if (tolv::exceptionPending())
        return 0;
    // Both bytes are read before the end test, and OR is negative exactly when either byte is -1;
    // 0x12 and 0x34 give 0x1234.
    if ((a | b) < 0) {
        tolv::raiseNew(tolv::exc::EOFException);
        return 0;
    }
    return (a << 8) + b;
}

int16_t java_io_DataInputStream::readShort()
{
    // 0xFFFE gives -2.
    return static_cast<int16_t>(readUnsignedShort());
}

char16_t java_io_DataInputStream::readChar()
{
    return static_cast<char16_t>(readUnsignedShort());
}

int32_t java_io_DataInputStream::readInt()
{
    int32_t bytes[4];
    for (int32_t& byte : bytes) {
        byte = read();
        if (tolv::exceptionPending())
            return 0;
    }
    if ((bytes[0] | bytes[1] | bytes[2] | bytes[3]) < 0) {
        tolv::raiseNew(tolv::exc::EOFException);
        return 0;
    }
    // The bytes are shifted as unsigned values so a first byte of 128 or more does not overflow;
    // FF FF FF FE gives -2.
    return static_cast<int32_t>((static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16)
        | (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]));
}

int64_t java_io_DataInputStream::readLong()
{
    int32_t high = readInt();
    if (tolv::exceptionPending())
        return 0;
    int32_t low = readInt();
    if (tolv::exceptionPending())
        return 0;
    // low goes through uint32_t so its sign does not spread into the high half: high 1 and low -1
    // give 0x1FFFFFFFF.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low));
}

String* java_io_DataInputStream::readUTF(java_io_DataInputStream* in)
{
    if (!tolv::nullCheck(in))
        return nullptr;
    // The length is between 0 and 65535 bytes.
    int32_t utflen = in->readUnsignedShort();
    if (tolv::exceptionPending())
        return nullptr;
    ByteArray* bytes = ByteArray::create(utflen);
    // A missing body counts as a failure only when bytes are expected, since an empty array needs
    // none.
    if (!bytes || (utflen > 0 && !bytes->data)) {
        tolv::log("readUTF: no memory for %d bytes", utflen);
        tolv::raiseNew(tolv::exc::IOException);
        return nullptr;
    }
    in->readFully(bytes, 0, utflen);
    if (tolv::exceptionPending())
        return nullptr;
    // Decoded into a native copy before the String is allocated: the body may move then.
    std::optional<std::u16string> text = decodeModifiedUtf8(bytes->elements(), utflen);
    if (!text) {
        // The bytes have already been taken from the stream when malformed input raises
        // UTFDataFormatException.
        tolv::raiseNew(tolv::exc::UTFDataFormatException);
        return nullptr;
    }
    return String::create(*text);
}

/*
 * Implements the little-endian readers and the byte count they share with the pack reader.
 * readByte is the single-byte step that readShortLE and readIntLE build on, and readFully takes
 * whole blocks; every byte taken either way is added to streamBytesRead. bytesLeft reads
 * PackReader's entry end and packPos for the open pack's stream, so its answer holds only while
 * loaders keep packPos current.
 */
#include "game/base/StreamReaders.h"

#include "game/base/PackReader.h"
#include "classlib/io/InputStream.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Throwable.h"

#include <algorithm>

int32_t StreamReaders::readByte(java_io_InputStream* in)
{
    if (!tolv::nullCheck(in))
        return -1;
    int32_t c = in->read();
    if (tolv::exceptionPending())
        return 0;
    // The end (-1) is not counted, so the count stays the number of bytes actually consumed.
    if (c >= 0)
        streamBytesRead += 1;
    return c;
}

int32_t StreamReaders::readShortLE(java_io_InputStream* in)
{
    int32_t r0 = readByte(in);
    if (tolv::exceptionPending())
        return 0;
    int32_t r1 = readByte(in);
    if (tolv::exceptionPending())
        return 0;
    // Example: bytes 0x34 then 0x12 give 0x1234.
    return (r0 & 0xFF) | (r1 & 0xFF) << 8;
}

int32_t StreamReaders::readIntLE(java_io_InputStream* in)
{
    uint32_t value = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        int32_t r = readByte(in);
        if (tolv::exceptionPending())
            return 0;
        // Shifting in uint32_t keeps the fourth byte's top bit from overflowing a signed value:
        // bytes 01 00 00 80 give 0x80000001, negative after the cast.
        value |= static_cast<uint32_t>(r & 0xFF) << shift;
    }
    return static_cast<int32_t>(value);
}

int32_t StreamReaders::readFully(java_io_InputStream* in, ByteArray* buf, int32_t off, int32_t len)
{
    if (!tolv::nullCheck(in) || !tolv::nullCheck(buf))
        return 0;
    if (!buf->checkRange(off, len)) {
        tolv::raiseNew(tolv::exc::IndexOutOfBoundsException);
        return 0;
    }
    int32_t stored = 0;
    while (stored < len) {
        int32_t k = in->read(buf, off + stored, len - stored);
        if (tolv::exceptionPending())
            break;
        // A read of 0 or fewer bytes counts as the end, so a stream that keeps returning 0 cannot
        // keep this loop running.
        if (k <= 0) {
            tolv::raiseNew(tolv::exc::EOFException);
            break;
        }
        stored += k;
    }
    // Bytes stored before a failure are still counted, because they have left the stream.
    streamBytesRead += stored;
    return stored;
}

int32_t StreamReaders::bytesLeft(java_io_InputStream* in)
{
    if (!in)
        return 0;
    if (in == PackReader::packStream.get() && PackReader::entryReadEnd() >= 0)
        return std::max(PackReader::entryReadEnd() - PackReader::packPos, 0);
    int32_t available = in->available();
    if (tolv::exceptionPending()) {
        tolv::clearPendingException();
        available = 0;
    }
    // A stream that reports 0 or fails to answer gets the fixed cap.
    return available > 0 ? available : kMaxUnknownBytes;
}

/*
 * Reads a byte array between pos and count, and markPos keeps the index that reset returns to.
 * read, skip, available and reset hold the object's monitor while reading or moving pos, so
 * concurrent callers see whole steps. Failures come back as -1 or 0 with the exception left
 * pending for the caller.
 */
#include "classlib/io/ByteArrayInputStream.h"

#include "classlib/io/StreamRange.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/Throwable.h"

#include <algorithm>

TOLV_REGISTER_CLASS(java_io_ByteArrayInputStream, 15);

java_io_ByteArrayInputStream* java_io_ByteArrayInputStream::create(ByteArray* buf)
{
    if (!tolv::nullCheck(buf))
        return nullptr;
    return create(buf, 0, buf->count());
}

java_io_ByteArrayInputStream* java_io_ByteArrayInputStream::create(ByteArray* buf, int32_t offset, int32_t length)
{
    if (!tolv::nullCheck(buf))
        return nullptr;
    if (offset < 0 || length < 0) {
        tolv::raiseNew(tolv::exc::IndexOutOfBoundsException);
        return nullptr;
    }
    auto* stream = tolv::allocObject<java_io_ByteArrayInputStream>();
    if (!stream)
        return nullptr;
    stream->buf = buf;
    stream->pos = offset;
    stream->markPos = offset;
    // The sum is taken in 64 bits, so a large offset + length cannot wrap; offset 10 and length
    // 100 on a 50-byte array give count 50.
    stream->count = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(offset) + length, buf->count()));
    return stream;
}

int32_t java_io_ByteArrayInputStream::read(ByteArray* b, int32_t off, int32_t len)
{
    if (!b) {
        tolv::nullPointer();
        return -1;
    }
    if (!tolv::checkStreamRange(b, off, len, tolv::exc::ArrayIndexOutOfBoundsException))
        return -1;
    tolv::Synchronized lock(this);
    if (pos >= count)
        return -1;
    // len is cut to what remains: pos 8, count 10 and len 5 copy 2 bytes.
    int32_t n = static_cast<int32_t>(std::min<int64_t>(len, static_cast<int64_t>(count) - pos));
    // Reached when len is 0, which reads nothing but is not the end of the stream.
    if (n <= 0)
        return 0;
    // arraycopy checks the source range too, so a subclass that set count past buf stays safe.
    java_lang_System::arraycopy(buf, pos, b, off, n);
    // pos moves only after a successful copy, so a failed copy leaves the stream where it was.
    if (tolv::exceptionPending())
        return -1;
    pos += n;
    return n;
}

int32_t java_io_ByteArrayInputStream::read()
{
    tolv::Synchronized lock(this);
    if (pos >= count)
        return -1;
    if (!tolv::nullCheck(buf))
        return -1;
    int8_t value = buf->get(pos);
    if (tolv::exceptionPending())
        return -1;
    ++pos;
    // The mask turns byte -1 into 255, so data can never be mistaken for the end marker -1.
    return value & 0xFF;
}

int64_t java_io_ByteArrayInputStream::skip(int64_t n)
{
    tolv::Synchronized lock(this);
    int64_t left = static_cast<int64_t>(count) - pos;
    // The cut comes before the sign test: with pos 7, count 10 and n 5, 3 is skipped; n -2 skips
    // nothing and gives 0.
    if (n > left)
        n = left;
    if (n < 0)
        return 0;
    pos += static_cast<int32_t>(n);
    return n;
}

int32_t java_io_ByteArrayInputStream::available()
{
    tolv::Synchronized lock(this);
    return count - pos;
}

void java_io_ByteArrayInputStream::mark(int32_t)
{
    markPos = pos;
}

void java_io_ByteArrayInputStream::reset()
{
    tolv::Synchronized lock(this);
    pos = markPos;
}

bool java_io_ByteArrayInputStream::markSupported()
{
    return true;
}

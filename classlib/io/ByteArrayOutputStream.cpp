/*
 * Collects bytes in buf, where count is the number of valid bytes and buf may be longer. Both
 * writes go through ensureRoom, which grows buf by doubling and copies the first count bytes
 * across. Writing, reset, close and toByteArray hold the object's monitor. toByteArray gives out
 * buf itself only when the stream is closed and buf is exactly full, and a copy otherwise.
 */
#include "classlib/io/ByteArrayOutputStream.h"

#include "classlib/io/StreamRange.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Monitor.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

#include <algorithm>
#include <string>

TOLV_REGISTER_CLASS(java_io_ByteArrayOutputStream, 16);

java_io_ByteArrayOutputStream* java_io_ByteArrayOutputStream::create()
{
    return create(kDefaultSize);
}

java_io_ByteArrayOutputStream* java_io_ByteArrayOutputStream::create(int32_t size)
{
    auto* stream = tolv::allocObject<java_io_ByteArrayOutputStream>();
    if (!stream)
        return nullptr;
    ByteArray* buffer = ByteArray::create(size);
    if (!buffer)
        return nullptr;
    stream->buf = buffer;
    return stream;
}

void java_io_ByteArrayOutputStream::close()
{
    tolv::Synchronized lock(this);
    closed = 1;
}

bool java_io_ByteArrayOutputStream::ensureRoom(int32_t n)
{
    int32_t capacity = buf ? buf->count() : 0;
    // Summed in 64 bits so count + n cannot wrap before the comparison.
    int64_t needed = static_cast<int64_t>(count) + n;
    if (needed <= capacity)
        return true;
    // Doubling, or the exact need when that is larger: capacity 32, count 30 and n 5 give 64;
    // capacity 32 and n 100 give 130.
    int64_t grown = std::max<int64_t>(2 * static_cast<int64_t>(capacity), needed);
    // A need beyond the int range fails with IOException instead of allocating a truncated array.
    if (needed > INT32_MAX) {
        tolv::log("ByteArrayOutputStream: %lld bytes do not fit an array", static_cast<long long>(needed));
        tolv::raiseNew(tolv::exc::IOException);
        return false;
    }
    // Only the doubled size is capped here; a need that fits is always met.
    grown = std::min<int64_t>(grown, INT32_MAX);
    ByteArray* larger = ByteArray::create(static_cast<int32_t>(grown));
    // An array without a body counts as a failure, like a null one.
    if (!larger || !larger->data) {
        tolv::log("ByteArrayOutputStream: no memory for %lld bytes", static_cast<long long>(grown));
        tolv::raiseNew(tolv::exc::IOException);
        return false;
    }
    // buf is replaced only after the copy succeeds, so any failure keeps the old buffer and count.
    if (count > 0) {
        java_lang_System::arraycopy(buf, 0, larger, 0, count);
        if (tolv::exceptionPending())
            return false;
    }
    buf = larger;
    return true;
}

void java_io_ByteArrayOutputStream::write(int32_t b)
{
    tolv::Synchronized lock(this);
    if (!ensureRoom(1))
        return;
    // The cast keeps the low 8 bits of b, so 0x1FF is stored as -1.
    buf->set(count, static_cast<int8_t>(b));
    ++count;
}

void java_io_ByteArrayOutputStream::write(ByteArray* b, int32_t off, int32_t len)
{
    // An empty write is nothing, whatever it names. Any other range is checked before the
    // buffer grows, so a refused write leaves no larger buffer behind.
    if (len == 0)
        return;
    // The range is checked before the lock is taken and before any growth.
    if (!tolv::checkStreamRange(b, off, len, tolv::exc::ArrayIndexOutOfBoundsException))
        return;
    tolv::Synchronized lock(this);
    if (!ensureRoom(len))
        return;
    java_lang_System::arraycopy(b, off, buf, count, len);
    if (tolv::exceptionPending())
        return;
    count += len;
}

void java_io_ByteArrayOutputStream::reset()
{
    tolv::Synchronized lock(this);
    count = 0;
}

int32_t java_io_ByteArrayOutputStream::size()
{
    return count;
}

ByteArray* java_io_ByteArrayOutputStream::toByteArray()
{
    tolv::Synchronized lock(this);
    // Without a copy the caller shares buf, so this happens only once close has been called and no
    // spare capacity is left.
    if (closed && buf && buf->length == count)
        return buf;
    ByteArray* copy = ByteArray::create(count);
    if (!copy)
        return nullptr;
    if (count > 0)
        java_lang_System::arraycopy(buf, 0, copy, 0, count);
    return copy;
}

String* java_io_ByteArrayOutputStream::toString()
{
    std::u16string text;
    // The max keeps reserve from receiving a negative count.
    text.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
        text += static_cast<char16_t>(static_cast<uint8_t>(buf->get(i)));
    return String::create(text);
}

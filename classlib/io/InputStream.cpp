/*
 * Base stream behaviour built on the one-byte read(). The array read and skip both loop over the
 * virtual read(), so a subclass that overrides only read() gets them as well. Here read() and
 * available() return 0, mark and reset only take the object's monitor, and close does nothing.
 */
#include "classlib/io/InputStream.h"

#include "classlib/io/StreamRange.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Monitor.h"

TOLV_REGISTER_CLASS(java_io_InputStream, 21);

int32_t java_io_InputStream::read(ByteArray* b, int32_t off, int32_t len)
{
    if (!b) {
        tolv::nullPointer();
        return -1;
    }
    if (!tolv::checkStreamRange(b, off, len))
        return -1;
    int32_t stored = 0;
    while (stored < len) {
        int32_t c = read();
        // Stops at -1 or a pending exception; bytes already stored stay in b and are counted.
        if (tolv::exceptionPending() || c < 0)
            break;
        b->set(off + stored, static_cast<int8_t>(c));
        ++stored;
    }
    return stored;
}

int32_t java_io_InputStream::read(ByteArray* b)
{
    if (!b) {
        tolv::nullPointer();
        return -1;
    }
    // Goes through the virtual ranged read, so a subclass's override of it is used.
    return read(b, 0, b->count());
}

int32_t java_io_InputStream::read()
{
    return 0;
}

int64_t java_io_InputStream::skip(int64_t n)
{
    int64_t dropped = 0;
    // For n <= 0 the loop never runs, and 0 is returned.
    while (dropped < n) {
        int32_t c = read();
        if (tolv::exceptionPending() || c < 0)
            break;
        ++dropped;
    }
    return dropped;
}

int32_t java_io_InputStream::available()
{
    return 0;
}

void java_io_InputStream::close()
{
}

void java_io_InputStream::mark(int32_t)
{
    tolv::Synchronized lock(this);
}

void java_io_InputStream::reset()
{
    tolv::Synchronized lock(this);
}

bool java_io_InputStream::markSupported()
{
    return false;
}

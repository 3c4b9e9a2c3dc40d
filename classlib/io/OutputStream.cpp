/*
 * Base output stream whose close, flush and both writes do nothing; write(b) null-checks b, then
 * passes its whole length through the virtual ranged write.
 */
#include "classlib/io/OutputStream.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"

TOLV_REGISTER_CLASS(java_io_OutputStream, 23);

void java_io_OutputStream::close()
{
}

void java_io_OutputStream::flush()
{
}

void java_io_OutputStream::write(int32_t)
{
}

void java_io_OutputStream::write(ByteArray*, int32_t, int32_t)
{
}

void java_io_OutputStream::write(ByteArray* b)
{
    if (!tolv::nullCheck(b))
        return;
    write(b, 0, b->count());
}

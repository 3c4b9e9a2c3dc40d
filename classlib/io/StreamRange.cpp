/*
 * Checks a caller's byte array and range before a stream touches it: a null array fails through
 * nullCheck, and a range outside the array raises the given exception class.
 */
#include "classlib/io/StreamRange.h"

#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Throwable.h"

namespace tolv {

bool checkStreamRange(ByteArray* b, int32_t off, int32_t len, int32_t exceptionClassId)
{
    if (!nullCheck(b))
        return false;
    if (b->checkRange(off, len))
        return true;
    raiseNew(exceptionClassId);
    return false;
}

bool checkStreamRange(ByteArray* b, int32_t off, int32_t len)
{
    return checkStreamRange(b, off, len, exc::IndexOutOfBoundsException);
}

}

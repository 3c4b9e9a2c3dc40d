/*
 * Implements the runtime half of System: a checked element copy between arrays of one kind, the
 * tick clock, a throttled collection request, and a calendar clock rounded down to whole seconds.
 */
#include "runtime/System.h"

#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"
#include "wince/Clock.h"

#include <cstring>

void java_lang_System::arraycopy(Object* src, int32_t srcPos, Object* dst, int32_t dstPos, int32_t length)
{
    if (!tolv::nullCheck(src) || !tolv::nullCheck(dst))
        return;
    // Array classes occupy one contiguous class-id range from ObjectArray to DoubleArray, and
    // equal ids mean equal element kinds, so the source's element size is valid for both arrays.
    bool srcIsArray = src->classId >= ObjectArray::kClassId && src->classId <= DoubleArray::kClassId;
    bool dstIsArray = dst->classId >= ObjectArray::kClassId && dst->classId <= DoubleArray::kClassId;
    if (!srcIsArray || !dstIsArray || src->classId != dst->classId) {
        tolv::raiseNew(tolv::exc::ArrayStoreException);
        return;
    }
    auto* from = static_cast<Array*>(src);
    auto* to = static_cast<Array*>(dst);
    if (!from->checkRange(srcPos, length) || !to->checkRange(dstPos, length)) {
        // When both ranges fail, the source position is the one reported.
        int32_t bad = !from->checkRange(srcPos, length) ? srcPos : dstPos;
        tolv::raiseArrayIndexOutOfBounds(bad);
        return;
    }
    if (length == 0)
        return;
    size_t size = static_cast<size_t>(from->elementSize());
    // memmove rather than memcpy, because source and destination may be one array with overlapping
    // ranges.
    std::memmove(static_cast<uint8_t*>(to->data) + static_cast<size_t>(dstPos) * size,
        static_cast<uint8_t*>(from->data) + static_cast<size_t>(srcPos) * size, static_cast<size_t>(length) * size);
}

int64_t java_lang_System::currentTimeMillis()
{
    return static_cast<int64_t>(wince::clock().tickMs());
}

void java_lang_System::gc()
{
    ObjectManager::instance().gc(GcFlags::Throttled);
}

namespace tolv {

int64_t wallClockMillis()
{
    int64_t ms = wince::clock().wallMs();
    // Rounds toward negative infinity, not toward zero: 1500 ms gives 1000, while -1500 ms gives
    // -2 s, so -2000.
    int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return seconds * 1000;
}

}

#include "runtime/System.h"

#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"
#include "wince/Clock.h"

#include <cstring>

namespace {

// The lookup in the system-property table. The table holds a single entry, filled at start-up
// from two string constants; it is read here directly until the table becomes a Hashtable, whose
// get (equals on the key) answers the same.
String* propertyFromTable(String* key)
{
    if (!StaticClass::pool())
        return nullptr;
    String* tableKey = StaticClass::stringConstant(tolv::sc::kPlatformPropertyKey);
    if (!tableKey || !tableKey->equals(key))
        return nullptr;
    return StaticClass::stringConstant(tolv::sc::kPlatformPropertyValue);
}

}

void java_lang_System::arraycopy(Object* src, int32_t srcPos, Object* dst, int32_t dstPos, int32_t length)
{
    if (!tolv::nullCheck(src) || !tolv::nullCheck(dst))
        return;
    bool srcIsArray = src->classId >= ObjectArray::kClassId && src->classId <= DoubleArray::kClassId;
    bool dstIsArray = dst->classId >= ObjectArray::kClassId && dst->classId <= DoubleArray::kClassId;
    if (!srcIsArray || !dstIsArray || src->classId != dst->classId) {
        tolv::raiseNew(tolv::exc::ArrayStoreException);
        return;
    }
    auto* from = static_cast<Array*>(src);
    auto* to = static_cast<Array*>(dst);
    if (!from->checkRange(srcPos, length) || !to->checkRange(dstPos, length)) {
        int32_t bad = !from->checkRange(srcPos, length) ? srcPos : dstPos;
        tolv::raiseArrayIndexOutOfBounds(bad);
        return;
    }
    if (length == 0)
        return;
    size_t size = static_cast<size_t>(from->elementSize());
    std::memmove(static_cast<uint8_t*>(to->data) + static_cast<size_t>(dstPos) * size,
        static_cast<uint8_t*>(from->data) + static_cast<size_t>(srcPos) * size, static_cast<size_t>(length) * size);
}

int64_t java_lang_System::currentTimeMillis()
{
    return static_cast<int64_t>(wince::clock().tickMs());
}

String* java_lang_System::getProperty(String* key)
{
    if (!tolv::nullCheck(key))
        return tolv::newString("PROPERTY VALUE EMPTY");
    if (key->equalsNarrow("microedition.media.version"))
        return tolv::newString("1.0");
    if (String* value = propertyFromTable(key))
        return value;
    return tolv::newString("PROPERTY VALUE EMPTY");
}

void java_lang_System::gc()
{
    ObjectManager::instance().gc(GcFlags::Throttled);
}

namespace tolv {

int64_t wallClockMillis()
{
    int64_t ms = wince::clock().wallMs();
    int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return seconds * 1000;
}

}

/*
 * A Long wrapper that compares all 64 bits in equals and hashes to the value's low 32 bits through
 * l2i.
 */
#include "classlib/lang/Long.h"

#include "runtime/Class.h"
#include "runtime/JavaMath.h"
#include "runtime/ObjectManager.h"

TOLV_REGISTER_CLASS(java_lang_Long, 42);

java_lang_Long* java_lang_Long::create(int64_t v)
{
    auto* object = tolv::allocObject<java_lang_Long>();
    if (!object)
        return nullptr;
    object->init(v);
    return object;
}

void java_lang_Long::init(int64_t v)
{
    value = v;
}

bool java_lang_Long::equals(Object* other)
{
    if (!other || !tolv::instanceOf(other, kClassId))
        return false;
    return static_cast<java_lang_Long*>(other)->longValue() == value;
}

String* java_lang_Long::toString()
{
    return toString(value);
}

int32_t java_lang_Long::hashCode()
{
    // Example: 0x100000005 hashes to 5, the same as 5, although the two are not equal.
    return tolv::l2i(value);
}

int64_t java_lang_Long::longValue()
{
    return value;
}

/*
 * An Integer wrapper whose value drives equals and hashCode, so two Integers holding the same
 * value match as Hashtable keys. Parsing and formatting come from IntegerNatives.
 */
#include "classlib/lang/Integer.h"

#include "runtime/Class.h"
#include "runtime/JavaMath.h"
#include "runtime/ObjectManager.h"

TOLV_REGISTER_CLASS(java_lang_Integer, 40);

java_lang_Integer* java_lang_Integer::create(int32_t v)
{
    auto* integer = tolv::allocObject<java_lang_Integer>();
    if (!integer)
        return nullptr;
    integer->init(v);
    return integer;
}

java_lang_Integer* java_lang_Integer::valueOf(String* s)
{
    int32_t v = s ? parseInt(s) : 0;
    return create(v);
}

void java_lang_Integer::init(int32_t v)
{
    value = v;
}

bool java_lang_Integer::equals(Object* other)
{
    if (!other || !tolv::instanceOf(other, kClassId))
        return false;
    // Compares through the other object's virtual intValue.
    return static_cast<java_lang_Integer*>(other)->intValue() == value;
}

String* java_lang_Integer::toString()
{
    return toString(value);
}

int32_t java_lang_Integer::hashCode()
{
    return value;
}

int8_t java_lang_Integer::byteValue()
{
    // Example: 300 becomes 44 and 200 becomes -56, since only the low 8 bits stay.
    return tolv::i2b(value);
}

int16_t java_lang_Integer::shortValue()
{
    return tolv::i2s(value);
}

int32_t java_lang_Integer::intValue()
{
    return value;
}

int64_t java_lang_Integer::longValue()
{
    return value;
}

/*
 * A Byte wrapper whose main use is parseByte: the text is parsed as an int by Integer's natives,
 * then narrowed to a byte only if it fits.
 */
#include "classlib/lang/Byte.h"

#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/Numbers.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"
#include "runtime/Throwable.h"

TOLV_REGISTER_CLASS(java_lang_Byte, 30);

java_lang_Byte* java_lang_Byte::create(int8_t v)
{
    auto* object = tolv::allocObject<java_lang_Byte>();
    if (!object)
        return nullptr;
    object->init(v);
    return object;
}

void java_lang_Byte::init(int8_t v)
{
    value = v;
}

int32_t java_lang_Byte::hashCode()
{
    return value;
}

String* java_lang_Byte::toString()
{
    return String::valueOf(static_cast<int32_t>(value));
}

bool java_lang_Byte::equals(Object* other)
{
    if (!other || !tolv::instanceOf(other, kClassId))
        return false;
    // Compares through the other object's virtual byteValue.
    return static_cast<java_lang_Byte*>(other)->byteValue() == value;
}

int8_t java_lang_Byte::byteValue()
{
    return value;
}

int8_t java_lang_Byte::parseByte(String* s, int32_t radix)
{
    int32_t v = tolv::IntegerNatives::parseInt(s, radix);
    // Example: "200" parses to 200, which is above 127, so NumberFormatException is raised and 0
    // is returned instead of the wrapped -56.
    if (v < -128 || v > 127) {
        tolv::raiseNew(tolv::exc::NumberFormatException);
        return 0;
    }
    return static_cast<int8_t>(v);
}

int8_t java_lang_Byte::parseByte(String* s)
{
    return parseByte(s, 10);
}

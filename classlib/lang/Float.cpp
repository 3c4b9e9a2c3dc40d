/*
 * A Float wrapper that compares values with ==, converts toward zero with f2i, and returns one
 * pooled constant as its text for every value.
 */
#include "classlib/lang/Float.h"

#include "runtime/Class.h"
#include "runtime/JavaMath.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

TOLV_REGISTER_CLASS(java_lang_Float, 36);

java_lang_Float* java_lang_Float::create(float v)
{
    auto* object = tolv::allocObject<java_lang_Float>();
    if (!object)
        return nullptr;
    object->init(v);
    return object;
}

void java_lang_Float::init(float v)
{
    value = v;
}

bool java_lang_Float::equals(Object* other)
{
    if (!other || !tolv::instanceOf(other, kClassId))
        return false;
    return static_cast<java_lang_Float*>(other)->value == value;
}

String* java_lang_Float::toString()
{
    // Returns the same constant object on every call, whatever the value.
    return StaticClass::stringConstant(tolv::sc::kFloatText);
}

int32_t java_lang_Float::intValue()
{
    return tolv::f2i(value);
}

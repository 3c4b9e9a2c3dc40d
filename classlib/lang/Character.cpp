/*
 * A Character wrapper whose static tests and case conversions all forward to DefaultCaseConverter,
 * so they cover exactly what that converter covers. Instances compare and hash by their UTF-16
 * code unit.
 */
#include "classlib/lang/Character.h"

#include "classlib/i18n/DefaultCaseConverter.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"

TOLV_REGISTER_CLASS(java_lang_Character, 31);

namespace {

using Converter = com_sun_cldc_i18n_uclc_DefaultCaseConverter;

}

java_lang_Character* java_lang_Character::create(char16_t v)
{
    auto* object = tolv::allocObject<java_lang_Character>();
    if (!object)
        return nullptr;
    object->init(v);
    return object;
}

void java_lang_Character::init(char16_t v)
{
    value = v;
}

int32_t java_lang_Character::hashCode()
{
    // The hash is the code unit itself, 0 to 65535.
    return value;
}

bool java_lang_Character::equals(Object* other)
{
    if (!other || !tolv::instanceOf(other, kClassId))
        return false;
    return static_cast<java_lang_Character*>(other)->value == value;
}

String* java_lang_Character::toString()
{
    // Builds a one-element char array and lets String.valueOf make the text; if that allocation
    // fails, this returns null.
    CharArray* one = CharArray::create(1);
    if (!one)
        return nullptr;
    one->set(0, value);
    return String::valueOf(one);
}

bool java_lang_Character::isLowerCase(char16_t c)
{
    return Converter::isLowerCase(c);
}

bool java_lang_Character::isUpperCase(char16_t c)
{
    return Converter::isUpperCase(c);
}

bool java_lang_Character::isDigit(char16_t c)
{
    return Converter::isDigit(c);
}

int32_t java_lang_Character::digit(char16_t c, int32_t radix)
{
    // Returns whatever digit value and radix handling the converter applies, unchanged.
    return Converter::digit(c, radix);
}

char16_t java_lang_Character::toLowerCase(char16_t c)
{
    return Converter::toLowerCase(c);
}

char16_t java_lang_Character::toUpperCase(char16_t c)
{
    return Converter::toUpperCase(c);
}

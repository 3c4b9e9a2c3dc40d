#include "classlib/lang/Character.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/ObjectManager.h"
#include "runtime/String.h"

TOLV_REGISTER_CLASS(java_lang_Character, 31);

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
    CharArray* one = CharArray::create(1);
    if (!one)
        return nullptr;
    one->set(0, value);
    return String::valueOf(one);
}

bool java_lang_Character::isLowerCase(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= 223 && c <= 246) || (c >= 248 && c <= 255);
}

bool java_lang_Character::isUpperCase(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= 192 && c <= 214) || (c >= 216 && c <= 222);
}

bool java_lang_Character::isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int32_t java_lang_Character::digit(char16_t c, int32_t radix)
{
    if (radix < 2 || radix > 36)
        return -1;
    int32_t v = -1;
    if (isDigit(c))
        v = c - u'0';
    else if (isUpperCase(c) || isLowerCase(c))
        v = (c & 31) + 9;
    return v < radix ? v : -1;
}

char16_t java_lang_Character::toLowerCase(char16_t c)
{
    return isUpperCase(c) ? static_cast<char16_t>(c + 32) : c;
}

char16_t java_lang_Character::toUpperCase(char16_t c)
{
    return isLowerCase(c) ? static_cast<char16_t>(c - 32) : c;
}

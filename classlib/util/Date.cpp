#include "classlib/util/Date.h"

#include "classlib/util/Calendar.h"
#include "runtime/Class.h"
#include "runtime/ObjectManager.h"
#include "runtime/System.h"

TOLV_REGISTER_CLASS(java_util_Date, 55);

java_util_Date* java_util_Date::create()
{
    // The clock of System.currentTimeMillis, the one the Timer runs on: a Date made from
    // currentTimeMillis() + d is due d from now.
    return create(java_lang_System::currentTimeMillis());
}

java_util_Date* java_util_Date::create(int64_t date)
{
    auto* object = tolv::allocObject<java_util_Date>();
    if (!object)
        return nullptr;
    object->init(date);
    return object;
}

void java_util_Date::init(int64_t date)
{
    time = date;
    calendar = java_util_Calendar::getInstance();
    if (calendar)
        calendar->setTimeInMillis(date);
}

void java_util_Date::setTime(int64_t t)
{
    if (calendar)
        calendar->setTimeInMillis(t);
    time = t;
}

bool java_util_Date::equals(Object* other)
{
    if (!tolv::instanceOf(other, kClassId))
        return false;
    return static_cast<java_util_Date*>(other)->getTime() == getTime();
}

int32_t java_util_Date::hashCode()
{
    int64_t t = getTime();
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t) >> 32) ^ static_cast<uint32_t>(t));
}

String* java_util_Date::toString()
{
    // The shared Calendar may hold another Date's time by now.
    if (calendar)
        calendar->setTimeInMillis(time);
    return java_util_Calendar::toString(calendar);
}

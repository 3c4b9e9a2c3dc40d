/*
 * Builds the Calendar that keeps its fields in arrays and supplies the storage hooks Calendar
 * calls. create allocates the field array, the set flags and both day tables before construct
 * runs, so the first field computation finds its storage in place. storedField, storeField and
 * dayTable then read and write those arrays.
 */
#include "classlib/util/CalendarImpl.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/ObjectManager.h"

TOLV_REGISTER_CLASS(java_util_CalendarImpl, 54);

java_util_CalendarImpl* java_util_CalendarImpl::create()
{
    auto* calendar = tolv::allocObject<java_util_CalendarImpl>();
    if (!calendar)
        return nullptr;
    IntArray* values = IntArray::create(kFieldCount);
    if (!values)
        return nullptr;
    calendar->fields = values;
    BoolArray* flags = BoolArray::create(kFieldCount);
    if (!flags)
        return nullptr;
    calendar->isSet = flags;
    IntArray* common = newDayTable(false);
    if (!common)
        return nullptr;
    calendar->numDays = common;
    IntArray* leap = newDayTable(true);
    if (!leap)
        return nullptr;
    calendar->leapNumDays = leap;
    calendar->construct();
    return calendar;
}

int32_t java_util_CalendarImpl::storedField(int32_t field)
{
    // With no array the field reads as 0, and storeField drops writes in the same case, so reads
    // and writes agree.
    return fields ? fields->get(field) : 0;
}

void java_util_CalendarImpl::storeField(int32_t field, int32_t value)
{
    if (!fields || !isSet)
        return;
    // The values the packed words would give back, so both calendars agree field for field.
    fields->set(field, fieldBits(field, value));
    // The flag is raised on each store; nothing in this file clears it.
    isSet->set(field, 1);
}

IntArray* java_util_CalendarImpl::dayTable(bool leap)
{
    return leap ? leapNumDays : numDays;
}

#pragma once
// The Calendar with its fields in an array instead of the two packed words: field values by
// field number, a set flag per field, and its own copies of the day tables. The arithmetic is
// Calendar's; only the storage differs.

#include "classlib/util/Calendar.h"

class BoolArray;

class java_util_CalendarImpl final : public java_util_Calendar {
public:
    static constexpr int32_t kClassId = 54;
    static constexpr int32_t kFieldCount = 16;

    // A Calendar of its own (not the shared one), in the default zone at the wall-clock time.
    static java_util_CalendarImpl* create();

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<java_util_CalendarImpl>(&java_util_CalendarImpl::zone, &java_util_CalendarImpl::cachedDate,
                                         &java_util_CalendarImpl::fields, &java_util_CalendarImpl::isSet,
                                         &java_util_CalendarImpl::numDays, &java_util_CalendarImpl::leapNumDays);
    }

    IntArray* fields;
    BoolArray* isSet;
    IntArray* numDays;
    IntArray* leapNumDays;

protected:
    int32_t storedField(int32_t field) override;
    void storeField(int32_t field, int32_t value) override;
    IntArray* dayTable(bool leap) override;
};

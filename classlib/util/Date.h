#pragma once
// java.util.Date: an instant in milliseconds since 1970-01-01 00:00 GMT.
//
// Every Date keeps its own time. It is also bound to the shared Calendar, which it moves to
// its time when it is made, set or printed, so the Calendar's fields describe the Date last
// used.

#include "runtime/Object.h"

#include <cstdint>

class String;
class java_util_Calendar;

class java_util_Date final : public Object {
public:
    static constexpr int32_t kClassId = 55;

    // Now: System.currentTimeMillis(), the tick count, which the Timer compares Dates with. Its
    // calendar fields therefore name a day early in January 1970 (the tick count is no
    // calendar time).
    static java_util_Date* create();
    static java_util_Date* create(int64_t date);
    // The constructor body.
    void init(int64_t date);

    int64_t getTime() { return time; }
    void setTime(int64_t t);

    // True for a Date of the same time.
    bool equals(Object* other) override;
    // The high word of the time XOR its low word.
    int32_t hashCode() override;
    // The shared Calendar's text of this Date's time.
    String* toString() override;

    static void listRefs(tolv::RefList& refs) { refs.add<java_util_Date>(&java_util_Date::calendar); }

    java_util_Calendar* calendar;
    int64_t time;
};

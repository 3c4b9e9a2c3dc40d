#pragma once
// java.util.Calendar: the proleptic Julian calendar before the Gregorian cutover (15 October
// 1582, 00:00 GMT) and the Gregorian calendar from then on, in one time zone.
//
// Ten fields exist: YEAR, MONTH, DATE, DAY_OF_WEEK (read only), AM_PM, HOUR (1..12),
// HOUR_OF_DAY, MINUTE, SECOND and MILLISECOND; any other field number raises
// ArrayIndexOutOfBoundsException. Seven of them are stored, packed into two words; AM_PM and HOUR
// are read from the hour, and DAY_OF_WEEK is computed. A set only stores (masked to the field's
// bits) and marks the time stale; the time is recomputed when it is next needed, and the zone
// rejects a month or day it cannot take with IllegalArgumentException.
//
// getInstance always returns the one shared Calendar.

#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class IntArray;
class ObjectArray;
class String;
class java_util_Date;
class java_util_TimeZone;

class java_util_Calendar : public Object {
public:
    static constexpr int32_t kClassId = 53;

    static constexpr int32_t YEAR = 1;
    static constexpr int32_t MONTH = 2;
    static constexpr int32_t DATE = 5;
    static constexpr int32_t DAY_OF_WEEK = 7;
    static constexpr int32_t AM_PM = 9;
    static constexpr int32_t HOUR = 10;
    static constexpr int32_t HOUR_OF_DAY = 11;
    static constexpr int32_t MINUTE = 12;
    static constexpr int32_t SECOND = 13;
    static constexpr int32_t MILLISECOND = 14;

    static constexpr int64_t kMillisPerDay = 86'400'000;
    // 15 October 1582, 00:00 GMT.
    static constexpr int64_t kGregorianCutover = -12'219'292'800'000;
    // The Julian day number of 1 January 1970.
    static constexpr int64_t kEpochJulianDay = 2'440'588;

    // The shared Calendar, made on first use.
    static java_util_Calendar* getInstance();
    // The shared Calendar moved to `zone`, its fields recomputed for its time.
    static java_util_Calendar* getInstance(java_util_TimeZone* zone);

    int32_t get(int32_t field);
    void set(int32_t field, int32_t value);
    int64_t getTimeInMillis();
    void setTimeInMillis(int64_t millis);
    // The same Date object on every call, holding the current time.
    java_util_Date* getTime();
    void setTime(java_util_Date* date);
    java_util_TimeZone* getTimeZone() { return zone; }
    // Keeps the fields as they are: the time is brought up to date in the new zone.
    void setTimeZone(java_util_TimeZone* value);
    bool equals(Object* other) override;
    bool before(Object* other);
    bool after(Object* other);
    // Recomputes the fields when the day of week is stale.
    void complete();

    // "Thu Jan 01 00:00:00 GMT 1970"; the zone part and its space are left out for a zone
    // without an ID. Null when the fields cannot be computed (an exception is then pending).
    using Object::toString;
    static String* toString(java_util_Calendar* calendar);
    // "1970 01 01 00 00 00 +0000": the year, month, day, hour, minute and second, then the
    // zone's raw offset as hours and minutes.
    static String* toISO8601String(java_util_Calendar* calendar);

    // Slot 6: the date fields and day of week of a local time.
    virtual void timeToFields(int64_t localMillis);
    // Slot 7: the Julian day number of the stored date in the given calendar system.
    virtual int64_t calculateJulianDay(bool isGregorian, int32_t year);

    // The time from the fields. False when the zone rejected the fields (the exception is
    // pending; `time` keeps its value).
    bool computeTime();
    // The fields from the time.
    void computeFields();

    // The quotient rounded toward minus infinity; the remainder is in 0 .. b - 1.
    static int64_t floorDivide(int64_t a, int64_t b, int64_t* remainder = nullptr);
    static int64_t julianDayToMillis(int64_t julianDay);
    static int32_t julianDayToDayOfWeek(int64_t julianDay);
    static int64_t millisToJulianDay(int64_t millis);

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<java_util_Calendar>(&java_util_Calendar::zone, &java_util_Calendar::cachedDate);
    }

    // Hour in bits 22 and up, minute 16..21, second 10..15, millisecond 0..9.
    int32_t timeWord;
    // Year in bits 9..31 (signed), month 5..8, day of month 0..4.
    int32_t dateWord;
    // 1 (Sunday) .. 7; 0 while stale.
    int32_t dayOfWeek;
    int32_t dstOffset;
    int64_t time;
    uint8_t isTimeSet;
    java_util_TimeZone* zone;
    java_util_Date* cachedDate;
    // An HOUR waiting for its AM_PM, or an AM_PM waiting for its HOUR; -1 when none.
    int32_t pendingHour;
    int32_t pendingAmPm;

    static tolv::Static<java_util_Calendar*> calendarInstance;
    // Days before each month in a common and in a leap year.
    static tolv::Static<IntArray*> NUM_DAYS;
    static tolv::Static<IntArray*> LEAP_NUM_DAYS;
    static tolv::Static<ObjectArray*> monthNames;
    static tolv::Static<ObjectArray*> dayNames;

protected:
    static java_util_Calendar* create();
    // The constructor body: default zone, the wall-clock time in whole seconds, fields computed.
    void construct();

    // The seven stored fields. The packed words here; CalendarImpl keeps an array.
    virtual int32_t storedField(int32_t field);
    virtual void storeField(int32_t field, int32_t value);
    virtual IntArray* dayTable(bool leap);
    // What a stored field reads back as after storing `value`: the field's bits, sign-extended
    // for the year and the hour.
    static int32_t fieldBits(int32_t field, int32_t value);
    static IntArray* newDayTable(bool leap);

    // computeTime when the time is stale; false when the zone rejected the fields.
    bool bringTimeUpToDate();

private:
    void setHourOfDay(int32_t hour);
    void setHour(int32_t value);
    void setAmPm(int32_t value);
    static bool ensureNames();
};

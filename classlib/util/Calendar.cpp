/*
 * Implements the runtime's java.util.Calendar around one process-wide instance, with year, month
 * and date packed in dateWord and hour, minute, second and millisecond in timeWord. set() stores a
 * field and clears isTimeSet and dayOfWeek; bringTimeUpToDate then turns the fields into
 * milliseconds through computeTime (a Julian day, the time of day and the zone's offset) only when
 * something is pending. Setting the time goes the other way: computeFields turns milliseconds into
 * fields through timeToFields and the zone. A dayOfWeek of 0 marks fields not yet recomputed, and
 * the day tables and name arrays are statics built on first use.
 */
#include "classlib/util/Calendar.h"

#include "classlib/util/Date.h"
#include "classlib/util/TimeZone.h"
#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/Numbers.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

#include <limits>
#include <string>

TOLV_REGISTER_CLASS(java_util_Calendar, 53);

// Statics shared by every calendar: calendarInstance is the one object getInstance hands out, and
// the tables and name arrays are filled on first use.
tolv::Static<java_util_Calendar*> java_util_Calendar::calendarInstance;
tolv::Static<IntArray*> java_util_Calendar::NUM_DAYS;
tolv::Static<IntArray*> java_util_Calendar::LEAP_NUM_DAYS;
tolv::Static<ObjectArray*> java_util_Calendar::monthNames;
tolv::Static<ObjectArray*> java_util_Calendar::dayNames;

namespace {

// Days in the year before each month's first day, so 59 = 31 + 28 before March; the leap table
// adds one from March on.
constexpr int32_t kDaysBeforeMonth[12] = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 };
constexpr int32_t kLeapDaysBeforeMonth[12] = { 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335 };

// Day 0 of the Gregorian count is 1 January of year 1; the Julian count starts two days later.
constexpr int64_t kGregorianEpochOffset = 719'162;
constexpr int64_t kJulianEpochOffset = 719'164;
// The Julian day number of 1 January, year 1, less three.
constexpr int64_t kJulianDayBase = 1'721'423;
// The Julian day of the smallest representable time: no other calendar system can help there.
constexpr int64_t kEarliestJulianDay = -106'749'550'580;

// time + offset, saturating instead of wrapping.
int64_t pinnedSum(int64_t time, int64_t offset)
{
    int64_t sum;
    if (!__builtin_add_overflow(time, offset, &sum))
        return sum;
    // A time of INT64_MAX plus an hour's offset gives INT64_MAX instead of wrapping to a large
    // negative time.
    return offset > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

void appendAscii(std::u16string& text, const std::string& ascii)
{
    for (char c : ascii)
        text += static_cast<char16_t>(c);
}

void appendTwoDigits(std::u16string& text, int32_t value)
{
    // Only values under 10 are padded: 9 gives "09", while 10 and above are written as they are.
    if (value < 10)
        text += u'0';
    tolv::appendDecimal(text, value);
}

void appendYear(std::u16string& text, int32_t year)
{
    std::string digits = tolv::decimalText(year);
    // Years 0 to 999 are padded to four digits, so 7 gives "0007"; others are written in full with
    // any sign.
    if (year >= 0 && year <= 999)
        digits.insert(0, 4 - digits.size(), '0');
    appendAscii(text, digits);
}

void appendString(std::u16string& text, Object* element)
{
    if (element)
        text += static_cast<String*>(element)->toU16String();
}

}

java_util_Calendar* java_util_Calendar::getInstance()
{
    // Every caller gets the same calendar; a failed allocation leaves it null, so the next call
    // tries again.
    if (!calendarInstance)
        calendarInstance = create();
    return calendarInstance;
}

java_util_Calendar* java_util_Calendar::getInstance(java_util_TimeZone* newZone)
{
    java_util_Calendar* calendar = getInstance();
    if (!calendar)
        return nullptr;
    // The zone changes on the shared calendar, so every holder sees it; pending fields become time
    // under the new zone before the fields are recomputed from that time.
    calendar->zone = newZone;
    if (!calendar->bringTimeUpToDate())
        return nullptr;
    calendar->computeFields();
    return calendar;
}

java_util_Calendar* java_util_Calendar::create()
{
    auto* calendar = tolv::allocObject<java_util_Calendar>();
    if (!calendar)
        return nullptr;
    calendar->construct();
    return calendar;
}

IntArray* java_util_Calendar::newDayTable(bool leap)
{
    const int32_t* days = leap ? kLeapDaysBeforeMonth : kDaysBeforeMonth;
    // Copies the constant table into a managed IntArray; null when the array cannot be made, and a
    // later construct tries again.
    IntArray* table = IntArray::create(12);
    if (!table)
        return nullptr;
    for (int32_t month = 0; month < 12; ++month)
        table->set(month, days[month]);
    return table;
}

void java_util_Calendar::construct()
{
    if (!NUM_DAYS)
        NUM_DAYS = newDayTable(false);
    if (!LEAP_NUM_DAYS)
        LEAP_NUM_DAYS = newDayTable(true);
    // -1 marks no HOUR and no AM_PM waiting to be combined.
    pendingHour = -1;
    pendingAmPm = -1;
    zone = java_util_TimeZone::getDefault();
    // The calendar starts at the current wall-clock time, with fields computed from it.
    time = tolv::wallClockMillis();
    isTimeSet = 1;
    dayOfWeek = 0;
    computeFields();
}

int32_t java_util_Calendar::fieldBits(int32_t field, int32_t value)
{
    // Gives a value as it would read back after storeField: the year keeps its low 23 bits and the
    // hour its low 10, both sign-extended, and the others are masked; a year of 5,000,000 reads
    // back as 5,000,000 - 8,388,608 = -3,388,608.
    switch (field) {
    case YEAR:
        return tolv::jshl(value, 9) >> 9;
    case MONTH:
        return value & 15;
    case DATE:
        return value & 31;
    case HOUR_OF_DAY:
        return tolv::jshl(value, 22) >> 22;
    case MINUTE:
    case SECOND:
        return value & 63;
    case MILLISECOND:
        return value & 1023;
    default:
        return 0;
    }
}

int32_t java_util_Calendar::storedField(int32_t field)
{
    // dateWord holds the date in bits 0-4, the month in 5-8 and the year from bit 9 up; timeWord
    // holds the millisecond in 0-9, second in 10-15, minute in 16-21 and hour from bit 22 up. The
    // right shifts of year and hour carry their sign.
    switch (field) {
    case YEAR:
        return dateWord >> 9;
    case MONTH:
        return (dateWord >> 5) & 15;
    case DATE:
        return dateWord & 31;
    case HOUR_OF_DAY:
        return timeWord >> 22;
    case MINUTE:
        return (timeWord >> 16) & 63;
    case SECOND:
        return (timeWord >> 10) & 63;
    case MILLISECOND:
        return timeWord & 1023;
    default:
        return 0;
    }
}

void java_util_Calendar::storeField(int32_t field, int32_t value)
{
    switch (field) {
    case YEAR:
        // Writing one field keeps the other bits of its word; month, date, minute, second and
        // millisecond are masked to their widths, so a month of 16 is stored as 0.
        dateWord = (dateWord & 0x1FF) | tolv::jshl(value, 9);
        break;
    case MONTH:
        dateWord = (dateWord & ~(15 << 5)) | ((value & 15) << 5);
        break;
    case DATE:
        dateWord = (dateWord & ~31) | (value & 31);
        break;
    case HOUR_OF_DAY:
        timeWord = (timeWord & 0x3FFFFF) | tolv::jshl(value, 22);
        break;
    case MINUTE:
        timeWord = (timeWord & ~(63 << 16)) | ((value & 63) << 16);
        break;
    case SECOND:
        timeWord = (timeWord & ~(63 << 10)) | ((value & 63) << 10);
        break;
    case MILLISECOND:
        timeWord = (timeWord & ~1023) | (value & 1023);
        break;
    default:
        break;
    }
}

IntArray* java_util_Calendar::dayTable(bool leap)
{
    return leap ? LEAP_NUM_DAYS : NUM_DAYS;
}

int32_t java_util_Calendar::get(int32_t field)
{
    switch (field) {
    case YEAR:
    case MONTH:
    case DATE:
    case HOUR_OF_DAY:
    case MINUTE:
    case SECOND:
    case MILLISECOND:
        return storedField(field);
    case DAY_OF_WEEK:
        // 0 means the fields changed since they were last computed: time is brought up to date and
        // the fields are recomputed, which sets dayOfWeek to 1..7; a failure gives 0.
        if (dayOfWeek == 0) {
            if (!bringTimeUpToDate())
                return 0;
            computeFields();
        }
        return dayOfWeek;
    case AM_PM:
        // From the stored hour of day: 0..11 gives 0, 12 and above gives 1.
        return storedField(HOUR_OF_DAY) >= 12 ? 1 : 0;
    case HOUR: {
        // 13 gives 1, while 0 and 12 both give 12.
        int32_t hour = tolv::jrem(storedField(HOUR_OF_DAY), 12);
        return hour == 0 ? 12 : hour;
    }
    default:
        // Any other field raises ArrayIndexOutOfBoundsException and gives 0.
        tolv::raiseNew(tolv::exc::ArrayIndexOutOfBoundsException);
        return 0;
    }
}

void java_util_Calendar::set(int32_t field, int32_t value)
{
    // Any set marks the time stale and the day of week unknown, even for a field it then refuses.
    isTimeSet = 0;
    dayOfWeek = 0;
    switch (field) {
    case YEAR:
    case MONTH:
    case DATE:
    case MINUTE:
    case SECOND:
    case MILLISECOND:
        storeField(field, value);
        break;
    case HOUR_OF_DAY:
        // Reduced by the Java remainder, so 25 becomes 1.
        setHourOfDay(tolv::jrem(value, 24));
        break;
    case HOUR:
        setHour(value);
        break;
    case AM_PM:
        setAmPm(value);
        break;
    default:
        tolv::raiseNew(tolv::exc::ArrayIndexOutOfBoundsException);
        break;
    }
}

void java_util_Calendar::setHourOfDay(int32_t hour)
{
    storeField(HOUR_OF_DAY, hour);
    // A full hour of day ends any HOUR or AM_PM still waiting to be combined.
    pendingHour = -1;
    pendingAmPm = -1;
}

// An HOUR without a known half of the day is kept until an AM_PM arrives; until then the hour
// reads as given.
void java_util_Calendar::setHour(int32_t value)
{
    // Values of 12 and above are held to 12. Once an AM_PM is known, 3 PM becomes 15, 12 PM stays
    // 12 and 12 AM becomes 0.
    int32_t hour = value < 12 ? value : 12;
    if (pendingAmPm == -1) {
        storeField(HOUR_OF_DAY, hour);
        pendingHour = hour;
        return;
    }
    if (pendingAmPm == 1)
        setHourOfDay(hour == 12 ? 12 : hour + 12);
    else
        setHourOfDay(hour == 12 ? 0 : hour);
}

void java_util_Calendar::setAmPm(int32_t value)
{
    // With no HOUR waiting, the half of day is only remembered and the stored hour stays;
    // otherwise set(HOUR, 3) then set(AM_PM, 1) stores 15. Any value other than 1 counts as AM.
    if (pendingHour == -1) {
        pendingAmPm = value;
        return;
    }
    int32_t hour = pendingHour;
    if (value == 1)
        hour = hour == 12 ? 12 : hour + 12;
    else if (hour == 12)
        hour = 0;
    setHourOfDay(hour);
}

bool java_util_Calendar::bringTimeUpToDate()
{
    // Only pending fields are converted; when computeTime fails (no zone, or the zone raised)
    // isTimeSet stays 0 and false is reported.
    if (!isTimeSet && !computeTime())
        return false;
    isTimeSet = 1;
    return true;
}

int64_t java_util_Calendar::getTimeInMillis()
{
    // A failed conversion is ignored and the last computed time is returned.
    bringTimeUpToDate();
    return time;
}

void java_util_Calendar::setTimeInMillis(int64_t millis)
{
    isTimeSet = 1;
    dayOfWeek = 0;
    time = millis;
    computeFields();
}

java_util_Date* java_util_Calendar::getTime()
{
    if (!bringTimeUpToDate())
        return nullptr;
    // One Date per calendar is made and then reused: later calls set its time and return the same
    // object.
    if (!cachedDate) {
        cachedDate = java_util_Date::create(time);
        return cachedDate;
    }
    cachedDate->setTime(time);
    return cachedDate;
}

void java_util_Calendar::setTime(java_util_Date* date)
{
    // A null date raises through nullCheck and changes nothing.
    if (!tolv::nullCheck(date))
        return;
    time = date->getTime();
    dayOfWeek = 0;
    isTimeSet = 1;
    computeFields();
}

void java_util_Calendar::setTimeZone(java_util_TimeZone* value)
{
    zone = value;
    // Pending fields become time under the new zone; the fields themselves are not recomputed
    // here.
    bringTimeUpToDate();
}

bool java_util_Calendar::equals(Object* other)
{
    if (other == this)
        return true;
    if (!tolv::instanceOf(other, kClassId))
        return false;
    auto* that = static_cast<java_util_Calendar*>(other);
    // Both times are brought up to date first; a failed conversion makes the comparison false, as
    // in before and after.
    if (!bringTimeUpToDate() || !that->bringTimeUpToDate())
        return false;
    return time == that->time;
}

bool java_util_Calendar::before(Object* other)
{
    if (!tolv::instanceOf(other, kClassId))
        return false;
    auto* that = static_cast<java_util_Calendar*>(other);
    if (!bringTimeUpToDate() || !that->bringTimeUpToDate())
        return false;
    return time < that->time;
}

bool java_util_Calendar::after(Object* other)
{
    if (!tolv::instanceOf(other, kClassId))
        return false;
    auto* that = static_cast<java_util_Calendar*>(other);
    if (!bringTimeUpToDate() || !that->bringTimeUpToDate())
        return false;
    return time > that->time;
}

void java_util_Calendar::complete()
{
    // Fields are recomputed only when a set or a new time left them stale.
    if (dayOfWeek != 0)
        return;
    if (bringTimeUpToDate())
        computeFields();
}

int64_t java_util_Calendar::floorDivide(int64_t a, int64_t b, int64_t* remainder)
{
    // A negative remainder moves the quotient down one and the remainder up by b, so for b > 0 it
    // lies in 0..b-1: a quotient of -3 for -7 / 2 leaves -1 and becomes -4 with remainder 1.
    int64_t quotient = tolv::jldiv(a, b);
    int64_t rest = a - quotient * b;
    if (rest < 0) {
        --quotient;
        rest += b;
    }
    if (remainder)
        *remainder = rest;
    return quotient;
}

int64_t java_util_Calendar::julianDayToMillis(int64_t julianDay)
{
    return (julianDay - kEpochJulianDay) * kMillisPerDay;
}

int32_t java_util_Calendar::julianDayToDayOfWeek(int64_t julianDay)
{
    // C++ % keeps the dividend's sign: -1..-6 get 8 added and 0..6 get 1, both matching floor
    // modulo plus one, so -1 becomes 7 as 6 + 1 would.
    auto dow = static_cast<int32_t>((julianDay + 1) % 7);
    return dow < 0 ? dow + 8 : dow + 1;
}

int64_t java_util_Calendar::millisToJulianDay(int64_t millis)
{
    // Floor division keeps a time before midnight on its own day: -1 ms falls on the Julian day
    // before the epoch's.
    return kEpochJulianDay + floorDivide(millis, kMillisPerDay);
}

int64_t java_util_Calendar::calculateJulianDay(bool isGregorian, int32_t fieldYear)
{
    int64_t year = fieldYear;
    int64_t month = storedField(MONTH);
    // A month of 12 to 15, which the field's four bits allow, is carried into the year: 14 becomes
    // month 2 of the next year, and the leap test uses that year.
    if (month > 11) {
        year += floorDivide(month, 12, &month);
    }
    bool isLeap = year % 4 == 0;
    int64_t y = year - 1;
    // 365 days per year plus a Julian leap day every fourth year; the Gregorian branch removes
    // century days and restores every 400th. For 1 January 1970: y = 1969 gives 718,685 + 492 +
    // 1,721,423, then 4 - 19 + 2, then date 1: 2,440,588.
    int64_t julianDay = 365 * y + floorDivide(y, 4) + kJulianDayBase;
    if (isGregorian) {
        isLeap = isLeap && (year % 100 != 0 || year % 400 == 0);
        julianDay += floorDivide(y, 400) - floorDivide(y, 100) + 2;
    }
    IntArray* table = dayTable(isLeap);
    if (!tolv::nullCheck(table))
        return julianDay;
    return julianDay + table->get(static_cast<int32_t>(month)) + storedField(DATE);
}

void java_util_Calendar::timeToFields(int64_t localMillis)
{
    int64_t year;
    int64_t dayOfYear;
    int64_t dow;
    bool isLeap;
    // Times from the cutover on use the Gregorian cycles, earlier times the Julian four-year rule.
    if (localMillis >= kGregorianCutover) {
        int64_t day = floorDivide(localMillis, kMillisPerDay) + kGregorianEpochOffset;
        int64_t rest;
        // Splits the day count into 400-year (146,097 days), 100-year (36,524), 4-year (1,461) and
        // single-year cycles; what is left is the day within the year, from 0.
        int64_t cycles400 = floorDivide(day, 146'097, &rest);
        int64_t cycles100 = floorDivide(rest, 36'524, &rest);
        int64_t cycles4 = floorDivide(rest, 1'461, &rest);
        int64_t years = floorDivide(rest, 365, &rest);
        // Day 0 gives year 0, counted below as year 1; day 1,460 gives four whole years with
        // nothing left, so it stays year 4 as its day 365, 31 December.
        year = 400 * cycles400 + 100 * cycles100 + 4 * cycles4 + years;
        dayOfYear = rest;
        // The last day of a four-year or four-hundred-year cycle is day 365 of its year.
        if (cycles100 == 4 || years == 4)
            dayOfYear = 365;
        else
            ++year;
        isLeap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        // (day + 1) % 7 here and (day - 1) % 7 below become 1..7 further down, as in
        // julianDayToDayOfWeek.
        dow = (day + 1) % 7;
    } else {
        int64_t day = floorDivide(localMillis, kMillisPerDay) + kJulianEpochOffset;
        // Whole Julian years from the day count: days 0 and 364 give year 1, day 365 year 2, and
        // day 1,460 year 4 with dayOfYear 365.
        year = floorDivide(4 * day + 1'464, 1'461);
        dayOfYear = day - (365 * (year - 1) + floorDivide(year - 1, 4));
        isLeap = year % 4 == 0;
        dow = (day - 1) % 7;
    }
    int64_t correction = 0;
    // From 1 March on, 2 (1 in a leap year) is added so February counts 30 days and (12 * d + 6) /
    // 367 gives the month: day 59 of a common year becomes 61 and 738 / 367 = 2, March; day 58
    // gives 702 / 367 = 1, February.
    if (dayOfYear >= (isLeap ? 60 : 59))
        correction = isLeap ? 1 : 2;
    auto month = static_cast<int32_t>((12 * (dayOfYear + correction) + 6) / 367);
    IntArray* table = dayTable(isLeap);
    int32_t before = table ? table->get(month) : 0;
    // The day of the year less the days before its month, plus one: day 59 less 59 gives 1 March.
    auto dayOfMonth = static_cast<int32_t>(dayOfYear - before + 1);
    dayOfWeek = static_cast<int32_t>(dow < 0 ? dow + 8 : dow + 1);
    storeField(YEAR, static_cast<int32_t>(year));
    storeField(MONTH, month & 15);
    storeField(DATE, dayOfMonth & 31);
}

bool java_util_Calendar::computeTime()
{
    java_util_TimeZone* tz = zone;
    if (!tolv::nullCheck(tz))
        return false;
    int32_t year = storedField(YEAR);
    // A year from 1582 on is tried as Gregorian first.
    bool isGregorian = year >= 1582;
    int64_t julianDay = calculateJulianDay(isGregorian, year);
    int64_t millis = julianDayToMillis(julianDay);
    // Days of the cutover year before the cutover are Julian.
    if (isGregorian != (millis >= kGregorianCutover) && julianDay != kEarliestJulianDay) {
        julianDay = calculateJulianDay(!isGregorian, year);
        millis = julianDayToMillis(julianDay);
    }
    // 13:05:07.250 gives ((13 * 60 + 5) * 60 + 7) * 1000 + 250 = 47,107,250 ms; the hour is masked
    // to 0..31.
    int64_t millisInDay = (static_cast<int64_t>(storedField(HOUR_OF_DAY) & 31) * 60 + storedField(MINUTE)) * 60;
    millisInDay = (millisInDay + storedField(SECOND)) * 1000 + storedField(MILLISECOND);
    int64_t local = millis + millisInDay;

    // The zone gives its whole offset at this local date and time of day; the part beyond the raw
    // offset is daylight time, and both are taken off the local time to reach UTC.
    int32_t raw = tz->getRawOffset();
    dstOffset = 0;
    int64_t millisOfDay;
    floorDivide(local, kMillisPerDay, &millisOfDay);
    int32_t dow = julianDayToDayOfWeek(julianDay);
    int32_t offset = tz->getOffset(1, year, storedField(MONTH), storedField(DATE), dow, static_cast<int32_t>(millisOfDay));
    // A zone that raised leaves time unchanged and dstOffset at 0.
    if (tolv::exceptionPending())
        return false;
    int32_t dst = offset - raw;
    time = local - dst - raw;
    dstOffset = dst;
    return true;
}

void java_util_Calendar::computeFields()
{
    java_util_TimeZone* tz = zone;
    if (!tolv::nullCheck(tz))
        return;
    int32_t raw = tz->getRawOffset();
    // Fields are first computed in standard time, since the daylight offset is asked for with
    // those fields.
    int64_t local = pinnedSum(time, raw);
    timeToFields(local);
    int64_t millisOfDay;
    floorDivide(local, kMillisPerDay, &millisOfDay);
    int32_t offset = tz->getOffset(1, storedField(YEAR), storedField(MONTH), storedField(DATE), dayOfWeek,
                                   static_cast<int32_t>(millisOfDay));
    if (tolv::exceptionPending())
        return;
    int32_t dst = offset - raw;
    dstOffset = dst;
    millisOfDay += dst;
    // Daylight time can carry the local time into the next day.
    if (millisOfDay >= kMillisPerDay) {
        // Standard time 23:30 with an hour of daylight time gives 24:30, so the date comes from
        // local + dst and the time of day becomes 00:30.
        timeToFields(pinnedSum(local, dst));
        millisOfDay -= kMillisPerDay;
    }
    storeField(HOUR_OF_DAY, static_cast<int32_t>(millisOfDay / 3'600'000) & 31);
    storeField(MINUTE, static_cast<int32_t>((millisOfDay / 60'000) % 60));
    storeField(SECOND, static_cast<int32_t>((millisOfDay / 1000) % 60));
    storeField(MILLISECOND, static_cast<int32_t>(millisOfDay % 1000));
}

bool java_util_Calendar::ensureNames()
{
    // Each array is built once from consecutive string constants; on a failed allocation its
    // static stays null and a later call tries again, keeping any array already made.
    if (!monthNames) {
        ObjectArray* names = ObjectArray::create(String::kClassId, 12);
        if (!names)
            return false;
        for (int32_t i = 0; i < 12; ++i)
            names->set(i, StaticClass::stringConstant(tolv::sc::kFirstMonthName + i));
        monthNames = names;
    }
    if (!dayNames) {
        ObjectArray* names = ObjectArray::create(String::kClassId, 7);
        if (!names)
            return false;
        for (int32_t i = 0; i < 7; ++i)
            names->set(i, StaticClass::stringConstant(tolv::sc::kFirstDayName + i));
        dayNames = names;
    }
    return true;
}

String* java_util_Calendar::toString(java_util_Calendar* calendar)
{
    // A null calendar gives a fixed text constant rather than an exception.
    if (!calendar)
        return StaticClass::stringConstant(tolv::sc::kNoCalendarText);
    if (!ensureNames())
        return nullptr;
    // Reading DAY_OF_WEEK first brings time and fields up to date when a set is pending, so the
    // fields read after it agree.
    int32_t dow = calendar->get(DAY_OF_WEEK);
    if (tolv::exceptionPending())
        return nullptr;
    std::u16string text;
    // Days are numbered 1..7 and the array from 0.
    appendString(text, dayNames->get(dow - 1));
    text += u' ';
    appendString(text, monthNames->get(calendar->get(MONTH)));
    if (tolv::exceptionPending())
        return nullptr;
    text += u' ';
    appendTwoDigits(text, calendar->get(DATE));
    text += u' ';
    appendTwoDigits(text, calendar->get(HOUR_OF_DAY));
    text += u':';
    appendTwoDigits(text, calendar->get(MINUTE));
    text += u':';
    appendTwoDigits(text, calendar->get(SECOND));
    text += u' ';
    java_util_TimeZone* tz = calendar->zone;
    // The zone ID and a space are written only for a non-empty ID; otherwise the year follows the
    // space after the seconds.
    String* id = tz ? tz->getID() : nullptr;
    if (!id)
        id = StaticClass::stringConstant(tolv::sc::kEmptyText);
    if (id && id->length() > 0) {
        text += id->toU16String();
        text += u' ';
    }
    appendYear(text, calendar->get(YEAR));
    return tolv::newString(std::u16string_view(text));
}

String* java_util_Calendar::toISO8601String(java_util_Calendar* calendar)
{
    if (!calendar)
        return StaticClass::stringConstant(tolv::sc::kNoDateText);
    std::u16string text;
    appendYear(text, calendar->get(YEAR));
    // MONTH counts from 0, so 1 is added; each part follows a space and is padded to two digits.
    const int32_t parts[] = { calendar->get(MONTH) + 1, calendar->get(DATE), calendar->get(HOUR_OF_DAY),
                              calendar->get(MINUTE), calendar->get(SECOND) };
    for (int32_t part : parts) {
        text += u' ';
        appendTwoDigits(text, part);
    }
    text += u' ';
    java_util_TimeZone* tz = calendar->zone;
    // Only the raw offset is written, as a sign with hours and minutes: -18,000,000 ms is -300
    // minutes, written "-0500"; a null zone writes "+0000".
    int32_t raw = tz ? tz->getRawOffset() : 0;
    text += raw < 0 ? u'-' : u'+';
    int32_t minutes = raw / 1000 / 60;
    if (minutes < 0)
        minutes = -minutes;
    appendTwoDigits(text, minutes / 60);
    appendTwoDigits(text, minutes % 60);
    return tolv::newString(std::u16string_view(text));
}

/*
 * Checks the shared java_util_Calendar against three references: the C library's timegm and
 * gmtime_r for Gregorian instants, hand-worked Julian cases before the cutover, and fixed texts
 * for formatting. Cal::getInstance hands out one calendar, and passing a zone rebinds that same
 * object, so a zone chosen earlier in a test stays in force for later calls in it. The Calendars
 * fixture sets fields, compares all of them with the oracle, and reads and clears pending
 * exceptions. Round trips reset the time to 0 before setting fields, so every field comes from the
 * test and none is left over. The file also checks HOUR/AM_PM interplay, rejected fields and
 * dates, and that java_util_CalendarImpl agrees with the shared calendar.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/util/Calendar.h"
#include "classlib/util/CalendarImpl.h"
#include "classlib/util/TimeZoneImpl.h"
#include "runtime/Exceptions.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

using Cal = java_util_Calendar;

// One hour in milliseconds, used for raw offsets and the daylight saving amount.
constexpr int32_t kHour = 3'600'000;

// What the C library makes of a UTC instant: the oracle for every Gregorian field.
struct Fields {
    int32_t year;
    int32_t month;
    int32_t date;
    int32_t dayOfWeek;
    int32_t hourOfDay;
    int32_t minute;
    int32_t second;
    int32_t millisecond;
};

// Month is zero-based as in Cal::MONTH, and day is one-based; for example utcMillis(1970, 0, 1, 0,
// 0, 0, 0) is 0. The milliseconds are added after the seconds are scaled, and the zero-initialised
// tm leaves tm_isdst at 0, which timegm does not use.
int64_t utcMillis(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t ms)
{
    std::tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return static_cast<int64_t>(timegm(&fields)) * 1000 + ms;
}

Fields fieldsOf(int64_t millis)
{
    // Floor modulo keeps ms in 0..999 for negative instants: -1 gives ms 999 and seconds -1, which
    // is 23:59:59.999 on 31 December 1969.
    int64_t ms = ((millis % 1000) + 1000) % 1000;
    auto seconds = static_cast<time_t>((millis - ms) / 1000);
    std::tm out {};
    gmtime_r(&seconds, &out);
    // tm_wday counts Sunday as 0, and Calendar counts it as 1, hence the +1.
    return { out.tm_year + 1900, out.tm_mon, out.tm_mday, out.tm_wday + 1, out.tm_hour, out.tm_min, out.tm_sec,
             static_cast<int32_t>(ms) };
}

class Calendars : public RuntimeTest {
protected:
    // Puts a new string into the static constant pool at index; Texts uses this to supply month
    // names, day names and the GMT zone ID.
    static void setConstant(int32_t index, const char* text)
    {
        String* value = tolv::newString(text);
        StaticClass::pool()->set(index, value);
    }

    // Every field of a calendar against the oracle's.
    static void expectFields(Cal* calendar, const Fields& f)
    {
        EXPECT_EQ(calendar->get(Cal::YEAR), f.year);
        EXPECT_EQ(calendar->get(Cal::MONTH), f.month);
        EXPECT_EQ(calendar->get(Cal::DATE), f.date);
        EXPECT_EQ(calendar->get(Cal::DAY_OF_WEEK), f.dayOfWeek);
        EXPECT_EQ(calendar->get(Cal::HOUR_OF_DAY), f.hourOfDay);
        // HOUR reads 12 for hours 0 and 12, so 0 maps to 12 and 13 maps to 1.
        EXPECT_EQ(calendar->get(Cal::HOUR), f.hourOfDay % 12 == 0 ? 12 : f.hourOfDay % 12);
        EXPECT_EQ(calendar->get(Cal::AM_PM), f.hourOfDay >= 12 ? 1 : 0);
        EXPECT_EQ(calendar->get(Cal::MINUTE), f.minute);
        EXPECT_EQ(calendar->get(Cal::SECOND), f.second);
        EXPECT_EQ(calendar->get(Cal::MILLISECOND), f.millisecond);
    }

    // Sets the date and time fields one by one, the hour through HOUR and AM_PM when asked.
    static void setFields(Cal* calendar, const Fields& f, bool twelveHour = false)
    {
        calendar->set(Cal::YEAR, f.year);
        calendar->set(Cal::MONTH, f.month);
        calendar->set(Cal::DATE, f.date);
        // The pair carries the same hour as HOUR_OF_DAY: 15 becomes AM_PM 1 with HOUR 3, and 0
        // becomes AM_PM 0 with HOUR 12.
        if (twelveHour) {
            calendar->set(Cal::AM_PM, f.hourOfDay >= 12 ? 1 : 0);
            calendar->set(Cal::HOUR, f.hourOfDay % 12 == 0 ? 12 : f.hourOfDay % 12);
        } else {
            calendar->set(Cal::HOUR_OF_DAY, f.hourOfDay);
        }
        calendar->set(Cal::MINUTE, f.minute);
        calendar->set(Cal::SECOND, f.second);
        calendar->set(Cal::MILLISECOND, f.millisecond);
    }

    static int32_t pendingClass()
    {
        // Clears the exception after reading it, so each check sees only what the previous call
        // raised; returns 0 when nothing is pending.
        java_lang_Throwable* pending = tolv::exceptionPending();
        tolv::clearPendingException();
        return pending ? pending->classId : 0;
    }

    // Last Sunday of March to last Sunday of October, one hour east of GMT.
    static java_util_TimeZoneImpl* northZone()
    {
        // Raw offset one hour, named North. Months are zero-based, 2 for March and 9 for October,
        // each with a 2 a.m. change, and the last argument is the hour added in summer, which
        // gives the 2 * kHour offset in July below.
        return java_util_TimeZoneImpl::create(kHour, tolv::newString("North"), 2, -1, 1, 2 * kHour, 9, -1, 1,
                                              2 * kHour, kHour);
    }
};

}

TEST_F(Calendars, OneSharedCalendarStartingAtTheWallClockSecond)
{
    // The clock is moved 1234 ms, and the calendar's first time is the wall clock cut down to a
    // whole second.
    m_clock.advance(1234);
    int64_t wallSecond = m_clock.wallMs() / 1000 * 1000;
    Cal* calendar = Cal::getInstance();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(Cal::getInstance(), calendar);
    EXPECT_EQ(calendar->getTimeInMillis(), wallSecond);
    EXPECT_EQ(calendar->getTimeZone(), java_util_TimeZone::getDefault());

    // Passing a zone returns the same shared calendar with its zone replaced.
    java_util_TimeZoneImpl* zone = northZone();
    EXPECT_EQ(Cal::getInstance(zone), calendar);
    EXPECT_EQ(calendar->getTimeZone(), zone);
    EXPECT_EQ(calendar->getTimeInMillis(), wallSecond) << "a zone changes the fields, not the instant";
}

TEST_F(Calendars, FieldsAcrossMonthAndYearBoundariesInTwoZones)
{
    struct Instant {
        int64_t utc;
        int32_t northOffset;
    } instants[] = {
        { utcMillis(2000, 11, 31, 23, 59, 59, 999), kHour },
        { utcMillis(2001, 0, 1, 0, 0, 0, 0), kHour },
        { utcMillis(1999, 11, 31, 23, 0, 0, 0), kHour },
        { utcMillis(2000, 1, 29, 23, 59, 59, 0), kHour },
        { utcMillis(2001, 1, 28, 23, 30, 0, 250), kHour },
        { utcMillis(2001, 6, 31, 22, 30, 0, 0), 2 * kHour }, // daylight time carries into August
        { utcMillis(2001, 11, 31, 12, 0, 0, 0), kHour },
    };
    java_util_TimeZone* zones[] = { java_util_TimeZone::getDefault(), northZone() };
    for (java_util_TimeZone* zone : zones) {
        Cal* calendar = Cal::getInstance(zone);
        ASSERT_NE(calendar, nullptr);
        bool twelveHour = false;
        for (const Instant& instant : instants) {
            // The default zone is told apart by its zero raw offset, and its expected fields are
            // plain UTC. In North, each instant uses its own offset, so the oracle yields local
            // wall time.
            int32_t offset = zone->getRawOffset() == 0 ? 0 : instant.northOffset;
            Fields expected = fieldsOf(instant.utc + offset);
            SCOPED_TRACE(std::to_string(instant.utc) + " at offset " + std::to_string(offset));

            calendar->setTimeInMillis(instant.utc);
            expectFields(calendar, expected);

            // Clearing to 0 first makes the round trip depend only on the fields setFields writes.
            calendar->setTimeInMillis(0);
            setFields(calendar, expected, twelveHour);
            EXPECT_EQ(calendar->getTimeInMillis(), instant.utc);
            EXPECT_EQ(calendar->get(Cal::DAY_OF_WEEK), expected.dayOfWeek);
            // Alternating makes half the instants set the hour through HOUR and AM_PM and half
            // through HOUR_OF_DAY, in each zone.
            twelveHour = !twelveHour;
        }
    }
}

TEST_F(Calendars, GregorianInstantsMatchTheCLibrary)
{
    Cal* calendar = Cal::getInstance();
    // The fixed seed repeats the same 2000 instants on every run, and all of them fall from 1583
    // on, past the cutover year.
    std::mt19937_64 random(20240613);
    std::uniform_int_distribution<int64_t> range(utcMillis(1583, 0, 1, 0, 0, 0, 0),
                                                 utcMillis(9999, 11, 31, 23, 59, 59, 999));
    for (int i = 0; i < 2000; ++i) {
        int64_t utc = range(random);
        Fields expected = fieldsOf(utc);
        calendar->setTimeInMillis(utc);
        Fields seen { calendar->get(Cal::YEAR), calendar->get(Cal::MONTH), calendar->get(Cal::DATE),
                      calendar->get(Cal::DAY_OF_WEEK), calendar->get(Cal::HOUR_OF_DAY), calendar->get(Cal::MINUTE),
                      calendar->get(Cal::SECOND), calendar->get(Cal::MILLISECOND) };
        // memcmp over the whole struct is valid because Fields is eight int32_t members with no
        // padding; ASSERT stops at the first mismatch.
        ASSERT_EQ(std::memcmp(&seen, &expected, sizeof(Fields)), 0) << "at " << utc;
        setFields(calendar, expected);
        ASSERT_EQ(calendar->getTimeInMillis(), utc);
    }
}

TEST_F(Calendars, JulianBeforeTheCutover)
{
    // Day numbers from the Julian calendar's own formula; days of week 1 = Sunday.
    struct Case {
        int64_t millis;
        Fields fields;
    } cases[] = {
        { 0, { 1970, 0, 1, 5, 0, 0, 0, 0 } },
        { Cal::kGregorianCutover, { 1582, 9, 15, 6, 0, 0, 0, 0 } },
        { Cal::kGregorianCutover - 1, { 1582, 9, 4, 5, 23, 59, 59, 999 } },
        { -14'825'894'400'000, { 1500, 1, 29, 7, 0, 0, 0, 0 } }, // a leap day only Julian years have
        { -14'825'808'000'000, { 1500, 2, 1, 1, 0, 0, 0, 0 } },
        { -62'135'769'600'000, { 1, 0, 1, 7, 0, 0, 0, 0 } },
        { -65'291'616'000'000 + 12 * kHour, { -100, 11, 31, 7, 12, 0, 0, 0 } },
    };
    Cal* calendar = Cal::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.millis);
        calendar->setTimeInMillis(c.millis);
        expectFields(calendar, c.fields);
        calendar->setTimeInMillis(0);
        setFields(calendar, c.fields);
        EXPECT_EQ(calendar->getTimeInMillis(), c.millis);
    }
}

TEST_F(Calendars, HourAndAmPmSettings)
{
    struct Step {
        int32_t field;
        int32_t value;
    };
    struct Case {
        std::vector<Step> steps;
        int32_t hourOfDay;
    } cases[] = {
        { { { Cal::HOUR, 3 }, { Cal::AM_PM, 1 } }, 15 },
        { { { Cal::AM_PM, 1 }, { Cal::HOUR, 12 } }, 12 },
        { { { Cal::AM_PM, 0 }, { Cal::HOUR, 12 } }, 0 },
        { { { Cal::HOUR, 12 }, { Cal::AM_PM, 0 } }, 0 },
        { { { Cal::HOUR, 11 }, { Cal::AM_PM, 1 } }, 23 },
        { { { Cal::AM_PM, 1 }, { Cal::HOUR, 5 } }, 17 },
        { { { Cal::HOUR, 7 } }, 7 },
        { { { Cal::HOUR, 14 } }, 12 },
        { { { Cal::HOUR_OF_DAY, 25 } }, 1 },
        { { { Cal::HOUR, 3 }, { Cal::HOUR_OF_DAY, 4 }, { Cal::AM_PM, 1 } }, 4 },
    };
    Cal* calendar = Cal::getInstance();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Starting each case at midnight leaves AM_PM at 0, so HOUR 7 on its own stays 7.
        calendar->set(Cal::HOUR_OF_DAY, 0);
        for (const Step& step : cases[i].steps)
            calendar->set(step.field, step.value);
        EXPECT_EQ(calendar->get(Cal::HOUR_OF_DAY), cases[i].hourOfDay) << "case " << i;
    }

    struct Reading {
        int32_t hourOfDay;
        int32_t hour;
        int32_t amPm;
    } readings[] = { { 0, 12, 0 }, { 1, 1, 0 }, { 11, 11, 0 }, { 12, 12, 1 }, { 13, 1, 1 }, { 23, 11, 1 } };
    for (const Reading& r : readings) {
        calendar->set(Cal::HOUR_OF_DAY, r.hourOfDay);
        EXPECT_EQ(calendar->get(Cal::HOUR), r.hour) << r.hourOfDay;
        EXPECT_EQ(calendar->get(Cal::AM_PM), r.amPm) << r.hourOfDay;
    }
}

TEST_F(Calendars, UnsupportedFieldsAndDatesTheZoneRejects)
{
    Cal* calendar = Cal::getInstance();
    // Each of these indexes raises ArrayIndexOutOfBoundsException on both get and set. DAY_OF_WEEK
    // can be read, but setting it raises the same exception.
    for (int32_t field : { -1, 0, 3, 4, 6, 8, 15, 16 }) {
        calendar->get(field);
        EXPECT_EQ(pendingClass(), tolv::exc::ArrayIndexOutOfBoundsException) << "get " << field;
        calendar->set(field, 1);
        EXPECT_EQ(pendingClass(), tolv::exc::ArrayIndexOutOfBoundsException) << "set " << field;
    }
    calendar->set(Cal::DAY_OF_WEEK, 1);
    EXPECT_EQ(pendingClass(), tolv::exc::ArrayIndexOutOfBoundsException);

    int64_t before = utcMillis(2001, 1, 10, 8, 0, 0, 0);
    calendar->setTimeInMillis(before);
    // An out-of-range month is stored unchecked. Each later getTimeInMillis keeps returning the
    // old instant and raises IllegalArgumentException again.
    calendar->set(Cal::MONTH, 12);
    EXPECT_EQ(calendar->get(Cal::MONTH), 12) << "stored as given";
    EXPECT_EQ(calendar->getTimeInMillis(), before);
    EXPECT_EQ(pendingClass(), tolv::exc::IllegalArgumentException);
    EXPECT_EQ(calendar->getTimeInMillis(), before) << "the time stays stale";
    EXPECT_EQ(pendingClass(), tolv::exc::IllegalArgumentException);

    calendar->set(Cal::MONTH, 1);
    // Day 0 is rejected in the same way as month 12.
    calendar->set(Cal::DATE, 0);
    calendar->getTimeInMillis();
    EXPECT_EQ(pendingClass(), tolv::exc::IllegalArgumentException);

    // February has 29 days in the zone's table, so the 29th of 2001 is taken: it is 1 March.
    calendar->set(Cal::DATE, 29);
    EXPECT_EQ(calendar->getTimeInMillis(), utcMillis(2001, 2, 1, 8, 0, 0, 0));
    EXPECT_EQ(pendingClass(), 0);
    // complete() recomputes the fields from the time, and only then do MONTH and DATE read 1
    // March.
    calendar->complete();
    EXPECT_EQ(calendar->get(Cal::MONTH), 2);
    EXPECT_EQ(calendar->get(Cal::DATE), 1);
}

TEST_F(Calendars, Texts)
{
    const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const char* days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    for (int32_t i = 0; i < 12; ++i)
        setConstant(tolv::sc::kFirstMonthName + i, months[i]);
    for (int32_t i = 0; i < 7; ++i)
        setConstant(tolv::sc::kFirstDayName + i, days[i]);
    setConstant(tolv::sc::kFirstZoneId, "GMT");

    // With a null calendar, both formatters return fixed texts.
    EXPECT_EQ(Cal::toString(nullptr)->toUtf8(), "c349");
    EXPECT_EQ(Cal::toISO8601String(nullptr)->toUtf8(), "c369");
    Cal* calendar = Cal::getInstance();
    calendar->setTimeInMillis(0);
    // The default zone has no ID, so the text has no zone part and no space for one.
    EXPECT_EQ(Cal::toString(calendar)->toUtf8(), "Thu Jan 01 00:00:00 1970") << "no zone ID, no space for it";

    // Zone table entry 0 is taken as GMT. Only YEAR changes, and it prints padded to four digits.
    auto* gmt = static_cast<java_util_TimeZone*>(java_util_TimeZoneImpl::zones->get(0));
    Cal::getInstance(gmt);
    calendar->set(Cal::YEAR, 5);
    EXPECT_EQ(Cal::toString(calendar)->toUtf8(), "Thu Jan 01 00:00:00 GMT 0005");

    Cal::getInstance(northZone());
    calendar->setTimeInMillis(utcMillis(2001, 6, 4, 7, 5, 3, 0));
    // In July North is two hours ahead, so 07:05:03 UTC prints as 09:05:03.
    EXPECT_EQ(Cal::toString(calendar)->toUtf8(), "Wed Jul 04 09:05:03 North 2001");

    struct Iso {
        int32_t rawOffset;
        const char* text;
    } isos[] = {
        { 5 * kHour + kHour / 2, "1970 01 01 05 30 00 +0530" },
        { -(3 * kHour + kHour / 2), "1969 12 31 20 30 00 -0330" },
    };
    for (const Iso& iso : isos) {
        Cal::getInstance(java_util_TimeZoneImpl::create(iso.rawOffset, nullptr));
        calendar->setTimeInMillis(0);
        EXPECT_EQ(Cal::toISO8601String(calendar)->toUtf8(), iso.text);
    }
}

TEST_F(Calendars, CalendarImplKeepsTheSameFieldsInAnArray)
{
    // create gives a calendar separate from the shared one. Its fields and isSet arrays must hold
    // what the shared calendar reports for the same instant.
    java_util_CalendarImpl* impl = java_util_CalendarImpl::create();
    ASSERT_NE(impl, nullptr);
    EXPECT_NE(impl, Cal::getInstance()) << "a calendar of its own";
    Cal* shared = Cal::getInstance();
    const int32_t fields[] = { Cal::YEAR, Cal::MONTH, Cal::DATE, Cal::HOUR_OF_DAY, Cal::MINUTE, Cal::SECOND,
                               Cal::MILLISECOND };
    // The instants cover the epoch, the last Julian millisecond, a Julian leap day, a summer time
    // and the last millisecond of year 9999.
    const int64_t instants[] = { 0, Cal::kGregorianCutover - 1, -14'825'894'400'000, utcMillis(2001, 6, 31, 22, 30, 0, 5),
                                 utcMillis(9999, 11, 31, 23, 59, 59, 999) };
    for (int64_t millis : instants) {
        SCOPED_TRACE(millis);
        impl->setTimeInMillis(millis);
        shared->setTimeInMillis(millis);
        for (int32_t field : fields) {
            EXPECT_EQ(impl->get(field), shared->get(field)) << "field " << field;
            EXPECT_EQ(impl->fields->get(field), shared->get(field)) << "field " << field;
            EXPECT_EQ(impl->isSet->get(field), 1) << "field " << field;
        }
        // Day of week is compared through get only and is not part of the array loop.
        EXPECT_EQ(impl->get(Cal::DAY_OF_WEEK), shared->get(Cal::DAY_OF_WEEK));

        // Setting the seven fields copied from the shared calendar onto a cleared impl must give
        // back the same instant.
        impl->setTimeInMillis(0);
        for (int32_t field : fields)
            impl->set(field, shared->get(field));
        EXPECT_EQ(impl->getTimeInMillis(), millis);
    }
}

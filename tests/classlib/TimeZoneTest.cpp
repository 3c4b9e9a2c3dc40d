/*
 * Tests the default time zone and the rule-based zone implementation through the runtime fixture.
 * It covers the default zone and its two cached IDs, how each kind of start rule is decoded and
 * applied, daylight offsets for a northern rule and a southern rule that spans the year end, and
 * the IllegalArgumentException messages for rejected rules and getOffset arguments. Expected
 * weekdays come from the C library, so the zone's own calendar arithmetic is not used to check
 * itself. After every call that may raise, the pending exception is read and cleared, so one
 * failure cannot carry into the next check.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/util/TimeZone.h"
#include "classlib/util/TimeZoneImpl.h"
#include "runtime/Exceptions.h"
#include "runtime/Throwable.h"

#include <ctime>
#include <string>

namespace {

using Zone = java_util_TimeZoneImpl;

// One hour in milliseconds, the unit used for raw offsets, savings and times of day.
constexpr int32_t kHour = 3'600'000;

// 1 (Sunday) .. 7 from the C library, independent of the zone's arithmetic.
int32_t dayOfWeek(int32_t year, int32_t month, int32_t day)
{
    // Months are zero-based like tm_mon, so they pass straight through. For example, 2001, 2, 11
    // is 11 March 2001, a Sunday, so tm_wday 0 gives 1.
    std::tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month;
    fields.tm_mday = day;
    time_t seconds = timegm(&fields);
    std::tm out {};
    gmtime_r(&seconds, &out);
    return out.tm_wday + 1;
}

std::string constantText(int32_t index)
{
    // A missing constant gives an empty string, so a comparison fails instead of dereferencing
    // null.
    String* text = StaticClass::stringConstant(index);
    return text ? text->toUtf8() : std::string();
}

class TimeZones : public RuntimeTest {
protected:
    // The offset of a zone at a local standard time in 2001.
    static int32_t offsetAt(java_util_TimeZone* zone, int32_t month, int32_t day, int32_t millis)
    {
        // Era 1 and year 2001 are fixed, and the weekday is derived from the date so getOffset
        // always gets a consistent dayOfWeek.
        return zone->getOffset(1, 2001, month, day, dayOfWeek(2001, month, day), millis);
    }

    // The message of the pending IllegalArgumentException, which is then cleared; "<none>"
    // without one.
    static std::string takeIllegalArgument()
    {
        // The exception is cleared before it is inspected, so it never stays pending into the next
        // call. A wrong class is reported by its class id.
        java_lang_Throwable* pending = tolv::exceptionPending();
        if (!pending)
            return "<none>";
        tolv::clearPendingException();
        if (pending->classId != tolv::exc::IllegalArgumentException)
            return "<class " + std::to_string(pending->classId) + ">";
        return pending->getMessage() ? pending->getMessage()->toUtf8() : "<null>";
    }

    static String* name(const char* text) { return tolv::newString(text); }
};

}

// The default zone is a single shared instance with a null ID, no raw offset and no daylight time.
TEST_F(TimeZones, DefaultZoneIsUnnamedGmtAndBuiltInIdsAreCached)
{
    java_util_TimeZone* zone = java_util_TimeZone::getDefault();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(java_util_TimeZone::getDefault(), zone);
    EXPECT_EQ(zone->getID(), nullptr);
    EXPECT_EQ(zone->getRawOffset(), 0);
    EXPECT_FALSE(zone->useDaylightTime());
    EXPECT_EQ(offsetAt(zone, 6, 15, 12 * kHour), 0);
    EXPECT_EQ(static_cast<Zone*>(zone)->dstSavings, 0);

    // The IDs are compared against string constants, and a second call must return the same array
    // object.
    ObjectArray* ids = java_util_TimeZone::getAvailableIDs();
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->count(), 2);
    EXPECT_EQ(static_cast<String*>(ids->get(0))->toUtf8(), constantText(328));
    EXPECT_EQ(static_cast<String*>(ids->get(1))->toUtf8(), constantText(339));
    EXPECT_EQ(java_util_TimeZone::getAvailableIDs(), ids);
}

// Each case shows how the start rule is read. A dayOfWeek of 0 means a day of the month. A
// positive dayOfWeek means the nth weekday, where a negative day counts from the month end. A
// negative dayOfWeek with a positive day means on or after that day. Both negative means on or
// before, and these are stored as absolute values.
TEST_F(TimeZones, RulesDecodeIntoTheirModes)
{
    struct Case {
        int32_t dayOfWeek;
        int32_t day;
        int32_t mode;
        int32_t storedDayOfWeek;
        int32_t storedDay;
        int32_t ruleDayInMarch2001;
    } cases[] = {
        { 0, 15, Zone::DOM_MODE, 0, 15, 15 },
        { 1, 2, Zone::DOW_IN_MONTH_MODE, 1, 2, 11 },       // the second Sunday
        { 1, -1, Zone::DOW_IN_MONTH_MODE, 1, -1, 25 },     // the last Sunday
        { 6, -2, Zone::DOW_IN_MONTH_MODE, 6, -2, 23 },     // the last Friday but one
        { -1, 8, Zone::DOW_GE_DOM_MODE, 1, 8, 11 },        // the first Sunday on or after the 8th
        { -2, 20, Zone::DOW_GE_DOM_MODE, 2, 20, 26 },      // the first Monday on or after the 20th
        { -1, -25, Zone::DOW_LE_DOM_MODE, 1, 25, 25 },     // the last Sunday on or before the 25th
        { -7, -10, Zone::DOW_LE_DOM_MODE, 7, 10, 10 },     // the last Saturday on or before the 10th
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dayOfWeek) + "/" + std::to_string(c.day));
        // Arguments: raw offset, ID, start month/day/dayOfWeek/time, end month/day/dayOfWeek/time,
        // savings. The start is March at 2:00 and the end is the last Sunday of October at 2:00,
        // with one hour of savings.
        Zone* zone = Zone::create(kHour, name("Rule"), 2, c.day, c.dayOfWeek, 2 * kHour, 9, -1, 1, 2 * kHour, kHour);
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->startMode, c.mode);
        EXPECT_EQ(zone->startDayOfWeek, c.storedDayOfWeek);
        EXPECT_EQ(zone->startDay, c.storedDay);
        EXPECT_TRUE(zone->useDaylightTime());

        // The start is checked at the rule time. The day before and 1:59:59.999 on the rule day
        // are still standard time (1 h). From 2:00, and at midnight on the next day, the offset is
        // 2 h. For example, the second Sunday is 11 March.
        int32_t ruleDay = c.ruleDayInMarch2001;
        EXPECT_EQ(offsetAt(zone, 2, ruleDay - 1, 12 * kHour), kHour);
        EXPECT_EQ(offsetAt(zone, 2, ruleDay, 2 * kHour - 1), kHour);
        EXPECT_EQ(offsetAt(zone, 2, ruleDay, 2 * kHour), 2 * kHour);
        EXPECT_EQ(offsetAt(zone, 2, ruleDay + 1, 0), 2 * kHour);
    }
}

// The north zone's end is given in daylight time, so it takes effect at 1:00 standard. The south
// zone starts in October and ends in April, so its daylight period wraps the year end and January
// is -2 h.
TEST_F(TimeZones, DaylightSavingNorthAndSouth)
{
    // Last Sunday of March to last Sunday of October, 2:00 each (the end in daylight time).
    Zone* north = Zone::create(kHour, name("North"), 2, -1, 1, 2 * kHour, 9, -1, 1, 2 * kHour, kHour);
    // October to the first of April at 0:30.
    Zone* south = Zone::create(-3 * kHour, name("South"), 9, 1, 0, 0, 3, 1, 0, kHour / 2, kHour);
    ASSERT_NE(north, nullptr);
    ASSERT_NE(south, nullptr);
    struct Case {
        Zone* zone;
        int32_t month;
        int32_t day;
        int32_t millis;
        int32_t offset;
    } cases[] = {
        { north, 0, 15, 12 * kHour, kHour },
        { north, 6, 15, 12 * kHour, 2 * kHour },
        { north, 11, 15, 12 * kHour, kHour },
        // 28 October 2001: 0:59:59.999 standard is 1:59:59.999 daylight, the last daylight instant.
        { north, 9, 28, kHour - 1, 2 * kHour },
        { north, 9, 28, kHour, kHour },
        { south, 0, 15, 12 * kHour, -2 * kHour },
        { south, 6, 15, 12 * kHour, -3 * kHour },
        { south, 9, 1, 0, -2 * kHour },
        { south, 8, 30, 23 * kHour, -3 * kHour },
        // 31 March 23:00 standard is 1 April 0:00 daylight, before the end; 23:30 reaches it.
        { south, 2, 31, 23 * kHour, -2 * kHour },
        { south, 2, 31, 23 * kHour + kHour / 2, -3 * kHour },
    };
    for (const Case& c : cases) {
        // Both zones have names, so getID is never null in the failure message.
        EXPECT_EQ(offsetAt(c.zone, c.month, c.day, c.millis), c.offset)
            << c.zone->getID()->toUtf8() << " " << c.month << "/" << c.day << " " << c.millis;
    }
}

// Each bad rule is tried first as the start rule and then as the end rule. The end rule's message
// constant is the start's plus 5. The message is the constant followed by the offending value, and
// a dayOfWeek of -8 reports 8.
TEST_F(TimeZones, RejectedArgumentsRaiseWithTheirMessages)
{
    std::string none;
    struct Rule {
        int32_t month;
        int32_t day;
        int32_t dayOfWeek;
        int32_t time;
        int32_t message;
        std::string value;
    } rules[] = {
        { 12, 1, 0, 0, 329, "12" },
        { 2, 1, 0, -1, 330, "-1" },
        { 2, 1, 0, 86'400'001, 330, "86400001" },
        { 2, 1, 8, 0, 331, "8" },
        { 2, 1, -8, 0, 331, "8" },
        { 2, 6, 1, 0, 332, "6" },
        { 2, -6, 1, 0, 332, "-6" },
        { 0, 32, 0, 0, 333, "32" },
        { 1, 30, -1, 0, 333, "30" },
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.message);
        // A rejected create returns nullptr and leaves an IllegalArgumentException pending.
        EXPECT_EQ(Zone::create(0, nullptr, r.month, r.day, r.dayOfWeek, r.time, 9, 1, 0, 0, kHour), nullptr);
        EXPECT_EQ(takeIllegalArgument(), constantText(r.message) + r.value);
        EXPECT_EQ(Zone::create(0, nullptr, 2, 1, 0, 0, r.month, r.day, r.dayOfWeek, r.time, kHour), nullptr);
        EXPECT_EQ(takeIllegalArgument(), constantText(r.message + 5) + r.value);
    }
    // Two valid rules with zero savings are rejected with a message that has no value appended.
    EXPECT_EQ(Zone::create(0, nullptr, 2, 1, 0, 0, 9, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(takeIllegalArgument(), constantText(326));
    // No rule at all is no error: the zone simply has no daylight time.
    Zone* plain = Zone::create(0, nullptr, 2, 0, 0, 0, 9, 0, 0, 0, kHour);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->useDaylightTime());

    // getOffset on the default zone returns 0 even when it rejects its arguments. An out-of-range
    // month gets a message with the value appended. Every other rejected field shares constant 26
    // with nothing appended.
    java_util_TimeZone* zone = java_util_TimeZone::getDefault();
    struct Offset {
        int32_t era;
        int32_t month;
        int32_t day;
        int32_t dayOfWeek;
        int32_t millis;
        std::string message;
    } offsets[] = {
        { 1, 12, 1, 1, 0, constantText(327) + "12" },
        { 1, -1, 1, 1, 0, constantText(327) + "-1" },
        { 2, 0, 1, 1, 0, constantText(26) },
        { 1, 1, 30, 1, 0, constantText(26) }, // February has 29 days in the table
        { 1, 0, 0, 1, 0, constantText(26) },
        { 1, 0, 1, 0, 0, constantText(26) },
        { 1, 0, 1, 8, 0, constantText(26) },
        { 1, 0, 1, 1, -1, constantText(26) },
        { 1, 0, 1, 1, 86'400'000, constantText(26) },
    };
    for (const Offset& o : offsets) {
        EXPECT_EQ(zone->getOffset(o.era, 2000, o.month, o.day, o.dayOfWeek, o.millis), 0);
        EXPECT_EQ(takeIllegalArgument(), o.message) << o.era << " " << o.month << "/" << o.day;
    }
    // Era 0, 29 February and 86,399,999 ms, the last millisecond of the day, are all accepted, so
    // this is the boundary just inside the limits rejected above.
    EXPECT_EQ(zone->getOffset(0, 2000, 1, 29, 1, 86'399'999), 0);
    EXPECT_EQ(takeIllegalArgument(), "<none>");
}

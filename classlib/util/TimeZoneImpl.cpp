/*
 * Implements a concrete time zone with a fixed raw offset and optional daylight-saving rules. The
 * rule-taking create stores the start and end rule fields, and decodeRule checks each rule and
 * rewrites it into a mode plus a non-negative day and day of week. getOffset then compares a date
 * with both rules through compareToRule and adds dstSavings when the date falls inside daylight
 * time. staticInit builds, once, the month-length table every zone points to and the two built-in
 * zones; getIDs builds the ID list from those zones on its first call and caches it.
 */
#include "classlib/util/TimeZoneImpl.h"

#include "runtime/Arrays.h"
#include "runtime/Class.h"
#include "runtime/Exceptions.h"
#include "runtime/JavaMath.h"
#include "runtime/Monitor.h"
#include "runtime/Numbers.h"
#include "runtime/ObjectManager.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "runtime/Throwable.h"

#include <string>

TOLV_REGISTER_CLASS(java_util_TimeZoneImpl, 70);

tolv::Static<ByteArray*> java_util_TimeZoneImpl::staticMonthLength;
tolv::Static<ObjectArray*> java_util_TimeZoneImpl::zones;
tolv::Static<ObjectArray*> java_util_TimeZoneImpl::ids;

namespace {

constexpr int32_t kSunday = 1;
constexpr int32_t kSaturday = 7;
constexpr int32_t kEraBC = 0;
constexpr int32_t kEraAD = 1;

// Messages of the rule checks follow a rule's first message in the order the checks run.
constexpr int32_t kTimeOffset = 1;
constexpr int32_t kDayOfWeekOffset = 2;
constexpr int32_t kDayInMonthOffset = 3;
constexpr int32_t kDayOffset = 4;

// IllegalArgumentException whose message is a constant followed by a value in decimal.
void raiseWithValue(int32_t constant, int32_t value)
{
    // When the constant yields no String, the message is the decimal value alone.
    std::u16string text;
    if (String* prefix = StaticClass::stringConstant(constant))
        text = prefix->toU16String();
    tolv::appendDecimal(text, value);
    String* message = tolv::newString(std::u16string_view(text));
    tolv::raiseNew(tolv::exc::IllegalArgumentException, message);
}

void raiseWithConstant(int32_t constant)
{
    tolv::raiseNew(tolv::exc::IllegalArgumentException, StaticClass::stringConstant(constant));
}

}

void java_util_TimeZoneImpl::staticInit()
{
    // Only the month table marks completion, so if its allocation fails, the next zone constructed
    // tries again.
    if (staticMonthLength)
        return;
    // The table starts with January; February is 29, so a rule day of 29 passes, and the
    // six-argument getOffset treats February as 29 days.
    ByteArray* lengths = ByteArray::fillVarargs({ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 });
    if (!lengths)
        return;
    staticMonthLength = lengths;
    // Two slots typed as this class, for the two built-in zones: offset 0, no daylight rules.
    ObjectArray* builtIn = ObjectArray::create(kClassId, 2);
    if (!builtIn)
        return;
    zones = builtIn;
    // The zones' own constructors find the month table made and do not come back here.
    java_util_TimeZoneImpl* first = create(0, StaticClass::stringConstant(tolv::sc::kFirstZoneId));
    builtIn->set(0, first);
    java_util_TimeZoneImpl* second = create(0, StaticClass::stringConstant(tolv::sc::kSecondZoneId));
    builtIn->set(1, second);
}

void java_util_TimeZoneImpl::initCommon()
{
    staticInit();
    // Every zone refers to the one shared table; the reference is null if staticInit could not
    // make it.
    monthLength = staticMonthLength;
}

java_util_TimeZoneImpl* java_util_TimeZoneImpl::create()
{
    auto* zone = tolv::allocObject<java_util_TimeZoneImpl>();
    if (!zone)
        return nullptr;
    zone->initCommon();
    return zone;
}

java_util_TimeZoneImpl* java_util_TimeZoneImpl::create(int32_t rawOffset, String* id)
{
    auto* zone = tolv::allocObject<java_util_TimeZoneImpl>();
    if (!zone)
        return nullptr;
    zone->initCommon();
    zone->rawOffset = rawOffset;
    zone->ID = id;
    zone->dstSavings = kDefaultDstSavings;
    return zone;
}

java_util_TimeZoneImpl* java_util_TimeZoneImpl::create(int32_t rawOffset, String* id, int32_t startMonth,
                                                       int32_t startDay, int32_t startDayOfWeek, int32_t startTime,
                                                       int32_t endMonth, int32_t endDay, int32_t endDayOfWeek,
                                                       int32_t endTime, int32_t dstSavings)
{
    auto* zone = tolv::allocObject<java_util_TimeZoneImpl>();
    if (!zone)
        return nullptr;
    zone->initCommon();
    zone->ID = id;
    zone->rawOffset = rawOffset;
    zone->startMonth = startMonth;
    zone->startDay = startDay;
    zone->startDayOfWeek = startDayOfWeek;
    zone->startTime = startTime;
    zone->endMonth = endMonth;
    zone->endDay = endDay;
    zone->endDayOfWeek = endDayOfWeek;
    zone->endTime = endTime;
    zone->dstSavings = dstSavings;
    // Rules are checked before the savings, so a bad rule's message takes precedence; on either
    // failure the zone is dropped with the exception pending.
    if (!zone->decodeRules())
        return nullptr;
    if (dstSavings < 1) {
        raiseWithConstant(tolv::sc::kIllegalSavingsMessage);
        return nullptr;
    }
    return zone;
}

ObjectArray* java_util_TimeZoneImpl::getIDs()
{
    tolv::Synchronized lock(this);
    // The list is built once and is static, so later calls on any zone return the same array.
    if (ids)
        return ids;
    ObjectArray* builtIn = zones;
    if (!tolv::nullCheck(builtIn))
        return nullptr;
    ObjectArray* list = ObjectArray::create(String::kClassId, builtIn->count());
    if (!list)
        return nullptr;
    for (int32_t i = 0; i < list->count(); ++i) {
        auto* zone = static_cast<java_util_TimeZone*>(builtIn->get(i));
        // A built-in zone that could not be made leaves a null ID in its slot.
        list->set(i, zone ? zone->getID() : nullptr);
    }
    ids = list;
    return list;
}

bool java_util_TimeZoneImpl::decodeRules()
{
    // The end rule is checked only when the start rule passed.
    return decodeStartRule() && decodeEndRule();
}

bool java_util_TimeZoneImpl::decodeStartRule()
{
    // Daylight needs both days nonzero; their sign does not matter, and the flag is set before
    // decodeRule may negate day.
    useDaylight = startDay != 0 && endDay != 0;
    return decodeRule(startMonth, startDay, startDayOfWeek, startTime, startMode, tolv::sc::kStartRuleMessages);
}

bool java_util_TimeZoneImpl::decodeEndRule()
{
    useDaylight = startDay != 0 && endDay != 0;
    return decodeRule(endMonth, endDay, endDayOfWeek, endTime, endMode, tolv::sc::kEndRuleMessages);
}

bool java_util_TimeZoneImpl::decodeRule(int32_t& month, int32_t& day, int32_t& dayOfWeek, int32_t time, int32_t& mode,
                                        int32_t firstMessage)
{
    // Day 0 means no rule: nothing is checked or normalised, and mode keeps its value.
    if (day == 0)
        return true;
    if (month < 0 || month > 11) {
        raiseWithValue(firstMessage, month);
        return false;
    }
    if (time < 0 || time > kMillisPerDay) {
        raiseWithValue(firstMessage + kTimeOffset, time);
        return false;
    }
    // dayOfWeek 0 makes day an exact day of the month, and a positive dayOfWeek makes day the nth
    // such weekday (negative n counts from the end). A negative dayOfWeek is made positive and
    // means that weekday on or after day, or on or before it when day is also negative (day is
    // then made positive too). Example: dayOfWeek -1 and day -21 give DOW_LE_DOM_MODE, Sunday, 21.
    if (dayOfWeek == 0) {
        mode = DOM_MODE;
    } else {
        if (dayOfWeek > 0) {
            mode = DOW_IN_MONTH_MODE;
        } else {
            dayOfWeek = -dayOfWeek;
            if (day > 0) {
                mode = DOW_GE_DOM_MODE;
            } else {
                day = -day;
                mode = DOW_LE_DOM_MODE;
            }
        }
        // This check runs after negation, so -8 fails like 8.
        if (dayOfWeek > kSaturday) {
            raiseWithValue(firstMessage + kDayOfWeekOffset, dayOfWeek);
            return false;
        }
    }
    if (mode == DOW_IN_MONTH_MODE) {
        // Day 0 returned earlier, so the nth weekday is 1 to 5 or -1 to -5.
        if (day < -5 || day > 5) {
            raiseWithValue(firstMessage + kDayInMonthOffset, day);
            return false;
        }
    } else {
        // Other modes bound day by the month's length, 29 for February.
        ByteArray* lengths = staticMonthLength;
        if (tolv::nullCheck(lengths) && day > lengths->get(month)) {
            raiseWithValue(firstMessage + kDayOffset, day);
            return false;
        }
    }
    return true;
}

int32_t java_util_TimeZoneImpl::getOffset(int32_t era, int32_t year, int32_t month, int32_t day, int32_t dayOfWeek,
                                          int32_t millis)
{
    // month is checked first because it indexes the month table.
    if (month < 0 || month > 11) {
        raiseWithValue(tolv::sc::kIllegalMonthMessage, month);
        return 0;
    }
    ByteArray* lengths = staticMonthLength;
    if (!tolv::nullCheck(lengths))
        return rawOffset;
    return getOffset(era, year, month, day, dayOfWeek, millis, lengths->get(month));
}

int32_t java_util_TimeZoneImpl::getOffset(int32_t era, int32_t year, int32_t month, int32_t day, int32_t dayOfWeek,
                                          int32_t millis, int32_t monthLen)
{
    // Any out-of-range argument raises IllegalArgumentException with the empty-text message and
    // returns 0.
    if ((era != kEraAD && era != kEraBC) || month < 0 || month > 11 || day < 1 || day > monthLen
        || dayOfWeek < kSunday || dayOfWeek > kSaturday || millis < 0 || millis >= kMillisPerDay || monthLen < 28
        || monthLen > 31) {
        raiseWithConstant(tolv::sc::kEmptyText);
        return 0;
    }
    int32_t result = rawOffset;
    // BC dates, years before startYear and zones whose useDaylight is false get the raw offset
    // alone.
    if (!useDaylight || year < startYear || era != kEraAD)
        return result;

    // A start month later than the end month means daylight time runs across the new year.
    bool southern = startMonth > endMonth;
    int32_t startCompare = compareToRule(month, monthLen, day, dayOfWeek, millis, startMode, startMonth,
                                         startDayOfWeek, startDay, startTime);
    int32_t endCompare = 0;
    // The end rule is consulted only where it decides the result: northern dates on or after the
    // start, or southern dates before it. Otherwise endCompare stays 0, which gives standard time
    // for northern dates before the start and daylight time for southern dates after it.
    if (southern != (startCompare >= 0)) {
        // The end rule is given in daylight time: move the standard time forward by the
        // savings, carrying into the following days (the month may run past December).
        int64_t wallMillis = static_cast<int64_t>(millis) + dstSavings;
        // Example: 23:30 plus one hour of savings is 24:30, so the time becomes 00:30 on day + 1,
        // and dayOfWeek 7 wraps to 1 through 1 + 7 % 7.
        while (wallMillis >= kMillisPerDay) {
            wallMillis -= kMillisPerDay;
            ++day;
            dayOfWeek = 1 + tolv::jrem(dayOfWeek, 7);
            // The month length is not recomputed, and month can reach 12, which compares as after
            // any end month.
            if (day > monthLen) {
                day = 1;
                ++month;
            }
        }
        endCompare = compareToRule(month, monthLen, day, dayOfWeek, static_cast<int32_t>(wallMillis), endMode,
                                   endMonth, endDayOfWeek, endDay, endTime);
    }
    // Daylight time applies between start and end for northern zones, and after the start or
    // before the end for southern ones.
    if ((!southern && startCompare >= 0 && endCompare < 0) || (southern && (startCompare >= 0 || endCompare < 0)))
        result += dstSavings;
    return result;
}

// Returns -1, 0 or 1 as the date is before, at or after the rule's moment; a different month
// decides on the month alone.
int32_t java_util_TimeZoneImpl::compareToRule(int32_t month, int32_t monthLen, int32_t dayOfMonth, int32_t dayOfWeek,
                                              int32_t millis, int32_t mode, int32_t ruleMonth, int32_t ruleDayOfWeek,
                                              int32_t ruleDay, int32_t ruleMillis)
{
    if (month < ruleMonth)
        return -1;
    if (month > ruleMonth)
        return 1;
    // An unknown mode leaves 0, so every valid day compares as after the rule.
    int32_t ruleDayOfMonth = 0;
    switch (mode) {
    case DOM_MODE:
        ruleDayOfMonth = ruleDay;
        break;
    case DOW_IN_MONTH_MODE:
        // The rule's day is found from the date's own weekday. For the 2nd Sunday (ruleDay 2,
        // ruleDayOfWeek 1) seen from Tuesday the 10th: 14 - 6 + (6 + 1 - 3 + 10) % 7 = 8. For the
        // last Sunday (ruleDay -1) of a 31-day month: 31 - (7 + 3 + 31 - 10 - 1) % 7 = 29.
        if (ruleDay > 0)
            ruleDayOfMonth = 7 * ruleDay - 6 + tolv::jrem(6 + ruleDayOfWeek - dayOfWeek + dayOfMonth, 7);
        else
            ruleDayOfMonth = monthLen + 7 * (ruleDay + 1) - tolv::jrem(7 + dayOfWeek + monthLen - dayOfMonth - ruleDayOfWeek, 7);
        break;
    case DOW_GE_DOM_MODE:
        // First ruleDayOfWeek on or after ruleDay, where 49 keeps the operand non-negative. Day 8,
        // Sunday, seen from Tuesday the 10th: 8 + (49 + 1 - 8 - 3 + 10) % 7 = 8.
        ruleDayOfMonth = ruleDay + tolv::jrem(49 + ruleDayOfWeek - ruleDay - dayOfWeek + dayOfMonth, 7);
        break;
    case DOW_LE_DOM_MODE:
        // Last ruleDayOfWeek on or before ruleDay. Day 15, Sunday, seen from Tuesday the 10th: 15
        // - (49 - 1 + 15 + 3 - 10) % 7 = 15.
        ruleDayOfMonth = ruleDay - tolv::jrem(49 - ruleDayOfWeek + ruleDay + dayOfWeek - dayOfMonth, 7);
        break;
    default:
        break;
    }
    if (dayOfMonth != ruleDayOfMonth)
        return dayOfMonth < ruleDayOfMonth ? -1 : 1;
    // On the same day, the time of day breaks the tie.
    if (millis != ruleMillis)
        return millis < ruleMillis ? -1 : 1;
    return 0;
}

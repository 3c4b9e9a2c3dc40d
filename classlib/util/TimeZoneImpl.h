#pragma once
// The zone of the class library: a raw offset from GMT and an optional pair of daylight-saving
// rules (start and end), each given as a month, a day, a day of week and a time of day.
//
// A rule's day and day of week select one of four modes:
//   1  day of week 0:            the fixed day of the month
//   2  day of week > 0:          the day-th such weekday (-5..5; negative counts from the end)
//   3  day of week < 0, day > 0: the first such weekday on or after the day
//   4  day of week < 0, day < 0: the last such weekday on or before the day
// Modes 3 and 4 keep the day of week (and in mode 4 the day) positive once decoded.

#include "classlib/util/TimeZone.h"

class ByteArray;

class java_util_TimeZoneImpl final : public java_util_TimeZone {
public:
    static constexpr int32_t kClassId = 70;
    static constexpr int32_t kMillisPerDay = 86'400'000;
    static constexpr int32_t kDefaultDstSavings = 3'600'000;

    enum RuleMode : int32_t {
        DOM_MODE = 1,
        DOW_IN_MONTH_MODE = 2,
        DOW_GE_DOM_MODE = 3,
        DOW_LE_DOM_MODE = 4,
    };

    // The default zone: everything 0.
    static java_util_TimeZoneImpl* create();
    // A zone without daylight rules (dstSavings one hour, unused).
    static java_util_TimeZoneImpl* create(int32_t rawOffset, String* id);
    // A zone with daylight rules. Null, with IllegalArgumentException pending, when a rule or
    // the savings are rejected.
    static java_util_TimeZoneImpl* create(int32_t rawOffset, String* id, int32_t startMonth, int32_t startDay,
                                          int32_t startDayOfWeek, int32_t startTime, int32_t endMonth, int32_t endDay,
                                          int32_t endDayOfWeek, int32_t endTime, int32_t dstSavings);

    int32_t getOffset(int32_t era, int32_t year, int32_t month, int32_t day, int32_t dayOfWeek, int32_t millis) override;
    // The same with the length of the month given; every argument is checked.
    int32_t getOffset(int32_t era, int32_t year, int32_t month, int32_t day, int32_t dayOfWeek, int32_t millis,
                      int32_t monthLength);
    int32_t getRawOffset() override { return rawOffset; }
    bool useDaylightTime() override { return useDaylight != 0; }
    String* getID() override { return ID; }

    // The IDs of the built-in zones, built once; synchronized on this zone.
    ObjectArray* getIDs();

    // Both rules; false with IllegalArgumentException pending when one is rejected.
    bool decodeRules();
    bool decodeStartRule();
    bool decodeEndRule();

    static void listRefs(tolv::RefList& refs)
    {
        refs.add<java_util_TimeZoneImpl>(&java_util_TimeZoneImpl::ID, &java_util_TimeZoneImpl::monthLength);
    }

    String* ID;
    int32_t startMonth;
    int32_t startDay;
    int32_t startDayOfWeek;
    int32_t startTime;
    int32_t endMonth;
    int32_t endDay;
    int32_t endDayOfWeek;
    int32_t endTime;
    int32_t startYear;
    int32_t rawOffset;
    uint8_t useDaylight;
    ByteArray* monthLength;
    int32_t startMode;
    int32_t endMode;
    int32_t dstSavings;

    // Days per month, February always 29.
    static tolv::Static<ByteArray*> staticMonthLength;
    // The built-in zones, and the cached list of their IDs.
    static tolv::Static<ObjectArray*> zones;
    static tolv::Static<ObjectArray*> ids;

private:
    // Makes the month table and the built-in zones, once.
    static void staticInit();
    // The static initialisation every constructor starts with.
    void initCommon();

    // -1, 0 or 1: where the date stands against the rule's instant in its month.
    static int32_t compareToRule(int32_t month, int32_t monthLen, int32_t dayOfMonth, int32_t dayOfWeek, int32_t millis,
                                 int32_t mode, int32_t ruleMonth, int32_t ruleDayOfWeek, int32_t ruleDay, int32_t ruleMillis);
    // One rule, on the start or the end fields. `firstMessage` is the constant of its month
    // error; the time, day-of-week, day-in-month and day errors follow it.
    static bool decodeRule(int32_t& month, int32_t& day, int32_t& dayOfWeek, int32_t time, int32_t& mode,
                           int32_t firstMessage);
};

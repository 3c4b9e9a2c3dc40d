/*
 * Checks that each java_util_Date keeps its own millisecond time, and that the one Calendar from
 * getInstance follows whichever Date was last created, set or handed to it. Each test first puts
 * the month and day names that toString reads into the constant pool. It then reads times back
 * through getTime, get and toString.
 */
#include "tests/runtime/RuntimeFixture.h"

#include "classlib/util/Calendar.h"
#include "classlib/util/Date.h"
#include "runtime/System.h"

namespace {

using Dates = RuntimeTest;
using Cal = java_util_Calendar;

// Stores a new String for text at index in the static constant pool, where Date's toString finds
// its month and day names.
void setConstant(int32_t index, const char* text)
{
    String* value = tolv::newString(text);
    StaticClass::pool()->set(index, value);
}

}

TEST_F(Dates, EachDateKeepsItsOwnTime)
{
    setConstant(tolv::sc::kFirstMonthName, "Jan");
    // Slot 4 after kFirstDayName is the day name toString needs at the epoch, which was a
    // Thursday.
    setConstant(tolv::sc::kFirstDayName + 4, "Thu");
    java_util_Date* first = java_util_Date::create(1000);
    java_util_Date* second = java_util_Date::create(0x123456789ABCDEF0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getTime(), 1000);
    EXPECT_EQ(second->getTime(), 0x123456789ABCDEF0);
    EXPECT_FALSE(first->equals(second));
    EXPECT_TRUE(first->equals(java_util_Date::create(1000)));
    EXPECT_FALSE(first->equals(Cal::getInstance())) << "only a Date equals a Date";
    EXPECT_EQ(first->hashCode(), 1000);
    // hashCode folds the 64-bit time into 32 bits: high word 0x12345678 XOR low word 0x9ABCDEF0.
    // For 1000 the high word is 0, so the hash stays 1000.
    EXPECT_EQ(second->hashCode(), static_cast<int32_t>(0x12345678u ^ 0x9ABCDEF0u));
    EXPECT_EQ(first->toString()->toUtf8(), "Thu Jan 01 00:00:01 1970") << "its own time, not the last Date's";

    second->setTime(2000);
    EXPECT_EQ(second->getTime(), 2000);
    EXPECT_EQ(first->getTime(), 1000);
    EXPECT_EQ(Cal::getInstance()->getTimeInMillis(), 2000) << "the shared Calendar follows the Date last set";
}

TEST_F(Dates, NewDateReadsTheClockOfCurrentTimeMillis)
{
    setConstant(tolv::sc::kFirstMonthName, "Jan");
    setConstant(tolv::sc::kFirstDayName + 4, "Thu");
    // The shared Calendar starts at the calendar time (14 November 2023 on the test clock) ...
    Cal* calendar = Cal::getInstance();
    EXPECT_EQ(calendar->get(Cal::YEAR), 2023);
    m_clock.advance(1234);
    java_util_Date* now = java_util_Date::create();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->getTime(), java_lang_System::currentTimeMillis()) << "the tick count, not the calendar time";
    // 101'234 minus the 1234 just advanced shows the tick count stood at 100'000 before the
    // advance.
    EXPECT_EQ(now->getTime(), 101'234);
    // ... and a new Date moves it to the tick count read as a calendar time: 101.234 s after
    // the start of 1970.
    EXPECT_EQ(now->toString()->toUtf8(), "Thu Jan 01 00:01:41 1970");
    EXPECT_EQ(calendar->get(Cal::YEAR), 1970);
    EXPECT_EQ(calendar->get(Cal::MINUTE), 1);
    EXPECT_EQ(calendar->get(Cal::SECOND), 41);
}

TEST_F(Dates, CalendarGivesOneDateHoldingItsTime)
{
    Cal* calendar = Cal::getInstance();
    calendar->setTimeInMillis(5000);
    java_util_Date* date = calendar->getTime();
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->getTime(), 5000);
    calendar->set(Cal::SECOND, 7);
    // Changing a field updates the same Date object that getTime returned before: 5000 ms with
    // SECOND set to 7 becomes 7000.
    EXPECT_EQ(calendar->getTime(), date);
    EXPECT_EQ(date->getTime(), 7000);

    calendar->setTime(java_util_Date::create(-86'400'000));
    // -86'400'000 ms is exactly one day before the epoch, which is the last day of 1969.
    EXPECT_EQ(calendar->get(Cal::YEAR), 1969);
    EXPECT_EQ(calendar->get(Cal::DATE), 31);
}

/*
 * Checks System natives against the fixture's virtual clock. currentTimeMillis is the 32-bit tick
 * widened without sign, so it never goes negative and wraps at 2^32 ms. wallClockMillis follows
 * the injected wall clock in whole seconds, and gc collects at most once per throttle interval.
 */
#include "RuntimeFixture.h"

#include "runtime/Exceptions.h"
#include "runtime/StringConstants.h"
#include "runtime/System.h"

using namespace tolv;

namespace {

using SystemNatives = RuntimeTest;

}

TEST_F(SystemNatives, CurrentTimeMillisIsTheTickWithAHighWordOfZero)
{
    int64_t start = java_lang_System::currentTimeMillis();
    EXPECT_EQ(start, 100000);
    m_clock.advance(250);
    EXPECT_EQ(java_lang_System::currentTimeMillis(), 100250);

    // The tick starts 256 ms below 2^32; advancing 0x200 crosses the wrap and leaves 0x100.
    wince::VirtualClock nearTheWrap(0xFFFFFF00u, 0, false);
    wince::setClock(&nearTheWrap);
    EXPECT_EQ(java_lang_System::currentTimeMillis(), int64_t { 0xFFFFFF00 }) << "never negative";
    nearTheWrap.advance(0x200);
    EXPECT_EQ(java_lang_System::currentTimeMillis(), 0x100) << "wraps at 2^32 ms";
    wince::setClock(&m_clock);
}

TEST_F(SystemNatives, WallClockIsWholeSecondsOfTheInjectedClock)
{
    EXPECT_EQ(wallClockMillis(), 1'700'000'000'000);
    // 1999 ms is truncated to one whole second, so the wall clock moves by exactly 1000.
    m_clock.advance(1999);
    EXPECT_EQ(wallClockMillis(), 1'700'000'001'000);
    EXPECT_NE(wallClockMillis(), java_lang_System::currentTimeMillis());
}

TEST_F(SystemNatives, GcIsThrottled)
{
    // Advancing first puts the previous collection outside the throttle window, so the first gc
    // below is sure to collect.
    m_clock.advance(ObjectManager::kThrottleMs);
    uint32_t before = objects().collections();
    java_lang_System::gc();
    EXPECT_EQ(objects().collections(), before + 1);
    java_lang_System::gc();
    EXPECT_EQ(objects().collections(), before + 1) << "within 2000 ms of the previous collection";
    m_clock.advance(ObjectManager::kThrottleMs);
    java_lang_System::gc();
    EXPECT_EQ(objects().collections(), before + 2);
}

// The race's small timers: gauge, popup and pulse scales, the race clock's phases, the fall
// height, the far band and the camera lift and tilt of the race step.

#include "game/race/RaceTiming.h"
#include "tests/game/race/RaceProgressFixture.h"

class RaceTimingTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        RaceTiming::resetRaceTimers();
    }
};

TEST_F(RaceTimingTest, GaugeReachesItsTargetExactly)
{
    RaceTiming::gaugePhase = 1;
    RaceTiming::gaugeTarget = 1000;
    RaceTiming::gaugeValue = 0;
    int32_t steps = 0;
    while (RaceTiming::gaugePhase != 0 && steps < 100) {
        RaceTiming::updateGauge(204);
        ++steps;
    }
    EXPECT_EQ(RaceTiming::gaugeValue, 1000);
    EXPECT_EQ(RaceTiming::gaugeOutputA, 30);
    // Emptying stops below 0 without being put back to 0.
    RaceTiming::gaugePhase = -1;
    while (RaceTiming::gaugePhase != 0 && steps < 200) {
        RaceTiming::updateGauge(204);
        ++steps;
    }
    EXPECT_LT(RaceTiming::gaugeValue, 0);
    EXPECT_EQ(RaceTiming::gaugeOutputB, 0);
    // A gauge without a target shows nothing and divides by nothing.
    RaceTiming::gaugePhase = -1;
    RaceTiming::gaugeValue = 10;
    RaceTiming::gaugeTarget = 0;
    RaceTiming::updateGauge(1);
    EXPECT_EQ(RaceTiming::gaugeOutputA, 0);
}

TEST_F(RaceTimingTest, ClockPhasesEndAfterFourSeconds)
{
    RaceTiming::popupPendingCount = 3;
    RaceTiming::startClockPhase();
    EXPECT_EQ(RaceTiming::racePhase, 1);
    EXPECT_EQ(RaceTiming::popupRunningTotal, 3);
    RaceTiming::racePhase = 2;
    RaceTiming::popupPendingCount = 2;
    int32_t frames = 0;
    while (RaceTiming::racePhase != 0 && frames < 100) {
        RaceTiming::stepRaceClock(204, false);
        ++frames;
    }
    // 16384 / 2040 per frame: the phase ends in the ninth frame.
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(RaceTiming::popupRunningTotal, 5);
    // A fall turns phase 2 into 3 and restarts the clock.
    RaceTiming::racePhase = 2;
    RaceTiming::raceClock = 10000;
    RaceTiming::stepRaceClock(204, true);
    EXPECT_EQ(RaceTiming::racePhase, 3);
    EXPECT_EQ(RaceTiming::raceClock, 0);
    EXPECT_EQ(RaceTiming::popupDirB, 1);
}

TEST_F(RaceTimingTest, PulseGrowsToTwiceAndFades)
{
    RaceTiming::pulseActive = 1;
    RaceTiming::pulseScale = 4096;
    RaceTiming::pulseDir = 1;
    int32_t peak = 0;
    for (int32_t i = 0; i < 100 && RaceTiming::pulseActive; ++i) {
        RaceTiming::updatePulseScale();
        peak = std::max<int32_t>(peak, RaceTiming::pulseScale);
    }
    EXPECT_FALSE(RaceTiming::pulseActive);
    EXPECT_GE(peak, 2 * 8192);
}

TEST_F(RaceTimingTest, FallHeight)
{
    EXPECT_EQ(RaceTiming::fallHeight(1000, 0), 1000);
    EXPECT_EQ(RaceTiming::fallHeight(1000, 2000), 1000 - 50 * 2000 * 2000 / 200000);
    EXPECT_EQ(RaceTiming::fallHeight(0, 100000), -2500000); // 64-bit product
}

// The race's small timers: gauge, popup and pulse scales, the race clock's phases, the fall
// height, the far band and the camera lift and tilt of the race step.

#include "tests/game/race/RaceProgressFixture.h"

class RaceTimingTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        cGame::resetRaceTimers();
    }
};

TEST_F(RaceTimingTest, GaugeReachesItsTargetExactly)
{
    cGame::gaugePhase = 1;
    cGame::gaugeTarget = 1000;
    cGame::gaugeValue = 0;
    int32_t steps = 0;
    while (cGame::gaugePhase != 0 && steps < 100) {
        cGame::updateGauge(204);
        ++steps;
    }
    EXPECT_EQ(cGame::gaugeValue, 1000);
    EXPECT_EQ(cGame::gaugeOutputA, 30);
    // Emptying stops below 0 without being put back to 0.
    cGame::gaugePhase = -1;
    while (cGame::gaugePhase != 0 && steps < 200) {
        cGame::updateGauge(204);
        ++steps;
    }
    EXPECT_LT(cGame::gaugeValue, 0);
    EXPECT_EQ(cGame::gaugeOutputB, 0);
    // A gauge without a target shows nothing and divides by nothing.
    cGame::gaugePhase = -1;
    cGame::gaugeValue = 10;
    cGame::gaugeTarget = 0;
    cGame::updateGauge(1);
    EXPECT_EQ(cGame::gaugeOutputA, 0);
}

TEST_F(RaceTimingTest, ClockPhasesEndAfterFourSeconds)
{
    cGame::popupPendingCount = 3;
    cGame::startClockPhase();
    EXPECT_EQ(cGame::racePhase, 1);
    EXPECT_EQ(cGame::popupRunningTotal, 3);
    cGame::racePhase = 2;
    cGame::popupPendingCount = 2;
    int32_t frames = 0;
    while (cGame::racePhase != 0 && frames < 100) {
        cGame::stepRaceClock(204, false);
        ++frames;
    }
    // 16384 / 2040 per frame: the phase ends in the ninth frame.
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(cGame::popupRunningTotal, 5);
    // A fall turns phase 2 into 3 and restarts the clock.
    cGame::racePhase = 2;
    cGame::raceClock = 10000;
    cGame::stepRaceClock(204, true);
    EXPECT_EQ(cGame::racePhase, 3);
    EXPECT_EQ(cGame::raceClock, 0);
    EXPECT_EQ(cGame::popupDirB, 1);
}

TEST_F(RaceTimingTest, PulseGrowsToTwiceAndFades)
{
    cGame::pulseActive = 1;
    cGame::pulseScale = 4096;
    cGame::pulseDir = 1;
    int32_t peak = 0;
    for (int32_t i = 0; i < 100 && cGame::pulseActive; ++i) {
        cGame::updatePulseScale();
        peak = std::max<int32_t>(peak, cGame::pulseScale);
    }
    EXPECT_FALSE(cGame::pulseActive);
    EXPECT_GE(peak, 2 * 8192);
}

TEST_F(RaceTimingTest, FallHeight)
{
    EXPECT_EQ(cGame::fallHeight(1000, 0), 1000);
    EXPECT_EQ(cGame::fallHeight(1000, 2000), 1000 - 50 * 2000 * 2000 / 200000);
    EXPECT_EQ(cGame::fallHeight(0, 100000), -2500000); // 64-bit product
}

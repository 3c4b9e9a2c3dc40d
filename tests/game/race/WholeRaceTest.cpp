// Whole races on the headless harness: laps and the finish on a straight track, opponents that
// all finish in the order of the ranking, and replays that give the same trace.

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "game/machine/RaceStates.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceView.h"

#include <chrono>
#include <cstdio>
#include "tests/game/race/RaceHarness.h"
#include "tests/game/race/RaceProgressFixture.h"

using race_test::RaceHarness;

namespace {

using race_test::kN;
constexpr int32_t kIdleKey = 6;

}

class WholeRaceTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        makeRidingPlayer();
        makeField(5, 0);
        RaceStatics::raceOver = 0;
        RaceTiming::raceTimeMs = 0;
        GameState::frameCount = 0;
        GameState::frameCounter = 0;
    }

    // Taps a key nobody uses every 150 frames, so the idle rule never halves the speed.
    static void idleTaps(RaceHarness& h, int32_t frames)
    {
        for (int32_t f = 100; f < frames; f += 150)
            h.script[f].push_back({ kIdleKey, -1 });
    }

    std::vector<std::string> runRace(int64_t seed, int32_t frames)
    {
        RaceHarness h(seed);
        idleTaps(h, frames);
        h.start();
        h.run(frames);
        return h.trace;
    }
};

TEST_F(WholeRaceTest, LapsAndTheFinishOnAStraightTrack)
{
    RaceHarness h(42);
    idleTaps(h, 3000);
    h.start();
    cEntity* p = RaceStatics::player;
    int32_t lapOneFrame = -1;
    int32_t lapTwoFrame = -1;
    int32_t previousSegment = p->segment;
    int32_t segmentAtLapTwo = -1;
    int32_t wrapFrame = -1;
    while (h.frameNumber < 3000 && !RaceStatics::raceOver) {
        h.frame();
        if (previousSegment == kN - 1 && p->segment == 0 && wrapFrame < 0)
            wrapFrame = h.frameNumber;
        if (p->lap == 1 && lapOneFrame < 0)
            lapOneFrame = h.frameNumber;
        if (p->lap == 2 && lapTwoFrame < 0) {
            lapTwoFrame = h.frameNumber;
            segmentAtLapTwo = p->segment;
        }
        previousSegment = p->segment;
    }
    ASSERT_GT(lapOneFrame, 0) << h.trace.back();
    EXPECT_EQ(lapOneFrame, wrapFrame);
    ASSERT_GT(lapTwoFrame, lapOneFrame) << h.trace.back();
    EXPECT_EQ(segmentAtLapTwo, kN - 28);
    ASSERT_TRUE(RaceStatics::raceOver);
    // The race ends on the first grounded frame after the lap count is passed.
    EXPECT_EQ(h.endFrame, lapTwoFrame) << "the player was on the ground when it crossed";
    EXPECT_EQ(p->lap, 2);
}

TEST_F(WholeRaceTest, FarBandDriftsUpOverTheLap)
{
    RaceHarness h(42);
    idleTaps(h, 3000);
    h.start();
    // A panorama 130 high over a track whose top row is at 100: the band may go up to -30.
    RaceTiming::skyModuleHeight = 130;
    RaceView::trackTopY = 100;
    cEntity* p = RaceStatics::player;
    std::vector<int32_t> beforeStart, lapOne;
    while (h.frameNumber < 3000 && !RaceStatics::raceOver && p->lap < 2) {
        h.frame();
        if (h.frameNumber < 40)
            continue; // the camera pitch settles on the even slope first
        if (p->lap == 0)
            beforeStart.push_back(RaceTiming::farBandY);
        else if (p->lap == 1)
            lapOne.push_back(RaceTiming::farBandY);
    }
    ASSERT_FALSE(beforeStart.empty());
    ASSERT_GT(lapOne.size(), 10u);
    // Before the start line the band rests at its base; over the lap it rises steadily, by
    // 80 rows over a whole lap (about 43 over the 35 segments to the finish).
    for (int32_t y : beforeStart)
        EXPECT_EQ(y, beforeStart.front());
    EXPECT_GT(beforeStart.front(), 80);
    EXPECT_EQ(lapOne.front(), beforeStart.back());
    for (size_t i = 1; i < lapOne.size(); ++i)
        ASSERT_LE(lapOne[i], lapOne[i - 1]) << "frame " << i << " of the lap";
    EXPECT_LE(lapOne.back(), lapOne.front() - 40);
    EXPECT_GE(lapOne.back(), lapOne.front() - 80);
}

TEST_F(WholeRaceTest, ReplaysGiveTheSameTrace)
{
    std::vector<std::string> first = runRace(7, 400);
    std::vector<std::string> second = runRace(7, 400);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "frame " << i;
}

TEST_F(WholeRaceTest, OpponentsAllFinishInTheOrderOfTheRanking)
{
    SceneSelection::selectedEventSlot = 5;
    RaceHarness h(42);
    idleTaps(h, 4000);
    h.start();
    ASSERT_TRUE(RaceProgressStatics::opponentsEnabled);
    h.run(4000);
    ASSERT_TRUE(RaceStatics::raceOver) << h.trace.back();
    // Let the opponents still racing finish.
    RaceStatics::raceOver = 0;
    for (int32_t f = 0; f < 4000 && RaceProgressStatics::finishCount < 5; ++f) {
        RaceStatics::raceOver = 0;
        h.frame();
    }
    EXPECT_EQ(RaceProgressStatics::finishCount, 5) << h.trace.back();
    // The ranking kept by the pairwise passes agrees with the finishing order.
    for (int32_t k = 0; k < 5; ++k) {
        int32_t who = RaceProgressStatics::finishOrder->get(k);
        auto* o = static_cast<cEntity*>(static_cast<ObjectArray*>(RaceStatics::opponents)->get(who));
        EXPECT_EQ(o->racePosition, k) << "opponent " << who;
        EXPECT_GT(RaceProgressStatics::finishTimes->get(k), 0);
    }
}

TEST_F(WholeRaceTest, AttractModeHoldsTheOpponentsOnTheGrid)
{
    SceneSelection::selectedEventSlot = 5;
    // The game starts in attract mode: the opponents stay on the grid.
    RaceProgressStatics::menuAttract = 1;
    RaceHarness held(42);
    idleTaps(held, 300);
    held.start();
    auto opponent = [] { return static_cast<cEntity*>(static_cast<ObjectArray*>(RaceStatics::opponents)->get(0)); };
    const int32_t gridSegment = opponent()->segment;
    held.run(300);
    EXPECT_EQ(opponent()->segment, gridSegment);

    // Out of it (the main menu's first choice clears it), the same race's opponents ride.
    RaceProgressStatics::menuAttract = 0;
    RaceHarness racing(42);
    idleTaps(racing, 300);
    racing.start();
    racing.run(300);
    EXPECT_GT(opponent()->segment, gridSegment + 5);
}

TEST_F(WholeRaceTest, RaceFramesAllocateNothing)
{
    SceneSelection::selectedEventSlot = 5;
    RaceHarness h(42);
    idleTaps(h, 2000);
    h.start();
    h.run(10);
    // The trace itself lives outside the managed heap; the race step allocates no object.
    size_t before = objects().objectCount();
    auto t0 = std::chrono::steady_clock::now();
    h.run(400);
    auto t1 = std::chrono::steady_clock::now();
    EXPECT_EQ(objects().objectCount(), before);
    double perFrame = std::chrono::duration<double, std::nano>(t1 - t0).count() / 400.0;
    std::printf("race frame with the player and 5 opponents (harness, trace included): %.0f ns\n", perFrame);
}

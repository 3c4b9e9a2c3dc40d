// Races on loops shorter than the run-up to the start line or than the lap line's distance from
// the loop's end: the player starts ten segments before the start line wherever that lies round
// the loop, the grid one segment ahead of him; on a loop too short to hold the lap line the lap
// is counted at the loop's end, and the race ends for the player and every opponent.

#include "game/base/GameState.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/cEntity.h"
#include "runtime/Exceptions.h"
#include "tests/game/race/RaceHarness.h"
#include "tests/game/race/RaceProgressFixture.h"

using race_test::RaceHarness;

namespace {

// A key nobody uses, tapped now and then so that the idle rule never halves the speed.
constexpr int32_t kUnusedKey = 6;
constexpr int32_t kFrameLimit = 3000;

// Segments from (lapB, segB) to (lapA, segA) on a loop of n segments whose lap is counted at its
// end (n of 28 or less), where lap x n + segment is the distance from the first lap's start.
int32_t segmentsOn(int32_t n, int32_t lapA, int32_t segA, int32_t lapB, int32_t segB)
{
    return (lapA - lapB) * n + segA - segB;
}

}

class ShortRouteRaceTest : public RaceProgressTest {
protected:
    // A race against the five opponents of the first track's sixth event on a loop of n segments.
    void makeRace(int32_t n)
    {
        installTexts();
        track() = race_test::TrackBuilder(n, 22, 400);
        buildTrack();
        TrackTables::headingDivisor = 1;
        makePlayer(0, 0, 0);
        makeField(5, 5);
        RaceStatics::raceOver = 0;
        RaceTiming::raceTimeMs = 0;
        GameState::frameCount = 0;
        GameState::frameCounter = 0;
    }

    void rideToTheFinish(int32_t n, int32_t finishSegment)
    {
        // Each loop rides on its own, whatever the one before it left pending.
        tolv::clearPendingException();
        makeRace(n);
        RaceHarness h(42);
        for (int32_t f = 100; f < kFrameLimit; f += 150)
            h.script[f].push_back({ kUnusedKey, -1 });
        h.start();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        cEntity* p = RaceStatics::player;
        ASSERT_TRUE(RaceProgressStatics::opponentsEnabled);

        // Set up inside the loop, the run-up ten segments to the start line (lap 1, segment 0),
        // the grid a segment ahead.
        ASSERT_GE(p->segment, 0);
        ASSERT_LT(p->segment, n);
        if (n <= 28) {
            EXPECT_EQ(segmentsOn(n, 1, 0, p->lap, p->segment), 10);
        }
        for (int32_t i = 0; i < 5; ++i) {
            cEntity* o = opponent(i);
            ASSERT_GE(o->segment, 0);
            ASSERT_LT(o->segment, n);
            if (n <= 28) {
                EXPECT_EQ(segmentsOn(n, o->lap, o->segment, p->lap, p->segment), 1) << "opponent " << i;
            }
        }

        int32_t lapOneFrame = -1;
        int32_t lapTwoSegment = -1;
        while (h.frameNumber < kFrameLimit && !RaceStatics::raceOver && !tolv::exceptionPending()) {
            h.frame();
            if (p->lap == 1 && lapOneFrame < 0)
                lapOneFrame = h.frameNumber;
            if (p->lap == 2 && lapTwoSegment < 0)
                lapTwoSegment = p->segment;
        }
        ASSERT_EQ(tolv::exceptionPending(), nullptr) << h.trace.back();
        ASSERT_GT(lapOneFrame, 0) << h.trace.back();
        ASSERT_TRUE(RaceStatics::raceOver) << h.trace.back();
        EXPECT_EQ(p->lap, 2);
        EXPECT_EQ(lapTwoSegment, finishSegment);

        // The opponents ride on to the finish as well, each recorded once.
        for (int32_t f = 0; f < kFrameLimit && RaceProgressStatics::finishCount < 5 && !tolv::exceptionPending(); ++f) {
            RaceStatics::raceOver = 0;
            h.frame();
        }
        ASSERT_EQ(tolv::exceptionPending(), nullptr) << h.trace.back();
        EXPECT_EQ(RaceProgressStatics::finishCount, 5) << h.trace.back();
        std::vector<bool> seen(5, false);
        for (int32_t k = 0; k < RaceProgressStatics::finishCount; ++k) {
            int32_t who = RaceProgressStatics::finishOrder->get(k);
            ASSERT_TRUE(who >= 0 && who < 5 && !seen[who]) << "finish " << k << " is opponent " << who;
            seen[who] = true;
        }
    }
};

TEST_F(ShortRouteRaceTest, EveryLoopTheLoaderTakesRidesToTheFinish)
{
    // Where the player's lap 2 (the finish) begins: the lap line, or the loop's end on a loop too
    // short to hold the line 28 segments before its end.
    const std::pair<int32_t, int32_t> cases[] = { { 1, 0 }, { 5, 0 }, { 9, 0 }, { 12, 0 }, { 28, 0 }, { 29, 1 } };
    for (const auto& [n, finishSegment] : cases) {
        SCOPED_TRACE(n);
        rideToTheFinish(n, finishSegment);
    }
}

TEST_F(ShortRouteRaceTest, AnEscortPutsAnOpponentTenSegmentsBackInsideAShortLoop)
{
    // On a loop of five segments, an opponent three wraps behind the player in a rider state is
    // put ten segments behind him: two wraps back, on his own segment.
    constexpr int32_t n = 5;
    makeRace(n);
    RaceSetup::initRace();
    cEntity* p = RaceStatics::player;
    p->reset(1, 2, 0, 0);
    p->speed = 0;
    p->targetSpeed = 0;
    RaceProgressStatics::opponentsAhead = 0;
    cEntity* o = opponent(0);
    o->reset(-2, 0, 0, 0);
    o->active = true;
    o->inState = true;
    o->updateAi(race_test::kFrame);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_EQ(o->segment, 2);
    EXPECT_EQ(segmentsOn(n, o->lap, o->segment, p->lap, p->segment), -10);
}

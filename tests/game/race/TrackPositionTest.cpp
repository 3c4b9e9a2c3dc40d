// Track positions: the carry per 256, forks and joins, the lap rule, the fork branch, the loop
// distance, the race positions of a pair and the projection into a visible row.

#include "game/data/TrackTables.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/TrackModel.h"
#include "game/race/cEntity.h"
#include "game/render/RenderStatics.h"
#include "game/race/RaceView.h"
#include "tests/game/race/RaceProgressFixture.h"

using race_test::TrackTablesBuilder;

namespace {

using race_test::kN;

}

class TrackPositionTest : public RaceProgressTest { };

TEST_F(TrackPositionTest, AdvanceCarriesOncePer256)
{
    TrackTablesBuilder(kN).install();
    cEntity* e = entityAt(cEntity::kOpponent, 1, 10, 0);
    e->advance(300);
    EXPECT_EQ(e->segment, 11);
    EXPECT_EQ(e->subPosition, 44);
    e->advance(256 * 5 + 10);
    EXPECT_EQ(e->segment, 16);
    EXPECT_EQ(e->subPosition, 54);
    e->advance(-55);
    EXPECT_EQ(e->segment, 15);
    EXPECT_EQ(e->subPosition, 255);
    EXPECT_EQ(e->lap, 1);
}

TEST_F(TrackPositionTest, LapRule)
{
    TrackTablesBuilder(kN).install();
    struct Case {
        int32_t lap, segment, sub, distance;
        int32_t lapAfter, segmentAfter, subAfter;
    } cases[] = {
        { 0, kN - 1, 200, 100, 1, 0, 44 },          // lap 0 -> 1 on the wrap
        { -1, kN - 1, 200, 100, 0, 0, 44 },         // backed over the wrap on lap 0: the lap comes back
        { 0, kN - 30, 0, 256 * 2, 0, kN - 28, 0 },   // lap 0 does not count the line
        { 1, kN - 29, 100, 200, 2, kN - 28, 44 },    // lap 1 -> 2 on reaching N - 28
        { 2, kN - 1, 250, 10, 2, 0, 4 },             // later wraps change nothing
        { 1, 0, 10, -20, 0, kN - 1, 246 },           // backward over the wrap lowers the lap
        { 0, 0, 10, -20, -1, kN - 1, 246 },
        { 1, 5, 0, -256 * 6, 0, kN - 1, 0 },
        { 2, 0, 10, -20, 1, kN - 1, 246 },           // on every lap
        { 3, 2, 0, -256 * 4, 2, kN - 2, 0 },
    };
    for (const Case& c : cases) {
        cEntity* e = entityAt(cEntity::kOpponent, c.lap, c.segment, c.sub);
        e->advance(c.distance);
        EXPECT_EQ(e->lap, c.lapAfter) << c.lap << " " << c.segment << " " << c.distance;
        EXPECT_EQ(e->segment, c.segmentAfter) << c.lap << " " << c.segment << " " << c.distance;
        EXPECT_EQ(e->subPosition, c.subAfter) << c.lap << " " << c.segment << " " << c.distance;
    }
}

TEST_F(TrackPositionTest, LapLineCrossedBackAndForthCountsOnce)
{
    TrackTablesBuilder(kN).install();
    cEntity* e = entityAt(cEntity::kOpponent, 1, kN - 29, 200);
    e->advance(80);
    ASSERT_EQ(e->lap, 2);
    ASSERT_EQ(e->segment, kN - 28);
    for (int32_t i = 0; i < 5; ++i) {
        e->advance(-80);
        EXPECT_EQ(e->lap, 1);
        EXPECT_EQ(e->segment, kN - 29);
        e->advance(80);
        EXPECT_EQ(e->lap, 2);
        EXPECT_EQ(e->segment, kN - 28);
    }
    // Parked opponents jump two segments at a time.
    e->advance(-512);
    e->advance(512);
    e->advance(512);
    EXPECT_EQ(e->lap, 2);
    EXPECT_EQ(e->segment, kN - 26);
}

TEST_F(TrackPositionTest, ForksAndJoins)
{
    TrackTablesBuilder b(kN);
    // Fork at 10: left 11..14, right 15..18, both join to 19.
    b.fork(10, 10, 11, 15, 14, 18, 19, 0);
    b.install();
    struct Case {
        int32_t lateral, segment, distance, segmentAfter;
    } cases[] = {
        { 0, 10, 256, 11 },        // lateral 0 takes the left branch
        { -40, 10, 256, 11 },
        { 1, 10, 256, 15 },        // right of the centre line: the right branch
        { 0, 14, 256, 19 },        // the end of the left branch joins
        { 0, 18, 256, 19 },
        { 5, 9, 256 * 6, 19 },     // several segments in one step take the fork and the join
        { -5, 9, 256 * 5 + 3, 14 },
    };
    for (const Case& c : cases) {
        cEntity* e = entityAt(cEntity::kOpponent, 1, c.segment, 0);
        e->lateral = c.lateral;
        e->advance(c.distance);
        EXPECT_EQ(e->segment, c.segmentAfter) << c.lateral << " " << c.segment << " " << c.distance;
    }
    // Going backward never follows the branches.
    cEntity* e = entityAt(cEntity::kOpponent, 1, 15, 0);
    e->advance(-1);
    EXPECT_EQ(e->segment, 14);
    // A taken fork also restarts the sweep there.
    cEntity* f = entityAt(cEntity::kOpponent, 1, 10, 200);
    f->prevSegment = 10;
    f->advance(100);
    EXPECT_EQ(f->prevSegment, 11);
}

TEST_F(TrackPositionTest, ForkBranch)
{
    TrackTablesBuilder b(kN);
    b.fork(10, 10, 11, 15, 14, 18, 19, 0);
    b.install();
    cEntity* e = entityAt(cEntity::kOpponent, 1, 0, 0);
    EXPECT_EQ(e->forkBranch(10), 0);
    EXPECT_EQ(e->forkBranch(11), -1);
    EXPECT_EQ(e->forkBranch(14), -1);
    EXPECT_EQ(e->forkBranch(15), 1);
    EXPECT_EQ(e->forkBranch(18), 1);
    EXPECT_EQ(e->forkBranch(19), 0);
    TrackTablesBuilder(kN).install();
    EXPECT_EQ(e->forkBranch(12), 0);
}

TEST_F(TrackPositionTest, TrackDistance)
{
    TrackTablesBuilder(kN).install();
    struct Case {
        int32_t lapA, segA, subA, lapB, segB, subB, expected;
    } cases[] = {
        { 1, 10, 20, 1, 8, 200, 2 * 256 - 180 },
        { 1, 8, 200, 1, 10, 20, -(2 * 256 - 180) },
        { 2, 0, 10, 1, kN - 1, 250, 16 },  // just past the loop's end against just before it
        { 1, kN - 1, 250, 2, 0, 10, -16 },
        { 3, 5, 0, 1, 5, 0, 0 },           // whole laps fold away above half a loop
        { 1, kN - 30, 0, 2, kN - 27, 0, -3 * 256 },  // the lap line between: one counted, no wrap
        { 2, kN - 27, 0, 1, kN - 30, 0, 3 * 256 },
        { 2, 3, 0, 2, kN - 27, 0, 30 * 256 },        // past the line and past the wrap, same lap
    };
    for (const Case& c : cases) {
        cEntity* a = entityAt(cEntity::kOpponent, c.lapA, c.segA, c.subA);
        cEntity* b = entityAt(cEntity::kOpponent, c.lapB, c.segB, c.subB);
        EXPECT_EQ(cEntity::trackDistance(a, b), c.expected);
        EXPECT_EQ(cEntity::previousTrackDistance(a, b), c.expected);
    }
}

TEST_F(TrackPositionTest, RankPairs)
{
    TrackTablesBuilder(kN).install();
    struct Case {
        int32_t lapA, segA, subA, posA;
        int32_t lapB, segB, subB, posB;
        int32_t posAAfter;
    } cases[] = {
        { 1, 10, 0, 3, 1, 9, 0, 1, 1 },   // a ahead with the larger number: exchanged
        { 1, 10, 0, 1, 1, 9, 0, 3, 1 },   // already in order
        { 2, 0, 0, 4, 1, 50, 0, 0, 0 },   // the lap decides first
        { 1, 9, 5, 0, 1, 9, 6, 2, 2 },    // the sub-position decides last
        { 1, 9, 5, 0, 1, 9, 5, 2, 2 },    // a tie gives the smaller number to the second
        { 1, 9, 5, 2, 1, 9, 5, 0, 2 },
    };
    for (const Case& c : cases) {
        cEntity* a = entityAt(cEntity::kOpponent, c.lapA, c.segA, c.subA);
        cEntity* b = entityAt(cEntity::kOpponent, c.lapB, c.segB, c.subB);
        a->racePosition = c.posA;
        b->racePosition = c.posB;
        cEntity::updateRankPair(a, b);
        EXPECT_EQ(a->racePosition, c.posAAfter);
        EXPECT_EQ(a->racePosition + b->racePosition, c.posA + c.posB);
    }
}

// Opponents home rank by their places on the track like the others: the finishing order has no
// say, so one that stops after the line is passed by those coming home after it.
TEST_F(TrackPositionTest, RankPairsOfFinishedOpponentsFollowTheTrack)
{
    TrackTablesBuilder(kN).install();
    RaceProgressStatics::finishOrder = intArray({ 3, 1, 0, 0, 0 });
    RaceProgressStatics::finishCount = 2;
    struct Case {
        int32_t phaseA, lapA, segA, posA;
        int32_t phaseB, lapB, segB, posB;
        int32_t posAAfter;
    } cases[] = {
        { 3, 2, kN - 27, 0, 1, 2, kN - 20, 1, 1 },  // first home, passed while stopped: second now
        { 1, 2, kN - 20, 1, 3, 2, kN - 27, 0, 0 },
        { 1, 2, kN - 24, 1, 2, 2, kN - 10, 3, 3 },  // home, but behind one that came home later
        { 2, 2, kN - 10, 1, 4, 1, kN - 40, 2, 1 },  // one home, one still racing: the lap decides
    };
    for (const Case& c : cases) {
        cEntity* a = entityAt(cEntity::kOpponent, c.lapA, c.segA, 0);
        cEntity* b = entityAt(cEntity::kOpponent, c.lapB, c.segB, 0);
        a->aiPhase = c.phaseA;
        b->aiPhase = c.phaseB;
        a->racePosition = c.posA;
        b->racePosition = c.posB;
        cEntity::updateRankPair(a, b);
        EXPECT_EQ(a->racePosition, c.posAAfter) << "opponents " << c.phaseA << " and " << c.phaseB;
    }
}

TEST_F(TrackPositionTest, RankPairsSortFiveRiders)
{
    TrackTablesBuilder(kN).install();
    std::vector<cEntity*> riders;
    const int32_t segments[5] = { 3, 20, 7, 20, 11 };
    const int32_t subs[5] = { 0, 100, 0, 50, 0 };
    for (int32_t i = 0; i < 5; ++i) {
        riders.push_back(entityAt(cEntity::kOpponent, 1, segments[i], subs[i]));
        riders.back()->racePosition = i;
    }
    for (int32_t pass = 0; pass < 3; ++pass)
        for (int32_t i = 0; i < 5; ++i)
            for (int32_t j = i + 1; j < 5; ++j)
                cEntity::updateRankPair(riders[i], riders[j]);
    EXPECT_EQ(riders[1]->racePosition, 0);
    EXPECT_EQ(riders[3]->racePosition, 1);
    EXPECT_EQ(riders[4]->racePosition, 2);
    EXPECT_EQ(riders[2]->racePosition, 3);
    EXPECT_EQ(riders[0]->racePosition, 4);
}

TEST_F(TrackPositionTest, PlayerAdvanceScrollsTheBackground)
{
    TrackTablesBuilder b(kN);
    b.curve(5, 30).divisor(4);
    b.install();
    TrackModel::backgroundScroll = 0;
    cEntity* p = entityAt(cEntity::kPlayer, 1, 5, 0);
    p->advance(100);
    EXPECT_EQ(TrackModel::backgroundScroll, 30 * 100 / 4);
    cEntity* o = entityAt(cEntity::kOpponent, 1, 5, 0);
    o->advance(100);
    EXPECT_EQ(TrackModel::backgroundScroll, 750);
    // A track without a divisor does not scroll (and divides by nothing).
    TrackTables::headingDivisor = 0;
    p->advance(100);
    EXPECT_EQ(TrackModel::backgroundScroll, 750);
}

TEST_F(TrackPositionTest, ProjectToScreen)
{
    TrackTablesBuilder(kN).install();
    RaceView::rowX = intArray({ 0, -100 });
    RaceView::rowZ = intArray({ -10, 400 });
    RaceView::rowY = intArray({ 0, -50 });
    RaceView::rowStepX = intArray({ 0, 0 });
    RaceView::rowStepZ = intArray({ 4096, 4096 });
    RaceView::rowStepY = intArray({ 0, 0 });
    RaceView::rowDrop = intArray({ 0, 8 });
    RaceView::focalLength = 160;
    RaceView::horizonY = 340;
    cEntity* e = entityAt(cEntity::kOpponent, 1, 4, 0);
    e->screenX = 7;
    EXPECT_FALSE(e->projectToScreen(0)); // depth -10 + 0: behind the near plane
    EXPECT_EQ(e->screenX, 7);
    e->subPosition = 100;
    e->lateral = 300;
    e->height = 20;
    ASSERT_TRUE(e->projectToScreen(1));
    int32_t depth = 500;
    EXPECT_EQ(e->screenX, 160 * 200 / depth + 320);
    int32_t ground = 8 - 50;
    EXPECT_EQ(e->groundY, 340 - 160 * ground / depth);
    EXPECT_EQ(e->screenY, 340 - 160 * (ground + 20) / depth);
    EXPECT_EQ(e->scale, 300 * 4096 / depth);
    // The player's body leaves out the row's drop.
    cEntity* p = entityAt(cEntity::kPlayer, 1, 4, 100);
    p->height = 20;
    ASSERT_TRUE(p->projectToScreen(1));
    EXPECT_EQ(p->screenY, 340 - 160 * (ground + 20 - 8) / depth);
}

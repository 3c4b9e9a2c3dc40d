// The race entity record: construction, reset, the copy an opponent is made with, steering and
// dodging targets, track edges, pass bookkeeping and the track-object carrier.

#include "game/base/Career.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceFixture.h"

using race_test::kFrame;

class EntityLifecycleTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        track() = race_test::TrackBuilder(64, 22, 200);
        buildTrack();
    }
};

TEST_F(EntityLifecycleTest, ConstructionValues)
{
    cEntity* e = cEntity::create(static_cast<int8_t>(-4));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, -4); // the kind byte is sign-extended
    EXPECT_TRUE(e->visible);
    EXPECT_EQ(e->followDir, 1);
    EXPECT_EQ(e->anim, -1);
    EXPECT_EQ(e->turnRate, 600 * 4096);
    EXPECT_EQ(e->turnRateB, 600 * 4096);
    ASSERT_NE(e->gearSpeeds, nullptr);
    EXPECT_EQ(e->gearSpeeds->count(), 5);
    EXPECT_EQ(e->params, nullptr);
    EXPECT_FALSE(e->active);
}

TEST_F(EntityLifecycleTest, ResetPlacesAndClears)
{
    cEntity* p = makePlayer(10, 0, 1);
    p->speed = 5000;
    p->height = 40;
    p->grinding = true;
    p->gear = 2;
    p->turnAngle = 9999;
    RaceStatics::ridingMode = 1;
    Entity::bankAngle = 77;
    p->reset(1, 10, 0, 300);
    // 300 units from sub-position 0: one segment on, at 44.
    EXPECT_EQ(p->segment, 11);
    EXPECT_EQ(p->subPosition, 44);
    EXPECT_EQ(p->prevSegment, 11);
    EXPECT_EQ(p->prevSubPosition, 44);
    EXPECT_EQ(p->speed, 0);
    EXPECT_EQ(p->height, 0);
    EXPECT_FALSE(p->grinding);
    EXPECT_EQ(p->gear, 1);
    EXPECT_EQ(p->turnAngle, 0);
    EXPECT_EQ(p->targetSpeed, race_test::riderSpeed(26));
    EXPECT_EQ(p->maxLateralSpeed, 4000);
    EXPECT_EQ(p->aiAction, -1);
    EXPECT_EQ(RaceStatics::ridingMode, 0);
    EXPECT_EQ(Entity::bankAngle, 0);
    EXPECT_EQ(cEntity::blinkTimer, Entity::blinkTimeStraight);
}

TEST_F(EntityLifecycleTest, CopyFromMakesOwnTables)
{
    cEntity* p = makePlayer();
    p->coastDecel = 777;
    p->paramByte = -3;
    cEntity* o = cEntity::create(cEntity::kOpponent);
    o->copyFrom(p);
    // The level load halves element 13 of each opponent afterwards.
    o->params->set(cEntity::kParamLength, static_cast<int16_t>(o->params->get(cEntity::kParamLength) / 2));
    EXPECT_NE(o->params, p->params);
    EXPECT_NE(o->gearSpeeds, p->gearSpeeds);
    EXPECT_NE(o->speedTable, p->speedTable);
    EXPECT_EQ(o->params->get(cEntity::kParamLength), 100);
    EXPECT_EQ(p->params->get(cEntity::kParamLength), 200);
    p->params->set(2, 1);
    p->gearSpeeds->set(1, 1);
    EXPECT_EQ(o->params->get(2), 4000);
    EXPECT_EQ(o->gearSpeeds->get(1), race_test::riderSpeed(26));
    EXPECT_EQ(o->coastDecel, 777);
    EXPECT_EQ(o->paramByte, -3);
    EXPECT_EQ(o->maxLateralSpeed, 4000);
}

TEST_F(EntityLifecycleTest, SteerTowardHasADeadZoneOnEitherSide)
{
    cEntity* p = makePlayer();
    struct Case {
        int32_t lateral, target, expected;
    } cases[] = {
        { 100, 100, 0 },
        { 95, 100, 0 },       // within a tenth of the target
        { 80, 100, 4000 },
        { 120, 100, -4000 },
        { -295, -300, 0 },    // left of the centre line too
        { -250, -300, -4000 },
        { 0, -300, -4000 },
    };
    for (const Case& c : cases) {
        p->lateral = c.lateral;
        EXPECT_EQ(p->steerToward(c.target), c.expected) << c.lateral << " -> " << c.target;
    }
}

TEST_F(EntityLifecycleTest, DodgeValue)
{
    cEntity* p = makePlayer();
    p->lateral = 50;
    EXPECT_EQ(p->dodgeValue(0), -200);
    p->lateral = 150;
    EXPECT_EQ(p->dodgeValue(0), 150);
    p->lateral = -40;
    EXPECT_EQ(p->dodgeValue(-10), 190);
}

TEST_F(EntityLifecycleTest, CheckTrackEdges)
{
    cEntity* p = makePlayer();
    p->params->set(8, 20);
    struct Case {
        int32_t lateral, overlap, side;
    } cases[] = {
        { -190, 1, 1 },
        { -230, 2, 1 },
        { 0, 0, 0 },
        { 185, 1, 2 },
        { 260, 2, 2 },
    };
    for (const Case& c : cases) {
        p->edgeSide = 0;
        p->lateral = c.lateral;
        p->checkTrackEdges();
        EXPECT_EQ(p->edgeOverlap, c.overlap) << c.lateral;
        EXPECT_EQ(p->edgeSide, c.side) << c.lateral;
    }
    // A lean widens the rider by 6 a step.
    p->lateral = -170;
    p->lean = -2;
    p->checkTrackEdges();
    EXPECT_EQ(p->edgeOverlap, 1);
}

TEST_F(EntityLifecycleTest, CarriedTrackObjectRisesAndSinks)
{
    cEntity* p = makePlayer(20, 100);
    p->height = 30;
    cEntity* o = cEntity::create(cEntity::kTrackObject);
    o->active = true;
    o->followTimer = Entity::followTime;
    int32_t half = Entity::followTime / 2;
    // Step until half the carry time has passed.
    o->followPlayer(half);
    EXPECT_EQ(o->segment, 20);
    EXPECT_EQ(o->subPosition, 100);
    EXPECT_EQ(o->height, 30 + 240); // the first step measures the time before it
    o->followPlayer(half);
    EXPECT_EQ(o->height, 30 + 240 + 150);
    o->followPlayer(Entity::followTime - 2 * half);
    EXPECT_TRUE(o->active);
    o->followPlayer(kFrame);
    EXPECT_EQ(o->height, 30 + 240);
    EXPECT_FALSE(o->active);
}

TEST_F(EntityLifecycleTest, LoopDistanceWrapsToTheNearerWay)
{
    // 64 segments: 60 -> 2 on the next lap is 6 segments ahead, not 58 behind.
    EXPECT_EQ(cEntity::loopSegments(2, 2, 1, 60), 6);
    EXPECT_EQ(cEntity::loopDistance(2, 2, 10, 1, 60, 200), 6 * 256 - 190);
    EXPECT_EQ(cEntity::loopSegments(1, 10, 1, 10), 0);
}

TEST_F(EntityLifecycleTest, RailDistanceAddsToTheStatistic)
{
    cEntity* p = makePlayer(10, 20);
    RaceStatics::railStartPosition = 5 * 256;
    RaceStatics::railStartMarker = -1;
    p->addRailDistance();
    EXPECT_EQ(RaceStatics::railDistance, 5 * 256 + 20);
    EXPECT_EQ(static_cast<IntArray*>(Career::raceStats)->get(9), 5 * 256 + 20);
    p->fallen = true;
    p->addRailDistance();
    EXPECT_EQ(RaceStatics::railDistance, 0);
    EXPECT_EQ(static_cast<IntArray*>(Career::raceStats)->get(9), 5 * 256 + 20);
}

TEST_F(EntityLifecycleTest, PassesAreCountedByTrackDistance)
{
    // The track has no forks: the signed distance is a's position along it minus b's.
    cEntity* p = makePlayer(10, 200, 1);
    cEntity* o = cEntity::create(cEntity::kOpponent);
    o->copyFrom(p);
    o->lap = 1;
    o->segment = 11;
    o->subPosition = 10;
    o->behindPlayer = true;
    RaceProgressStatics::lapCount = 1;
    RaceProgressStatics::opponentCount = 5;
    RaceProgressStatics::opponentsAhead = 2;
    p->fallen = true;
    // A segment ahead at a smaller sub-position is ahead: the opponent passed the fallen player.
    o->updatePlayerPass();
    EXPECT_FALSE(o->behindPlayer);
    EXPECT_EQ(RaceProgressStatics::opponentsAhead, 3);
    EXPECT_EQ(Entity::passedWhileDown, 1);
    o->updatePlayerPass();
    EXPECT_EQ(Entity::passedWhileDown, 1);
    // The player jumps over it and is ahead again.
    p->fallen = false;
    p->segment = 12;
    p->airborne = true;
    p->height = 100;
    o->updatePlayerPass();
    EXPECT_TRUE(o->behindPlayer);
    EXPECT_EQ(RaceProgressStatics::opponentsAhead, 2);
    EXPECT_TRUE(p->animFlags[cEntity::kJumpedOverRider]);
}

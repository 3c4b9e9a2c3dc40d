// Race set-up and opponent control: the grid, the base speeds, the camera behind the player, the
// distance states, the pack, the speed floor and the finishing order.

#include "classlib/util/Random.h"
#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/MainMenu.h"
#include "game/machine/RaceStates.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/cEntity.h"
#include "game/render/RenderStatics.h"
#include "game/race/RaceView.h"
#include "game/race/TrickScoring.h"
#include "tests/game/race/RaceProgressFixture.h"

namespace {

using race_test::kN;

}

class RaceSetupTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        // Event 5 of track 0 is a race against opponents (kind 4).
        makeOpponentRace();
    }
};

TEST_F(RaceSetupTest, PlayerAndCameraBeforeTheStartLine)
{
    RaceSetup::initRace();
    cEntity* p = RaceStatics::player;
    EXPECT_EQ(p->lap, 0);
    EXPECT_EQ(p->segment, kN - 10);
    EXPECT_EQ(p->subPosition, 255);
    EXPECT_EQ(p->balance, 200);
    EXPECT_EQ(p->gear, 0);
    EXPECT_EQ(p->effectAnim, -1);
    EXPECT_EQ(p->anim, 3);
    // 255 - 300 = -45 becomes 211 on the previous segment.
    EXPECT_EQ(RaceView::cameraSegment, kN - 11);
    EXPECT_EQ(RaceView::cameraSubPosition, 211);
    EXPECT_EQ(RaceView::focalLength, 160);
    EXPECT_EQ(RaceView::cameraDistance, 1280);
    EXPECT_EQ(RaceView::horizonY, 340);
    EXPECT_EQ(RaceProgressStatics::lapCount, 1);
    EXPECT_EQ(RaceProgressStatics::opponentsAhead, 5);
    EXPECT_EQ(RaceProgressStatics::finishCount, 0);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(RaceProgressStatics::finishOrder->get(i), i);
        EXPECT_EQ(RaceProgressStatics::finishTimes->get(i), -1);
    }
}

TEST_F(RaceSetupTest, RestartLeavesNoTrickNamesNorTheCameraLatchAndSetsTheFarBand)
{
    // The last combination of a race still names its tricks when the race restarts ...
    TrickScoring::initTrickScoring();
    TrickScoring::trickNames->set(0, tolv::newString("Backflip"));
    TrickScoring::trickNames->set(1, tolv::newString("Method"));
    TrickScoring::trickNameTime = 6;
    // ... and the styled kicker it rode has eased the camera once.
    cEntity::surfaceCameraSet = true;
    RaceSetup::initRace();
    for (int32_t i = 0; i < TrickScoring::kTrickLines; ++i) {
        Object* line = TrickScoring::trickNames->get(i);
        EXPECT_TRUE(line == nullptr || static_cast<String*>(line)->length() == 0) << "line " << i;
    }
    EXPECT_EQ(TrickScoring::trickNameTime, -1);
    EXPECT_FALSE(cEntity::surfaceCameraSet) << "a styled surface of the last race keeps the camera latched";
    EXPECT_EQ(RaceTiming::farBandBase, 100);
    EXPECT_EQ(RaceTiming::farBandSpan, 80);
}

TEST_F(RaceSetupTest, OpponentGridAndBaseSpeedsForSeed42)
{
    CoreMaths::random = java_util_Random::create(42);
    RaceSetup::initRace();
    ASSERT_TRUE(RaceProgressStatics::opponentsEnabled);
    cEntity* p = RaceStatics::player;
    int32_t w = 2 * (24 + 6);
    const int32_t laterals[5] = { -3 * w, -2 * w, -w, w, 2 * w };
    java_util_Random* expected = java_util_Random::create(42);
    int32_t p1 = p->gearSpeeds->get(1);
    for (int32_t i = 0; i < 5; ++i) {
        cEntity* o = opponent(i);
        EXPECT_EQ(o->segment, p->segment + 1);
        EXPECT_EQ(o->lap, 0);
        EXPECT_EQ(o->subPosition, 0);
        EXPECT_EQ(o->lateral, laterals[i]);
        EXPECT_EQ(o->aiTargetLateral, laterals[i]);
        EXPECT_TRUE(o->aiActionLocked);
        EXPECT_EQ(o->balanceMax, 700);
        // Level on the grid: every pair is a tie, and a tie gives the second rider the smaller
        // number, so the order comes out reversed.
        EXPECT_EQ(o->racePosition, 4 - i);
        EXPECT_EQ(o->aiPhase, i);
        int32_t r = expected->nextInt();
        int32_t bonus = ((r < 0 ? -r : r) % 5) * 10;
        EXPECT_EQ(o->aiBaseSpeed, ((5 - i + 1300 / 15 + bonus + 27) * p1) >> 5) << i;
    }
    // The grid races from the start while the pack count stays 0.
    EXPECT_EQ(RaceProgressStatics::activeOpponents, 0);
}

TEST_F(RaceSetupTest, InitRaceTwiceDiffersOnlyInTheRandomBonus)
{
    RaceSetup::initRace();
    std::vector<int32_t> first;
    for (int32_t i = 0; i < 5; ++i)
        first.push_back(opponent(i)->lateral * 1000 + opponent(i)->racePosition);
    RaceStatics::player->lap = 3;
    RaceTiming::raceFrame = 99;
    RaceSetup::initRace();
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(opponent(i)->lateral * 1000 + opponent(i)->racePosition, first[i]);
    EXPECT_EQ(RaceStatics::player->lap, 0);
    EXPECT_EQ(RaceTiming::raceFrame, 0);
}

TEST_F(RaceSetupTest, AFallOfOneRaceIsNotCountedInTheNext)
{
    RaceSetup::initRace();
    RaceStatics::player->setState(cEntity::kRiderFall, -1);
    ASSERT_EQ(RaceStatics::fallCount, 1);
    RaceSetup::initRace();
    EXPECT_EQ(RaceStatics::fallCount, 0) << "the new race starts with the last one's fall counted";
}

TEST_F(RaceSetupTest, OtherEventsPlaceNoOpponents)
{
    SceneSelection::selectedEventSlot = 0;
    RaceSetup::initRace();
    EXPECT_FALSE(RaceProgressStatics::opponentsEnabled);
    EXPECT_FALSE(opponent(0)->active);
}

TEST_F(RaceSetupTest, DistanceStates)
{
    RaceSetup::initRace();
    cEntity* p = RaceStatics::player;
    p->reset(1, 30, 0, 0);
    struct Case {
        int32_t d;
        int32_t state;
    } cases[] = {
        { 3584 + 501, 2 }, { 3584 + 500, 8 }, { 3585, 8 }, { 3584, 0 }, { 513, 0 }, { 512, 1 }, { 257, 1 },
        { 256, 4 }, { 65, 4 }, { 64, 7 }, { 0, 7 }, { -63, 7 }, { -64, 5 }, { -255, 5 }, { -256, 3 },
        { -1011, 3 }, { -1012, 9 }, { -3000, 9 },
    };
    for (const Case& c : cases) {
        cEntity* o = opponent(0);
        int32_t pos = 30 * 256 + c.d;
        o->reset(1, pos >> 8, pos & 255, 0);
        o->active = true;
        o->aiActionLocked = true;
        o->updateAi(race_test::kFrame);
        EXPECT_EQ(o->aiAction, c.state) << c.d;
    }
}

TEST_F(RaceSetupTest, EventTypeOneForcesStateZero)
{
    RaceSetup::initRace();
    RaceSetup::eventType = 1;
    cEntity* o = opponent(2);
    o->reset(1, RaceStatics::player->segment - 5, 0, 0);
    o->active = true;
    o->updateAi(race_test::kFrame);
    EXPECT_EQ(o->aiAction, 0);
    RaceSetup::eventType = 0;
}

TEST_F(RaceSetupTest, FarAheadRacingOpponentLeavesThePack)
{
    RaceSetup::initRace();
    RaceStatics::player->reset(1, 10, 0, 0);
    cEntity* o = opponent(1);
    o->reset(1, 10 + 16, 0, 0);
    o->active = true;
    o->aiActionLocked = true;
    RaceProgressStatics::activeOpponents = 3;
    o->updateAi(race_test::kFrame);
    EXPECT_EQ(o->aiAction, 2);
    EXPECT_FALSE(o->aiActionLocked);
    EXPECT_EQ(RaceProgressStatics::activeOpponents, 2);
}

TEST_F(RaceSetupTest, SpeedFloorAndFinishedOpponents)
{
    RaceSetup::initRace();
    RaceStatics::player->reset(1, 10, 0, 0);
    RaceStatics::player->gear = 1;
    cEntity* o = opponent(0);
    // Far behind and parked: the target would be far above; ahead in sight it is lower.
    o->reset(1, 10 + 13, 0, 0);
    o->active = true;
    o->aiActionLocked = true;
    o->aiTimerB = race_units::ms(20000);
    RaceProgressStatics::opponentsAhead = 3;
    o->updateAi(race_test::kFrame);
    EXPECT_GE(o->targetSpeed, o->aiBaseSpeed >> 2);
    // A finished opponent stops.
    cEntity* f = opponent(3);
    f->reset(2, 5, 0, 0);
    f->active = true;
    f->updateAi(race_test::kFrame);
    EXPECT_EQ(f->targetSpeed, 0);
    EXPECT_EQ(f->gear, 0);
}

TEST_F(RaceSetupTest, EachOpponentFinishesOnce)
{
    RaceSetup::initRace();
    RaceStatics::player->reset(1, 10, 0, 0);
    RaceTiming::raceTimeMs = 61000;
    cEntity* o = opponent(4);
    // Just before the lap line on lap 1, fast enough to cross it in this step.
    auto crossTheLine = [&] {
        o->reset(1, kN - 29, 250, 0);
        o->active = true;
        o->speed = race_units::kmh(50);
        o->targetSpeed = o->speed;
        o->updateAi(race_test::kFrame);
    };
    crossTheLine();
    ASSERT_EQ(o->lap, 2);
    EXPECT_EQ(RaceProgressStatics::finishCount, 1);
    EXPECT_EQ(RaceProgressStatics::finishOrder->get(0), 4);
    EXPECT_EQ(RaceProgressStatics::finishTimes->get(0), 61000);
    // Crossing the line again records nothing new.
    crossTheLine();
    ASSERT_EQ(o->lap, 2);
    EXPECT_EQ(RaceProgressStatics::finishCount, 1);
    EXPECT_EQ(RaceProgressStatics::finishOrder->get(1), 1);
}

TEST_F(RaceSetupTest, AFinishIsRecordedOnTheStepThatCrossesTheLine)
{
    RaceSetup::initRace();
    RaceStatics::player->reset(1, 10, 0, 0);
    RaceTiming::raceTimeMs = 61000;
    // Already past the lap line when its step starts, at its own previous lap: no crossing.
    cEntity* o = opponent(2);
    o->reset(2, kN - 20, 0, 0);
    o->active = true;
    o->updateAi(race_test::kFrame);
    EXPECT_EQ(o->lap, 2);
    EXPECT_EQ(RaceProgressStatics::finishCount, 0);
}

TEST_F(RaceSetupTest, DistanceStatesAcrossTheLapLine)
{
    // The lap rises on the lap line, 28 segments before the loop's end: a rider between the line
    // and the end has one lap more than one just before the line, yet is only a few segments on.
    // Each opponent races in the pack; the player's previous place is where his step started.
    struct Case {
        const char* name;
        int32_t pLap, pSegment, pSub, oLap, oSegment, oSub;
        int32_t state;
        bool racing;
    } cases[] = {
        { "three segments behind a finished player", 2, kN - 27, 0, 1, kN - 30, 0, 3, true },
        { "just behind a player on the line", 2, kN - 28, 100, 1, kN - 29, 200, 5, true },
        { "three ahead of a player short of the line", 1, kN - 30, 0, 2, kN - 27, 0, 0, true },
        { "three behind, both past the line", 2, kN - 24, 0, 2, kN - 27, 0, 3, true },
        { "six behind a finished player past the wrap", 2, 2, 0, 2, kN - 4, 0, 9, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceSetup::initRace();
        RaceTiming::raceFrame = 1;
        RaceProgressStatics::activeOpponents = 3;
        cEntity* p = RaceStatics::player;
        p->reset(c.pLap, c.pSegment, c.pSub, 0);
        cEntity* o = opponent(1);
        o->reset(c.oLap, c.oSegment, c.oSub, 0);
        o->active = true;
        o->aiActionLocked = true;
        o->updateAi(race_test::kFrame);
        EXPECT_EQ(o->aiAction, c.state);
        EXPECT_EQ(o->aiActionLocked, c.racing);
        EXPECT_EQ(RaceProgressStatics::activeOpponents, c.racing ? 3 : 2);
    }
}

TEST_F(RaceSetupTest, EscortPlacesTheOpponentBesideThePlayer)
{
    // An opponent in a rider state is held near the player (standing still here, so the
    // physics step leaves it where the escort puts it): more than ten segments behind, it is put
    // ten segments behind the player, its lap counted as the loop's wraps and the lap line count
    // it there (short of the line behind a player past it, a lap less; between the line and the
    // loop's end, a lap more than the wraps); ahead, it goes no further round the loop than the
    // player, counted the same way; level with the player's previous segment it takes the
    // player's lap.
    struct Case {
        const char* name;
        int32_t pLap, pSegment, pPrevLap, pPrevSegment;
        int32_t oLap, oSegment;
        int32_t lap, segment, action;
    } cases[] = {
        { "fifteen behind", 1, 20, 1, 20, 1, 5, 1, 10, 8 },
        { "behind across the loop's end", 1, 4, 1, 4, 1, 50, 0, kN - 6, 8 },
        { "behind a player past the lap line", 2, kN - 24, 2, kN - 24, 2, kN - 39, 1, kN - 34, 8 },
        { "behind a player past the loop's end on lap 2", 2, 4, 2, 4, 1, 20, 2, kN - 6, 8 },
        // Past the line, lap 2 is still the player's loop: taken down to lap 1 it would stand a
        // loop behind once it passed the loop's end.
        { "ahead past the lap line", 1, kN - 35, 1, kN - 35, 2, kN - 20, 2, kN - 20, 8 },
        { "a loop ahead", 1, 20, 1, 20, 2, 25, 1, 25, 8 },
        { "three behind a player past the lap line", 2, kN - 27, 2, kN - 27, 1, kN - 30, 1, kN - 30, 8 },
        { "level with the player's previous segment", 1, 0, 0, kN - 1, 0, kN - 1, 1, kN - 1, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceSetup::initRace();
        RaceProgressStatics::opponentsAhead = 2;
        cEntity* p = RaceStatics::player;
        p->reset(c.pLap, c.pSegment, 0, 0);
        p->prevLap = c.pPrevLap;
        p->prevSegment = c.pPrevSegment;
        p->speed = 0;
        p->targetSpeed = 0;
        cEntity* o = opponent(1);
        o->reset(c.oLap, c.oSegment, 0, 0);
        o->active = true;
        o->inState = true;
        o->stateTimer = race_units::ms(1000);
        o->updateAi(race_test::kFrame);
        EXPECT_EQ(o->lap, c.lap);
        EXPECT_EQ(o->segment, c.segment);
        EXPECT_EQ(o->aiAction, c.action);
        // The escort records no finish, whatever lap it leaves.
        EXPECT_EQ(RaceProgressStatics::finishCount, 0);
    }
}

TEST_F(RaceSetupTest, AiSideKeptForTheFirstFiveSeconds)
{
    RaceSetup::initRace();
    RaceTiming::raceTimeMs = 4900;
    for (int32_t i = 0; i < 5; ++i) {
        opponent(i)->updateAi(race_test::kFrame);
        EXPECT_EQ(opponent(i)->aiSide, 0);
    }
    RaceTiming::raceTimeMs = 5001;
    opponent(0)->updateAi(race_test::kFrame); // last place follows the player's line
    EXPECT_EQ(opponent(0)->aiSide, 1);
}

// The motion step and the state step: speed toward the target, coasting, a straight run, the
// per-frame integration of jumps, landing in the fast stance, the fall's slow-down and the
// recovery after a gap fall.

#include "tests/game/race/RaceFixture.h"
#include "game/machine/RaceStates.h"
#include "game/base/Career.h"
#include "game/machine/StateMachine.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceStatics.h"
#include "game/race/RidingModes.h"
#include "game/base/GameTables.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"

#include "game/render/SceneLayerStatics.h"
#include "game/base/GameState.h"

using race_test::kFrame;
using race_test::kmh;

class RiderMotionTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        track() = race_test::TrackBuilder(64, 0, 400);
        buildTrack();
    }

    // Frames until the rider lands, recording the jump's peak.
    int32_t airFramesUntilLanding(cEntity* p, int32_t* peak)
    {
        *peak = 0;
        for (int32_t frame = 1; frame <= 200; ++frame) {
            p->updatePhysics(kFrame, 0);
            if (p->height > *peak)
                *peak = p->height;
            if (p->landed)
                return frame;
        }
        return -1;
    }
};

TEST_F(RiderMotionTest, SpeedApproachesTheTargetAtTheRate)
{
    cEntity* p = makePlayer(4);
    p->targetSpeed = kmh(40);
    // Below the target: 200/256 of the difference per second, (3200 x 204) >> 12 = 159 a frame.
    int32_t expected = 0;
    for (int32_t frame = 0; frame < 30; ++frame) {
        p->updatePhysics(kFrame, 0);
        expected += ((kmh(40) - expected) * 159) >> 12;
        ASSERT_EQ(p->speed, expected) << "frame " << frame;
    }
    // Above it: 5 times the difference per second, (20480 x 204) >> 12 = 1020 a frame.
    p->targetSpeed = kmh(10);
    int32_t before = p->speed;
    p->updatePhysics(kFrame, 0);
    EXPECT_EQ(p->speed, before + (((kmh(10) - before) * 1020) >> 12));
    EXPECT_EQ(p->speedDelta, p->speed - before);
}

TEST_F(RiderMotionTest, CoastingLosesCoastDecelPerSecond)
{
    cEntity* p = makePlayer(4);
    p->targetSpeed = 0;
    p->speed = 5000;
    p->lateralVelocity = 300;
    p->updatePhysics(kFrame, 0);
    EXPECT_EQ(p->speed, 5000 - ((12288 * kFrame) >> 12));
    RaceStatics::raceOver = 1;
    p->updatePhysics(kFrame, 0);
    EXPECT_EQ(p->speed, 5000 - ((12288 * kFrame) >> 12) - ((4 * 12288 * kFrame) >> 12));
    RaceStatics::raceOver = 0;
    p->speed = 100;
    p->updatePhysics(kFrame, 0);
    EXPECT_EQ(p->speed, 0);
    EXPECT_EQ(p->lateralVelocity, 0); // a stopped rider loses its lateral velocity
}

TEST_F(RiderMotionTest, StraightRunKeepsTheLateralPosition)
{
    cEntity* p = makePlayer(4);
    p->lateral = 37;
    p->targetSpeed = kmh(40);
    p->speed = kmh(40);
    for (int32_t frame = 0; frame < 100; ++frame)
        p->updatePhysics(kFrame, 0);
    EXPECT_EQ(p->lateral, 37);
    EXPECT_GT(p->segment * 256 + p->subPosition + p->lap * 64 * 256, 4 * 256 + 64 * 256);
}

TEST_F(RiderMotionTest, StandingJumpsPeakAndLandWhereTheIntegrationPutsThem)
{
    struct Case {
        int32_t verticalSpeed, peak, landingFrame;
    } cases[] = {
        { 13 * 4096, 233, 33 },
        { 7 * 4096, 72, 19 },
    };
    for (const Case& c : cases) {
        cEntity* p = makePlayer(4);
        p->targetSpeed = 0;
        p->airborne = true;
        p->verticalSpeed = c.verticalSpeed;
        int32_t peak = 0;
        EXPECT_EQ(airFramesUntilLanding(p, &peak), c.landingFrame) << c.verticalSpeed;
        EXPECT_EQ(peak, c.peak) << c.verticalSpeed;
        EXPECT_EQ(p->height, 0);
        EXPECT_FALSE(p->airborne);
        EXPECT_LT(p->landingSpeed, 0);
        EXPECT_EQ(p->lastJumpPeak, c.peak);
    }
}

TEST_F(RiderMotionTest, LandingInTheFastStanceDropsToModeZero)
{
    cEntity* p = makePlayer(4);
    RaceStatics::ridingMode = 1;
    RaceStatics::ridingModeSwitched = true;
    p->airborne = true;
    p->verticalSpeed = 7 * 4096;
    // Taken off at segment 3 with a combination of 100 points running.
    RaceStatics::takeOffPosition = 3 * 256;
    RaceStatics::takeOffMarker = -1;
    TrickScoring::trickInProgress = 1;
    TrickScoring::trickBasePoints = 100;
    int32_t peak = 0;
    ASSERT_GT(airFramesUntilLanding(p, &peak), 0);
    EXPECT_EQ(RaceStatics::ridingMode, 0);
    EXPECT_FALSE(RaceStatics::ridingModeSwitched);
    // The landing records the jump's length and ends the combination into the trick score.
    EXPECT_EQ(Career::jumpCount, 1);
    EXPECT_EQ(Career::totalJumpLength, p->segment * 256 + p->subPosition - 3 * 256);
    EXPECT_EQ(TrickScoring::trickInProgress, 0);
    EXPECT_EQ(Career::score, 100);
}

TEST_F(RiderMotionTest, CarvingAngleReturnsFasterInTheFastStance)
{
    // The return rate of the carving angle grows by 70 degrees per second per second in mode 0
    // and by 80 in mode 1, as the physics reads the mode through its accessors.
    cEntity* p = makePlayer(4);
    GameTables::optionFlag3 = true;
    for (int32_t mode : { 0, 1 }) {
        SCOPED_TRACE(mode);
        RidingModes::setRidingMode(mode);
        EXPECT_EQ(RaceStatics::ridingMode, mode);
        EXPECT_EQ(RidingModes::getRidingMode(), mode);
        EXPECT_EQ(RidingModes::ridingModeBase(), (mode == 0 ? 70 : 80) << 12);
        p->airborne = false;
        p->knocked = false;
        p->turnAngle = 20 * 4096;
        p->turnReturnRate = 0;
        p->updatePhysics(kFrame, 0);
        EXPECT_EQ(p->turnReturnRate, ((mode == 0 ? 70 : 80) * 4096 * kFrame) >> 12);
    }
    GameTables::optionFlag3 = false;
}

TEST_F(RiderMotionTest, SoftSpeedCapShortensTheStep)
{
    cEntity* p = makePlayer(4);
    p->speed = kmh(300);
    p->targetSpeed = kmh(300);
    p->updatePhysics(kFrame, 0);
    int32_t over = kmh(300) - kmh(230);
    EXPECT_EQ(cEntity::speedExcess, over - (over >> 1));
    int32_t capped = p->stepDistance;
    // Without the cap, 300 - 35 km/h moves as far as 300 km/h did with it.
    Game::softSpeedCap = kmh(1000);
    p->speed = kmh(300) - (over - (over >> 1));
    p->targetSpeed = p->speed;
    p->updatePhysics(kFrame, 0);
    EXPECT_EQ(cEntity::speedExcess, 0);
    EXPECT_EQ(p->stepDistance, capped);
}

TEST_F(RiderMotionTest, SteeringTurnsAndIsLimitedTo35Degrees)
{
    cEntity* p = makePlayer(4);
    p->speed = kmh(40);
    p->targetSpeed = kmh(40);
    p->turnDir = 1;
    for (int32_t frame = 0; frame < 60; ++frame)
        p->updatePhysics(kFrame, p->maxLateralSpeed);
    EXPECT_EQ(p->turnAngle, 35 * 4096);
    EXPECT_GT(p->lateral, 0);
    // A hard turn allows 70, and on release the angle goes back toward 35 by two steps a frame.
    cEntity::wideTurn = true;
    for (int32_t frame = 0; frame < 60; ++frame)
        p->updatePhysics(kFrame, p->maxLateralSpeed);
    EXPECT_EQ(p->turnAngle, 70 * 4096);
    cEntity::wideTurn = false;
    int32_t before = p->turnAngle;
    p->updatePhysics(kFrame, p->maxLateralSpeed);
    EXPECT_LT(p->turnAngle, before);
    EXPECT_GT(p->turnAngle, 35 * 4096);
}

TEST_F(RiderMotionTest, HardFallHoldsTwentyKmhInTheMiddleOfTheFall)
{
    cEntity* p = makePlayer(4);
    p->speed = kmh(60);
    p->setState(cEntity::kRiderFall, cEntity::kHardFallArg);
    EXPECT_TRUE(p->hardFall);
    EXPECT_EQ(p->stateTimer, 3 * Entity::fallTime);
    EXPECT_EQ(p->speed, 0);
    p->stateTimer = Game::cameraEaseTime + 500;
    p->physicsStep(kFrame);
    EXPECT_EQ(p->speed, Game::hardFallSpeed);
    p->stateTimer = 2 * Game::cameraEaseTime + 500;
    p->physicsStep(kFrame);
    EXPECT_EQ(p->speed, 0);
}

TEST_F(RiderMotionTest, GapFallRecoversInsideTheRoute)
{
    track().segment(10).flags = 0x4000;
    buildTrack();
    cEntity* p = makePlayer(9, 250);
    p->speed = kmh(40);
    p->targetSpeed = kmh(40);
    p->updatePhysics(kFrame, 0);
    ASSERT_EQ(p->segment, 10);
    EXPECT_TRUE(p->fallen);
    EXPECT_TRUE(p->gapFall);
    EXPECT_EQ(p->state, cEntity::kRiderGapFall);
    EXPECT_TRUE(cEntity::gapFallPending);
    // The last safe segment lies near the loop's end: five past it wraps onto the loop.
    RaceStatics::lastSafeSegment = 62;
    for (int32_t frame = 0; frame < 60 && cEntity::gapFallPending; ++frame) {
        p->updatePhysics(kFrame, 0);
        p->physicsStep(kFrame);
    }
    EXPECT_FALSE(cEntity::gapFallPending);
    EXPECT_EQ(p->segment, 3);
    EXPECT_TRUE(RaceStatics::respawning);
    EXPECT_EQ(GameState::gameState, GameState::kStateRespawn);
    EXPECT_EQ(GameState::returnState, GameState::kStateRace);
}

TEST_F(RiderMotionTest, ReleasedSteeringKeepsThePlayersLateralVelocityButNotAnOpponents)
{
    cEntity* p = makePlayer(4);
    p->speed = kmh(40);
    p->targetSpeed = kmh(40);
    p->lateralVelocity = 900;
    p->updatePhysics(kFrame, 0);
    EXPECT_EQ(p->lateralVelocity, 900);
    cEntity* o = cEntity::create(cEntity::kOpponent);
    o->copyFrom(p);
    o->active = true;
    o->speed = kmh(40);
    o->targetSpeed = kmh(40);
    o->lateralVelocity = 900;
    o->updatePhysics(kFrame, 0);
    // ((4000 x 204 x 3) >> 12) x 210 / 100 = 1254, less 90 %: 126 a frame.
    EXPECT_EQ(o->lateralVelocity, 900 - 126);
}

TEST_F(RiderMotionTest, CarveStartsAtLeanThreeTowardTheSteering)
{
    cEntity* p = makePlayer(4);
    p->speed = kmh(40);
    p->targetSpeed = kmh(40);
    p->turnDir = 1;
    p->lean = 2;
    p->updatePhysics(kFrame, 4000);
    EXPECT_FALSE(p->carving);
    p->lean = -3;
    p->updatePhysics(kFrame, 4000);
    EXPECT_FALSE(p->carving);
    p->lean = 3;
    int32_t frozen = p->lateralVelocity;
    p->updatePhysics(kFrame, 4000);
    EXPECT_TRUE(p->carving);
    EXPECT_EQ(p->lateralVelocity, frozen); // the carve steers its own copy
    EXPECT_EQ(p->carveTime, kFrame);
    // The carve ends after 2000 units of carve time; with the lean still held it starts anew.
    std::vector<int32_t> times;
    for (int32_t i = 0; i < 11; ++i) {
        p->updatePhysics(kFrame, 4000);
        times.push_back(p->carveTime);
    }
    EXPECT_EQ(times[8], 10 * kFrame);
    EXPECT_EQ(times[9], kFrame);
}

// The player step driven by key states: the jump charge and the jump, the hard turn's rates,
// steering with both keys, braking refused under another segment tag, the lean from the carving
// angle, the idle rule, the end of the boost, the riding-mode thresholds, the turn rate above the
// carve range, the forced speed of a trick attack and braking in the fast stance.

#include "game/base/Career.h"
#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/render/RenderStatics.h"
#include "game/machine/RaceStates.h"
#include "tests/game/race/RaceFixture.h"

#include "game/race/RidingModes.h"
#include "game/race/TrickScoring.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceView.h"

using race_test::kFrame;
using race_test::kmh;

class PlayerControlTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        track() = race_test::TrackBuilder(96, 0, 400);
        buildTrack();
    }

    // One frame with the given keys held for `frames` frames (others idle).
    void frameWith(cEntity* p, std::initializer_list<std::pair<int32_t, int32_t>> keys)
    {
        clearKeys();
        for (auto [k, state] : keys)
            key(k, state);
        p->updatePlayer(kFrame);
    }
};

TEST_F(PlayerControlTest, HeldJumpKeyChargesAFullJump)
{
    cEntity* p = makePlayer(10);
    p->speed = kmh(36);
    p->targetSpeed = p->speed;
    for (int32_t held = 1; held <= 3; ++held)
        frameWith(p, { { 5, held } });
    EXPECT_TRUE(p->jumpCharging);
    EXPECT_TRUE(p->trickInput);
    EXPECT_EQ(cEntity::jumpCharge, 3 * 4 * kFrame);
    int32_t speed = p->speed;
    int32_t position = p->segment * 256 + p->subPosition;
    // The combination buffer holds keys 2, 6 and 5; key 6 is still held at the take-off.
    TrickScoring::comboRecording = 1;
    IntArray* combo = GameTables::comboKeys;
    combo->set(0, 2);
    combo->set(1, 6);
    combo->set(2, 5);
    TrickScoring::comboCount = 3;
    frameWith(p, { { 5, -3 }, { 6, 5 } });
    EXPECT_TRUE(p->airborne);
    EXPECT_FALSE(p->jumpCharging);
    EXPECT_EQ(cEntity::jumpCharge, 0);
    EXPECT_EQ(p->speed, speed / 9 * 7);
    // 13.0, less one frame of rising gravity (20.0 x 204 / 4096).
    EXPECT_EQ(p->verticalSpeed, 13 * 4096 - ((20 * 4096 * kFrame) >> 12));
    // The take-off restarts the buffer with the held key alone.
    EXPECT_EQ(TrickScoring::comboCount, 1);
    EXPECT_EQ(combo->get(0), 6);
    EXPECT_EQ(combo->get(1), 0);
    EXPECT_EQ(combo->get(2), 0);
    EXPECT_EQ(RaceStatics::takeOffPosition, position);
}

TEST_F(PlayerControlTest, UpKeyArmsAJumpWithoutCharge)
{
    cEntity* p = makePlayer(10);
    frameWith(p, { { 1, 1 } });
    EXPECT_TRUE(p->trickInput);
    EXPECT_EQ(p->gear, 2); // armed on the ground: tuck
    frameWith(p, { { 5, -1 } });
    EXPECT_TRUE(p->airborne);
    EXPECT_EQ(p->verticalSpeed, 7 * 4096 - ((20 * 4096 * kFrame) >> 12));
}

TEST_F(PlayerControlTest, ReleasingTheJumpKeyUnarmedDoesNothing)
{
    cEntity* p = makePlayer(10);
    frameWith(p, { { 5, -1 } });
    EXPECT_FALSE(p->airborne);
}

TEST_F(PlayerControlTest, HardTurnRates)
{
    cEntity* p = makePlayer(10);
    p->speed = kmh(40);
    // A rider state holds the motion step's steering, so the rate set by the control stays.
    p->inState = true;
    p->stateTimer = 100000;
    cEntity::wideSide = -1;
    std::vector<int32_t> rates;
    for (int32_t frame = 0; frame < 4; ++frame) {
        frameWith(p, { { 3, frame + 1 }, { 7, frame + 1 } });
        rates.push_back(p->turnRate >> 12);
    }
    EXPECT_EQ(rates, (std::vector<int32_t> { 360, 351, 279, 279 }));
    EXPECT_TRUE(cEntity::wideTurn);
    // After a frame without the hard turn, the other side repeats the first value once.
    frameWith(p, {});
    rates.clear();
    for (int32_t frame = 0; frame < 3; ++frame) {
        frameWith(p, { { 4, frame + 1 }, { 8, frame + 1 } });
        rates.push_back(p->turnRate >> 12);
    }
    EXPECT_EQ(rates, (std::vector<int32_t> { 360, 360, 351 }));
}

TEST_F(PlayerControlTest, LeftAndRightTogetherSteerLeft)
{
    cEntity* p = makePlayer(10);
    p->speed = kmh(40);
    frameWith(p, { { 3, 1 }, { 4, 1 } });
    EXPECT_EQ(cEntity::lastSteer, -4000);
    EXPECT_EQ(p->turnDir, 2);
}

TEST_F(PlayerControlTest, BrakeOnlyUnderTheCameraSegmentsTag)
{
    // Segments 9 and 10 carry tag 1, segment 30 tag 2.
    ObjectArray* tags = ObjectArray::create(3);
    TrackTables::segmentValuePairs = tags;
    tags->set(0, intArray({ 9, 1 }));
    tags->set(1, intArray({ 10, 1 }));
    tags->set(2, intArray({ 30, 2 }));
    cEntity* p = makePlayer(10);
    p->speed = kmh(40);
    RaceView::cameraSegment = 30;
    frameWith(p, { { 2, 1 } });
    EXPECT_EQ(p->gear, 1);
    RaceView::cameraSegment = 9;
    p->slowTimer = 1000;
    frameWith(p, { { 2, 1 } });
    EXPECT_EQ(p->gear, 0);
    EXPECT_EQ(p->slowTimer, 500 - kFrame);
    EXPECT_EQ(cEntity::startSoundHold, Entity::time800ms);
    // Braking in mode 0 aims at the brake speed.
    EXPECT_EQ(p->targetSpeed, p->gearSpeeds->get(0));
}

TEST_F(PlayerControlTest, LeanFollowsTheCarvingAngle)
{
    struct Case {
        int32_t degrees, lean;
    } cases[] = { { 0, 0 }, { 35, 3 }, { -35, -3 }, { 70, 6 }, { 12, 1 } };
    for (const Case& c : cases) {
        cEntity* p = makePlayer(10);
        p->inState = true;
        p->stateTimer = 100000;
        p->turnAngle = c.degrees * 4096;
        frameWith(p, {});
        EXPECT_EQ(p->lean, c.lean) << c.degrees;
    }
}

TEST_F(PlayerControlTest, TwentySecondsIdleHalveTheTarget)
{
    cEntity* p = makePlayer(10);
    p->speed = kmh(40);
    frameWith(p, {});
    int32_t target = p->targetSpeed;
    RaceTiming::raceIdleTime = race_units::ms(20000);
    RidingModes::tuckBoost = 0;
    frameWith(p, {});
    EXPECT_EQ(p->targetSpeed, target / 2);
}

TEST_F(PlayerControlTest, CruiseTargetOnLevelGround)
{
    cEntity* p = makePlayer(10);
    p->speed = kmh(40);
    RaceStatics::boostMeter = 1000;
    frameWith(p, {});
    // Mode 0 straight: 28 + 22 km/h, unscaled on level ground, +10 % while the meter lasts.
    EXPECT_EQ(p->targetSpeed, (kmh(28) + kmh(22)) * 110 / 100);
    RaceStatics::boostMeter = 0;
    frameWith(p, {});
    EXPECT_EQ(p->targetSpeed, kmh(28) + kmh(22));
}

TEST_F(PlayerControlTest, TheBoostEndsWhenTheMeterRunsOutOrTheRiderLeavesTheGround)
{
    // A frame of 204 ticks drains 142 from the meter while the boost runs; the jump key is
    // held (charging), so nothing else of the step touches the gear. An ended boost is back in
    // gear 1, where the cruise bonus draws 71 more (not below 0).
    struct Case {
        const char* what;
        int32_t meter, height;
        bool running;
        int32_t meterAfter;
    } cases[] = {
        { "a meter left over", 143, 0, true, 1 },
        { "the meter run down to 0", 142, 0, false, 0 },
        { "the meter run below 0", 100, 0, false, 0 },
        { "in the air", 5000, 1, false, 5000 - 142 - 71 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cEntity* p = makePlayer(10);
        p->speed = kmh(40);
        p->height = c.height;
        p->airborne = c.height > 0;
        p->gear = 2;
        cEntity::gearTwoSet = true;
        RaceStatics::boostMeter = c.meter;
        frameWith(p, { { 5, 3 } });
        EXPECT_EQ(cEntity::gearTwoSet, c.running);
        EXPECT_EQ(p->gear, c.running ? 2 : 1);
        EXPECT_EQ(RaceStatics::boostMeter, c.meterAfter);
    }
}

TEST_F(PlayerControlTest, TheTurnRateKeepsGrowingWithSpeedPastTheCarveRange)
{
    // Riding straight in mode 0 the turn rate runs from 30 degrees a second at the carve
    // range's start (28 + 8 km/h) to 45 at its end (28 + 22 km/h), times 102 %, and goes on
    // rising at that pace above it.
    cEntity* p = makePlayer(10);
    p->turnAngle = 0;
    RaceStatics::ridingMode = 0;
    const int32_t start = kmh(28) + kmh(8);
    const int32_t span = kmh(28) + kmh(22) - start;
    for (int32_t k = 0; k <= 3; ++k) {
        p->speed = start + k * span;
        EXPECT_NEAR(RidingModes::speedProfileValue(), (30 + 15 * k) * 102 * 4096 / 100, 4) << k << " spans on";
    }
}

TEST_F(PlayerControlTest, RidingModeThresholds)
{
    cEntity* p = makePlayer(10);
    // Level ground, riding straight: mode 1 at 40 + 22 km/h, tucking.
    RidingModes::switchRidingMode(2, kmh(40) + kmh(22) - 1);
    EXPECT_EQ(RaceStatics::ridingMode, 0);
    RidingModes::switchRidingMode(2, kmh(40) + kmh(22));
    EXPECT_EQ(RaceStatics::ridingMode, 1);
    // Mode 1's own carve offset (26 km/h) sets its exit: 28 + 26 km/h while braking.
    RidingModes::switchRidingMode(0, kmh(28) + kmh(26) + 1);
    EXPECT_EQ(RaceStatics::ridingMode, 1);
    RidingModes::switchRidingMode(0, kmh(28) + kmh(26));
    EXPECT_EQ(RaceStatics::ridingMode, 0);
    // Carving at 55 degrees lowers the entry to 40 + 8 km/h.
    p->turnAngle = 55 * 4096;
    EXPECT_TRUE(RidingModes::aboveModeEnterSpeed(kmh(40) + kmh(8)));
    EXPECT_FALSE(RidingModes::aboveModeEnterSpeed(kmh(40) + kmh(8) - 2));
    // Charging a jump: the switch is noted but the mode stays.
    p->turnAngle = 0;
    p->jumpCharging = true;
    RidingModes::switchRidingMode(2, kmh(100));
    EXPECT_EQ(RaceStatics::ridingMode, 0);
    EXPECT_TRUE(RaceStatics::ridingModeSwitched);
}

TEST_F(PlayerControlTest, SlopeOf113UnitsLeavesNoThresholds)
{
    track().segment(10).slope = 113;
    buildTrack();
    makePlayer(10);
    EXPECT_TRUE(RidingModes::aboveModeEnterSpeed(0));
    EXPECT_TRUE(RidingModes::belowModeExitSpeed(0));
    // Both thresholds meet: no pull-back rather than a division by zero.
    EXPECT_EQ(RidingModes::modeSpeedRatio(kmh(50)), Vantor::pullBackMin);
    EXPECT_TRUE(log.empty());
}

TEST_F(PlayerControlTest, TuckBoostAccumulatesAndCruiseClearsIt)
{
    makePlayer(10);
    int32_t lo = kmh(7);
    int32_t hi = kmh(8);
    // Level ground: the fraction is 30 / 60.
    int32_t step = lo + CoreMaths::divFixed(CoreMaths::mulFixed(hi - lo, 30 * 4096), 60 * 4096);
    EXPECT_EQ(RidingModes::applyTuckBoost(2, 1000, 0), 1000 + step);
    EXPECT_EQ(RidingModes::applyTuckBoost(2, 1000, 0), 1000 + 2 * step);
    EXPECT_EQ(RidingModes::applyTuckBoost(1, 1000, 0), 1000);
    EXPECT_EQ(RidingModes::tuckBoost, 0);
}

TEST_F(PlayerControlTest, AForcedSpeedPhaseHoldsTheForcedSpeedOnlyInATrickAttack)
{
    // Every event is a head-to-head race except one trick attack (kind 2). The event ridden is
    // 6 x track + index: on the second track the index alone names an event of the first.
    struct Case {
        int32_t trickAttack;
        int32_t track;
        int32_t index;
        bool forced;
    };
    const Case cases[] = { { 6, 1, 0, true }, { 0, 1, 0, false }, { 1, 0, 1, true }, { 7, 1, 0, false }, { 19, 3, 1, true } };
    for (const Case& c : cases) {
        ObjectArray* events = ObjectArray::create(24);
        for (int32_t e = 0; e < 24; ++e)
            events->set(e, intArray({ e / 6, e % 6, 0, e == c.trickAttack ? 2 : 4 }));
        Career::events = events;
        SceneSelection::selectedTrack = c.track;
        SceneSelection::selectedEventSlot = c.index;
        cEntity* p = makePlayer(10);
        p->speed = kmh(40);
        cEntity::forcedSpeedTime = 1000;
        frameWith(p, {});
        EXPECT_EQ(p->targetSpeed, c.forced ? Game::forcedSpeed.get() : 0) << "event " << 6 * c.track + c.index;
        EXPECT_EQ(cEntity::forcedSpeedTime, 1000 - kFrame);
    }
}

TEST_F(PlayerControlTest, AHighJumpLandsWithTheLandingAnimationOfItsStance)
{
    // Whole player steps with no key from the take-off to the landing: a jump that rose above
    // 200 units shows the landing animation on the landing frame, 13 in ordinary riding and 84
    // in the fast stance (the landing itself drops the stance), and plays it to its end; a low
    // jump rides straight on.
    // Every animation of the rider has 3 frames of 2 ticks: a landing animation lasts
    // 3 x 2 x 270 = 1620, that is 8 frame steps counting the landing's own.
    cEntity::riderSprite = animSprite(std::vector<int32_t>(90, 3), 2);
    const int32_t landingSteps = (3 * 2 * cEntity::frameTimeUnit + kFrame - 1) / kFrame;
    ASSERT_EQ(landingSteps, 8);
    struct Case {
        const char* name;
        int32_t verticalSpeed, mode, anim;
    } cases[] = {
        { "high jump", 13 * 4096, 0, 13 },
        { "high jump in the fast stance", 13 * 4096, 1, 84 },
        { "low jump", 7 * 4096, 0, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cEntity* p = makePlayer(10);
        p->speed = kmh(36);
        p->targetSpeed = p->speed;
        p->airborne = true;
        p->verticalSpeed = c.verticalSpeed;
        RaceStatics::ridingMode = c.mode;
        int32_t peak = 0;
        int32_t frame = 0;
        for (; frame < 100 && !p->landed; ++frame) {
            frameWith(p, {});
            peak = p->height > peak ? p->height : peak;
        }
        ASSERT_TRUE(p->landed);
        EXPECT_EQ(peak > 200, c.anim != 3) << "peak " << peak;
        EXPECT_EQ(RaceStatics::ridingMode, 0);
        EXPECT_EQ(p->chosenAnim, c.anim);
        if (c.anim == 3)
            continue;
        // The landing animation stays chosen until it has finished, and then gives way.
        int32_t shown = 1;
        for (; shown < 20; ++shown) {
            const bool finished = p->animDone;
            frameWith(p, {});
            if (p->chosenAnim != c.anim) {
                EXPECT_TRUE(finished) << "given up after " << shown << " steps for " << p->chosenAnim;
                break;
            }
        }
        EXPECT_EQ(shown, landingSteps);
    }
}

// Braking in the fast stance, ridden through the player step on level ground: the brake pull
// grows every frame, the target speed falls by it below the stance's own speed, the rider
// slows, and the stance is left once the speed is down to its exit speed.
TEST_F(PlayerControlTest, BrakingInTheFastStancePullsTheTargetDownUntilTheStanceIsLeft)
{
    cEntity* p = makePlayer(10);
    p->speed = kmh(70);
    p->targetSpeed = p->speed;
    // Tucking (the up key, 1) at 70 km/h, above the entry at 40 + 22 km/h: the fast stance.
    frameWith(p, { { 1, 1 } });
    ASSERT_EQ(RaceStatics::ridingMode, 1);
    // The keys let go: cruising, which clears the tuck boost; the stance stays.
    frameWith(p, {});
    ASSERT_EQ(RaceStatics::ridingMode, 1);
    ASSERT_EQ(RidingModes::tuckBoost, 0);

    // The stance's own speed riding straight: 40 + 26 km/h. On level ground the brake pull grows
    // by 6 km/h + (8 - 6) km/h x 30 / 60 a frame: 7 km/h.
    const int32_t stanceSpeed = kmh(40) + kmh(26);
    const int32_t pull = kmh(6) + CoreMaths::divFixed(CoreMaths::mulFixed(kmh(8) - kmh(6), 30 << 12), 60 << 12);
    ASSERT_EQ(pull, kmh(7));
    const int32_t exitSpeed = kmh(28) + kmh(26);
    int32_t before = p->speed;
    for (int32_t held = 1; held <= 40; ++held) {
        SCOPED_TRACE(held);
        before = p->speed;
        frameWith(p, { { 2, held } }); // the brake key
        ASSERT_EQ(p->gear, 0);
        if (RaceStatics::ridingMode == 0)
            break;
        EXPECT_GT(before, exitSpeed) << "the stance is not left above its exit speed";
        EXPECT_EQ(RidingModes::tuckBoost, held * pull);
        EXPECT_EQ(p->targetSpeed, stanceSpeed - held * pull);
        EXPECT_LT(p->speed, before) << "braking slows the rider";
    }
    // Left at or below the exit speed, 28 + 26 km/h.
    EXPECT_EQ(RaceStatics::ridingMode, 0);
    EXPECT_LE(before, exitSpeed);
}

// Rider states and the animation choice: what each state sets, the balance rule, the edge-zone
// push, and a table of situations with the animation they choose.

#include "game/base/Career.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceProgressFixture.h"

using race_test::kFrame;
using race_test::kmh;

class RiderStatesTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        track() = race_test::TrackBuilder(64, 0, 200);
        buildTrack();
    }
};

TEST_F(RiderStatesTest, PlayerWithoutBalanceAlwaysFalls)
{
    cEntity* p = makePlayer(5, 30);
    p->balance = 0;
    // A combination of three tricks is running.
    TrickScoring::trickInProgress = 1;
    TrickScoring::trickIndex = 2;
    TrickScoring::comboPoints = 1500;
    p->setState(cEntity::kRiderBumpLeft, -1);
    EXPECT_EQ(p->state, cEntity::kRiderFall);
    EXPECT_TRUE(p->fallen);
    EXPECT_EQ(p->subPosition, 200);
    EXPECT_EQ(p->stateTimer, Entity::fallTime);
    EXPECT_EQ(RaceStatics::fallCount, 1);
    // The fall loses the combination and counts it.
    EXPECT_EQ(TrickScoring::trickInProgress, 0);
    EXPECT_EQ(TrickScoring::trickIndex, 0);
    EXPECT_EQ(TrickScoring::comboPoints, 0);
    EXPECT_EQ(static_cast<IntArray*>(Career::raceStats)->get(12), 1);
    EXPECT_TRUE(cEntity::slideCheckPending);
}

TEST_F(RiderStatesTest, StatesTable)
{
    struct Case {
        int32_t kind, state, arg;
        bool fallen;
        int32_t timer, lean, speed;
    } cases[] = {
        { cEntity::kPlayer, 1, -1, false, Entity::stateTime, 0, 5000 },
        { cEntity::kOpponent, 1, -1, false, Entity::stateTime, 1, 5000 },
        { cEntity::kOpponent, 2, -1, false, Entity::stateTime, -1, 5000 },
        { cEntity::kPlayer, 13, -1, false, Entity::stateTime, 0, 5000 },
        { cEntity::kPlayer, 0, 1000, true, 3 * Entity::fallTime, 0, 0 },
        { cEntity::kOpponent, 0, -1, true, Entity::fallTime, 0, 5000 },
        { cEntity::kPlayer, 11, -1, true, Entity::fallTime, 0, 5000 },
        { cEntity::kPlayer, 15, -1, true, Entity::fallTime, 0, 0 },
        { cEntity::kPlayer, 16, -1, false, Entity::stateTime, 0, kmh(30) },
    };
    for (const Case& c : cases) {
        cEntity* p = makePlayer(5, 30);
        cEntity* e = p;
        if (c.kind == cEntity::kOpponent) {
            e = cEntity::create(cEntity::kOpponent);
            e->copyFrom(p);
            e->balanceMax = 300;
        }
        e->speed = 5000;
        e->setState(c.state, c.arg);
        EXPECT_TRUE(e->inState) << c.state;
        EXPECT_EQ(e->fallen, c.fallen) << c.state;
        EXPECT_EQ(e->stateTimer, c.timer) << c.state;
        EXPECT_EQ(e->lean, c.lean) << c.state;
        EXPECT_EQ(e->speed, c.speed) << c.state;
        if (c.kind == cEntity::kOpponent && c.fallen) {
            EXPECT_EQ(e->balance, 300);
        }
    }
}

TEST_F(RiderStatesTest, EdgeZonePushesBackFromTheWall)
{
    TrackTables::zoneCount = 1;
    TrackTables::zoneFirst = intArray({ 3 });
    TrackTables::zoneLast = intArray({ 8 });
    TrackTables::zoneLeftModel = intArray({ 40 });
    TrackTables::zoneRightModel = intArray({ 255 });
    // Model 40 carries the zone marker record; model 41 does not.
    track().templ(40, { { 10 } });
    track().templ(41, { { 1 } });
    buildTrack();
    cEntity* p = makePlayer(5);
    // Half-width 200, rider half-width 24: overlapping by at most 10 is not set back, but the
    // wall knocks the rider 100 toward the track at half speed.
    p->lateral = -180;
    p->speed = 8000;
    p->edgeZonePush();
    EXPECT_TRUE(p->knocked);
    EXPECT_EQ(p->knockDir, 1);
    EXPECT_EQ(p->knockMode, 0);
    EXPECT_EQ(p->lateral, -180 + 100);
    EXPECT_EQ(p->speed, 4000);
    // Deeper in the wall: set back just inside, then knocked.
    p->lateral = -190;
    p->edgeZonePush();
    EXPECT_EQ(p->lateral, 24 - 200 + 100);
    EXPECT_EQ(p->speed, 2000);
    // The right side has no wall model.
    p->knocked = false;
    p->lateral = 190;
    p->edgeZonePush();
    EXPECT_EQ(p->lateral, 190);
    EXPECT_FALSE(p->knocked);
    EXPECT_EQ(p->speed, 2000);
    // A model without the marker is no wall.
    TrackTables::zoneLeftModel = intArray({ 41 });
    p->lateral = -190;
    p->edgeZonePush();
    EXPECT_EQ(p->lateral, -190);
    EXPECT_FALSE(p->knocked);
}

TEST_F(RiderStatesTest, AnimationChoiceScenarios)
{
    // The rider sprite: 90 animations of one frame of one tick (270 > one frame step).
    cEntity::riderSprite = animSprite(std::vector<int32_t>(90, 1), 1);
    struct Case {
        const char* name;
        std::function<void(cEntity*)> setUp;
        int32_t anim;
        // Whether the animation loops: it shows on the next frame, when the same animation
        // steps past its one frame and ends unless it loops.
        bool loop;
        // The situation the frame after, where it differs.
        std::function<void(cEntity*)> next = nullptr;
    };
    const Case cases[] = {
        { "riding straight", [](cEntity*) {}, 3, true },
        { "leaning right 2", [](cEntity* e) { e->lean = 2; }, 5, true },
        { "facing left, leaning 2", [](cEntity* e) { e->lean = 2; e->facingLeft = true; }, 1, true },
        { "fallen", [](cEntity* e) { e->fallen = true; }, 71, false },
        { "rail mount", [](cEntity* e) { e->grinding = true; }, 57, false },
        { "rail mounted", [](cEntity* e) { e->grinding = true; e->anim = 57; e->animDone = true; }, 58, true },
        { "rail balance leaning far", [](cEntity* e) { e->grinding = true; e->anim = 58; RaceStatics::balanceActive = true; RaceStatics::balanceAngle = 130 * 2048 / 360 + 1; }, 62, true },
        { "rail balance upright", [](cEntity* e) { e->grinding = true; e->anim = 60; RaceStatics::balanceActive = true; RaceStatics::balanceAngle = 512; }, 58, true },
        { "rail balance low", [](cEntity* e) { e->grinding = true; e->anim = 60; RaceStatics::balanceActive = true; RaceStatics::balanceAngle = 50 * 2048 / 360 + 1; }, 60, true },
        { "trick start", [](cEntity* e) { e->trickPending = true; e->trickPhase = 0; e->trickId = 0; }, 46, false },
        { "trick start, odd repeat", [](cEntity* e) { e->trickPending = true; e->trickPhase = 0; e->trickId = 0; e->trickRepeat = 1; }, 47, false },
        { "rising", [](cEntity* e) { e->airborne = true; e->verticalSpeed = 4096; e->height = 100; }, 10, false },
        { "falling high", [](cEntity* e) { e->airborne = true; e->verticalSpeed = -4096; e->height = 100; }, 11, false },
        { "falling low", [](cEntity* e) { e->airborne = true; e->verticalSpeed = -4096; e->height = 40; }, 12, false },
        { "charging", [](cEntity* e) { e->trickInput = true; }, 8, false },
        // Started once, then held looping from the next frame on.
        { "charged", [](cEntity* e) { e->trickInput = true; e->anim = 8; e->animDone = true; }, 7, true },
        { "holding the charge", [](cEntity* e) { e->trickInput = true; e->anim = 7; }, 7, true },
        { "standing", [](cEntity* e) { e->speed = 0; }, 74, true },
        { "starting", [](cEntity* e) { e->anim = 74; }, 85, false },
        { "braking", [](cEntity* e) { e->gear = 0; }, 72, false },
        { "braked", [](cEntity* e) { e->gear = 0; e->anim = 72; e->animDone = true; }, 73, false },
        { "braking, fast stance", [](cEntity* e) { e->gear = 0; RaceStatics::ridingMode = 1; }, 82, false },
        { "fast stance straight", [](cEntity* e) { RaceStatics::ridingMode = 1; }, 83, false },
        // The landing has kept the jump's peak and cleared jumpPeak.
        { "landing after a high jump", [](cEntity* e) { e->landed = true; e->lastJumpPeak = 300; e->jumpPeak = 0; }, 13, false, [](cEntity* e) { e->landed = false; } },
        { "landing after a high jump in the fast stance", [](cEntity* e) { e->landed = true; e->lastJumpPeak = 300; RaceStatics::landingMode = 1; }, 84, false, [](cEntity* e) { e->landed = false; RaceStatics::ridingMode = 1; } },
        { "landing after a low jump", [](cEntity* e) { e->landed = true; e->lastJumpPeak = 150; }, 3, true },
        { "lean special", [](cEntity* e) { e->lean = -3; e->animFlags[cEntity::kAnimLeanSpecial] = true; }, 75, false },
    };
    for (const Case& c : cases) {
        cEntity* p = makePlayer(5);
        RaceStatics::balanceActive = false;
        RaceStatics::ridingMode = 0;
        RaceStatics::landingMode = 0;
        p->speed = 1000;
        p->targetSpeed = 1000;
        p->anim = -1;
        c.setUp(p);
        p->chooseAnim(kFrame);
        EXPECT_EQ(p->chosenAnim, c.anim) << c.name;
        // The animation player started it at its first frame.
        EXPECT_EQ(p->anim, c.anim) << c.name;
        EXPECT_EQ(p->frame, 0) << c.name;
        EXPECT_FALSE(p->animDone) << c.name;
        if (c.next)
            c.next(p);
        p->chooseAnim(kFrame);
        ASSERT_EQ(p->anim, c.anim) << c.name << ", the frame after";
        EXPECT_EQ(p->animDone, !c.loop) << c.name << ", the frame after";
    }
}

TEST_F(RiderStatesTest, LeanSpecialPausesControlUntilItEnds)
{
    cEntity* p = makePlayer(5);
    p->speed = 1000;
    p->targetSpeed = 1000;
    p->lean = -3;
    p->animFlags[cEntity::kAnimLeanSpecial] = true;
    p->chooseAnim(kFrame);
    EXPECT_TRUE(cEntity::controlPause);
    p->animDone = true;
    p->chooseAnim(kFrame);
    EXPECT_FALSE(cEntity::controlPause);
    EXPECT_FALSE(p->animFlags[cEntity::kAnimLeanSpecial]);
    EXPECT_TRUE(p->animFlags[cEntity::kLeanSpecialDone]);
}

// Track models as solid shapes: the border, walls (mirrored, moving away), a box touched exactly
// at its top, a platform, a contact-start animation, an object to ride on, a bump for an
// opponent and for the player, a hard obstacle's fall slide, and the board frame.

#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceStatics.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "game/render/RenderStatics.h"
#include "game/race/RaceView.h"
#include "tests/game/race/RaceFixture.h"

using race_test::kmh;

namespace {

enum Template : int32_t {
    kBorder = 1,
    kLeftWall = 2,
    kBox = 3,
    kPlatform = 4,
    kContact = 5,
    kRideOn = 6,
    kBump = 7,
    kHard = 8,
    kPlatformBox = 9,
};

}

class ModelCollisionTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        track() = race_test::TrackBuilder(64, 0, 200);
        track().templ(kBorder, { { 10, 9 } });
        // A wall of type 2 (met moving left) spanning -300..-250, 0..400 high.
        track().templ(kLeftWall, { { 10, 2 }, { 11, -300, 400, 50, 400 } });
        // A slow-down box (type 10) from height 0 to 100 across -50..50.
        track().templ(kBox, { { 10, 10 }, { 11, -50, 100, 100, 100 } });
        // A platform triangle rising from 0 at x 0 to 100 at x 200.
        track().templ(kPlatform, { { 10, 16 }, { 2, 0, 0, 0, 200, 100, 0, 200, 0, 0 } });
        // A box whose palette record starts an animation on contact.
        track().templ(kContact, { { 10, 12 }, { 8, 0, 0, 0, 2 }, { 11, -50, 300, 100, 300 } });
        // An object to ride on: top at 80.
        track().templ(kRideOn, { { 10, 6 }, { 11, -40, 80, 80, 80 } });
        track().templ(kBump, { { 10, 17 }, { 11, -50, 50, 100, 50 } });
        // A hard obstacle (type 12) across -150..50, 100 high.
        track().templ(kHard, { { 10, 12 }, { 11, -150, 100, 200, 100 } });
        // A platform box across -100..100 after a triangle far to the side that rises from 0 at
        // its left end to 100 at its right.
        track().templ(kPlatformBox, { { 10, 16 }, { 2, 1000, 0, 0, 1200, 100, 0, 1200, 0, 0 }, { 11, -100, 0, 200, 0 } });
        // Elements 0..6 place the templates at offset 0; element 7 the mirrored wall; element 8
        // the hard obstacle and element 9 the same mirrored (-50..150).
        for (int32_t id = kBorder; id <= kBump; ++id)
            track().model(5, id, 0);
        track().model(5, kLeftWall, 0, true);
        track().model(5, kHard, 0);
        track().model(5, kHard, 0, true);
        // Element 10, in the next segment, the platform box.
        track().model(6, kPlatformBox, 0);
        buildTrack();
    }

    bool collide(cEntity* e, int32_t model, int32_t element, bool flip = false)
    {
        int32_t w = e->halfWidth();
        return e->collideTrackElements(model, 5, element, flip, false, w, w, e->lateral - w, e->lateral + w);
    }
};

TEST_F(ModelCollisionTest, BorderPutsTheRiderBackOnTheEdge)
{
    cEntity* p = makePlayer(5);
    p->lateral = -200;
    EXPECT_FALSE(collide(p, kBorder, 0));
    EXPECT_EQ(p->lateral, -200);
    EXPECT_FALSE(p->elementCheck);
    p->lateral = -201;
    EXPECT_TRUE(collide(p, kBorder, 0));
    EXPECT_EQ(p->lateral, -200);
    EXPECT_EQ(p->hitSide, 1);
    EXPECT_EQ(p->touchedModel, kBorder);
    EXPECT_TRUE(p->elementCheck);
    p->lateral = 230;
    EXPECT_TRUE(collide(p, kBorder, 0));
    EXPECT_EQ(p->lateral, 200);
    EXPECT_EQ(p->hitSide, -1);
}

TEST_F(ModelCollisionTest, WallsByDirectionAndMirroring)
{
    struct Case {
        const char* name;
        int32_t lateral, prevLateral;
        bool flip;
        bool result;
        int32_t lateralAfter, state, knockDir;
    } cases[] = {
        // Moving left into the wall: knocked toward the right, then set to the wall's right side.
        { "left wall, moving left", -260, -250, false, true, -250 + 24 + 50, cEntity::kRiderBumpLeft, 1 },
        // Moving away from it: no effect.
        { "left wall, moving away", -260, -270, false, false, -260, -1, 0 },
        // Mirrored (250..300), the wall acts as a type-3 wall: met moving right, set to its left
        // side, then knocked 100 further left.
        { "mirrored, moving right", 260, 250, true, true, 250 - 24 - 50 - 100, cEntity::kRiderBumpRight, -1 },
        { "mirrored, moving left", 260, 270, true, false, 260, -1, 0 },
    };
    for (const Case& c : cases) {
        cEntity* p = makePlayer(5);
        p->state = -1;
        p->speed = 1000;
        p->lateral = c.lateral;
        p->prevLateral = c.prevLateral;
        EXPECT_EQ(collide(p, kLeftWall, c.flip ? 7 : 1, c.flip), c.result) << c.name;
        EXPECT_EQ(p->lateral, c.lateralAfter) << c.name;
        EXPECT_EQ(p->state, c.state) << c.name;
        EXPECT_EQ(p->knocked, c.result) << c.name;
        EXPECT_EQ(p->knockDir, c.knockDir) << c.name;
        // The wall halves the speed and the knock halves it again.
        EXPECT_EQ(p->speed, c.result ? 250 : 1000) << c.name;
    }
}

TEST_F(ModelCollisionTest, BoxTouchedExactlyAtItsTopIsNotHit)
{
    cEntity* p = makePlayer(5);
    p->height = 100; // body bottom at the box top
    EXPECT_FALSE(collide(p, kBox, 2));
    EXPECT_FALSE(p->inState);
    p->height = 99;
    EXPECT_TRUE(collide(p, kBox, 2));
    EXPECT_EQ(p->state, cEntity::kRiderSlowDown);
    EXPECT_EQ(p->speed, kmh(30));
}

TEST_F(ModelCollisionTest, PlatformHeightIsInterpolated)
{
    cEntity* p = makePlayer(5);
    p->lateral = 100;
    p->height = 60;
    EXPECT_TRUE(collide(p, kPlatform, 3));
    EXPECT_EQ(p->platformHeight, 50);
    EXPECT_EQ(p->height, 10);
    EXPECT_TRUE(p->objectFlags[cEntity::kOnPlatform]);
    EXPECT_EQ(RaceView::cameraLift, 50);
    // Already on the platform: the height is not lowered again.
    EXPECT_TRUE(collide(p, kPlatform, 3));
    EXPECT_EQ(p->height, 10);
}

TEST_F(ModelCollisionTest, APlatformBoxTakesTheEdgeHeightsOfTheLastTriangle)
{
    // The box has no edge heights of its own: halfway across it stands halfway between the
    // triangle's 0 and 100.
    cEntity* p = makePlayer(5);
    p->lateral = 0;
    p->height = 60;
    EXPECT_TRUE(collide(p, kPlatformBox, 10));
    EXPECT_EQ(p->platformHeight, 50);
    EXPECT_EQ(p->height, 10);
}

TEST_F(ModelCollisionTest, ContactStartsTheModelAnimationAndBlocksNothing)
{
    cEntity* p = makePlayer(5);
    p->speed = 1000;
    EXPECT_FALSE(collide(p, kContact, 4));
    auto* records = static_cast<ObjectArray*>(static_cast<ObjectArray*>(TrackTables::elementTemplates)->get(kContact));
    EXPECT_EQ(static_cast<ShortArray*>(records->get(1))->get(3), 1);
    EXPECT_EQ(p->speed, 1000);
    EXPECT_FALSE(p->fallen);
}

TEST_F(ModelCollisionTest, RidingOntoAnObjectStartsTheBalance)
{
    cEntity* p = makePlayer(5);
    p->speed = kmh(90);
    p->height = 10;
    p->airborne = true;
    EXPECT_TRUE(collide(p, kRideOn, 5));
    EXPECT_TRUE(p->onObject);
    EXPECT_TRUE(RaceStatics::balanceActive);
    EXPECT_EQ(RaceStatics::balanceAngle, 512);
    EXPECT_EQ(p->height, 90);
    EXPECT_EQ(p->lateral, 0);
    EXPECT_EQ(p->speed, Game::speed75);
    EXPECT_FALSE(p->airborne);
    EXPECT_EQ(p->objectSegment, kRideOn);
    // Riding an object is trick 78, which begins a combination.
    EXPECT_EQ(TrickScoring::trickInProgress, 1);
    EXPECT_EQ(comboEntry(0), (std::pair<int32_t, int32_t> { 78, 1 }));
    // Riding on: the object goes on under the rider.
    EXPECT_TRUE(collide(p, kRideOn, 5));
    EXPECT_TRUE(p->objectFlags[cEntity::kObjectContinues]);
}

TEST_F(ModelCollisionTest, OpponentJumpsOverABump)
{
    cEntity* p = makePlayer(5);
    cEntity* o = cEntity::create(cEntity::kOpponent);
    o->copyFrom(p);
    o->segment = 5;
    o->speed = 1500;
    o->subPosition = 10;
    EXPECT_TRUE(collide(o, kBump, 6));
    EXPECT_EQ(o->speed, 1750);
    EXPECT_EQ(o->height, 120);
    EXPECT_EQ(o->subPosition, 50);
    EXPECT_TRUE(o->airborne);
}

TEST_F(ModelCollisionTest, PlayerRunningIntoABumpIsSetBackAndKnockedAside)
{
    struct Case {
        const char* name;
        int32_t height, prevLateral;
        int32_t speedAfter, subAfter, knockDir;
    } cases[] = {
        // On the snow, moving left: a quarter of the speed, 80 back, knocked to the left (the
        // knock halves the speed again).
        { "on the ground, moving left", 0, 10, 4000 / 4 / 2, 200 - 80, -1 },
        { "on the ground, moving right", 4, -10, 4000 / 4 / 2, 200 - 80, 1 },
        // A rider clearing it in the air is not slowed, though the bump takes the contact.
        { "in the air", 5, 10, 4000, 200, 0 },
    };
    for (const Case& c : cases) {
        cEntity* p = makePlayer(5, 200);
        p->speed = 4000;
        p->height = c.height;
        p->lateral = 0;
        p->prevLateral = c.prevLateral;
        EXPECT_TRUE(collide(p, kBump, 6)) << c.name;
        EXPECT_EQ(p->speed, c.speedAfter) << c.name;
        EXPECT_EQ(p->segment, 5) << c.name;
        EXPECT_EQ(p->subPosition, c.subAfter) << c.name;
        EXPECT_EQ(p->knockDir, c.knockDir) << c.name;
    }
}

TEST_F(ModelCollisionTest, HardObstacleFellsThePlayerAndSetsTheFallSlide)
{
    // The obstacle runs from -150 to 50 (middle -50), mirrored from -50 to 150 (middle 50); the
    // track's edges are at -200 and 200. The slide goes to the side the rider hit it on, a fifth
    // of that end's distance from the centre line, unless the rider is within 40 of the edge on
    // that side: then it goes the other way.
    struct Case {
        const char* name;
        int32_t element;
        bool flip;
        int32_t lateral;
        int32_t slideLeft, slideRight, step;
    } cases[] = {
        { "left of the middle", 8, false, -100, 30, 0, 6 },
        { "left of the middle, at the left edge", 8, false, -170, 0, 10, 2 },
        { "right of the middle", 8, false, 0, 0, 10, 2 },
        { "mirrored, right of the middle, at the right edge", 9, true, 170, 10, 0, 2 },
    };
    for (const Case& c : cases) {
        cEntity* p = makePlayer(5);
        p->speed = 4000;
        p->lateral = c.lateral;
        p->prevLateral = c.lateral;
        RaceStatics::lateralNudgeLeft = 0;
        RaceStatics::lateralNudgeRight = 0;
        RaceStatics::lateralNudgeStep = 0;
        EXPECT_TRUE(collide(p, kHard, c.element, c.flip)) << c.name;
        EXPECT_TRUE(p->fallen) << c.name;
        EXPECT_EQ(p->state, cEntity::kRiderFall) << c.name;
        EXPECT_EQ(RaceStatics::lateralNudgeLeft, c.slideLeft) << c.name;
        EXPECT_EQ(RaceStatics::lateralNudgeRight, c.slideRight) << c.name;
        EXPECT_EQ(RaceStatics::lateralNudgeStep, c.step) << c.name;
    }
}

TEST_F(ModelCollisionTest, BoardFrames)
{
    cEntity* p = makePlayer(5);
    p->speed = 1000;
    p->targetSpeed = 1000;
    struct Case {
        bool facingLeft;
        int32_t lean;
        int32_t frame;
    } cases[] = {
        { false, 0, 8 },
        { false, 3, 11 },
        { true, 3, 22 },
        { true, 9, 17 },
        { false, -9, 0 },
    };
    for (const Case& c : cases) {
        p->facingLeft = c.facingLeft;
        p->lean = c.lean;
        EXPECT_EQ(p->boardFrame(), c.frame) << c.facingLeft << " " << c.lean;
    }
    p->lean = 0;
    p->airborne = true;
    EXPECT_EQ(p->boardFrame(), 42);
    p->fallen = true;
    EXPECT_EQ(p->boardFrame(), 34);
    p->fallen = false;
    p->airborne = false;
    p->gear = 0;
    p->anim = 73;
    p->frame = 2;
    EXPECT_EQ(p->boardFrame(), 37);
    p->anim = 72;
    EXPECT_EQ(p->boardFrame(), 41);
}

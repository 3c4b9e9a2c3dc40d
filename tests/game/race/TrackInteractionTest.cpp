// Track interaction: the player between the borders, hazard zones, placed objects (pushing aside
// from either side, a deep hit, the knock from the lean, the hit effect), pickups, ramps and
// rails met below their surface, and an object ride going on over its own model only.

#include "game/base/GameTables.h"
#include "game/base/SoundSettings.h"
#include "game/data/TrackTables.h"
#include "game/frontend/OptionsScreen.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceView.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceProgressFixture.h"

using race_test::Element;
using race_test::TrackTablesBuilder;

namespace {

using race_test::kN;

}

class TrackInteractionTest : public RaceProgressTest {
protected:
    // The track with one object at `segment`: placement 0, at x 0, of kind 0, `width` wide, with
    // the effect given.
    static void placeOneObject(int32_t segment, int32_t width, int32_t effect)
    {
        TrackTablesBuilder b(kN);
        b.element({ segment, 0x1000 | 0, 0, 0, 0, 0, 0 });
        b.install();
        TrackTables::placementX = intArray({ 0 });
        TrackTables::placementKind = intArray({ 0 });
        TrackTables::objectKindWidth = intArray({ width });
        TrackTables::objectKindEffect = intArray({ effect });
    }

    cEntity* rider(int8_t kind, int32_t segment, int32_t lateral)
    {
        cEntity* e = kind == cEntity::kPlayer ? makePlayer(segment, 100, 1) : entityAt(kind, 1, segment, 100);
        e->lateral = lateral;
        e->prevLateral = lateral;
        e->prevSegment = segment;
        e->speed = 40000;
        e->targetSpeed = 40000;
        e->balance = 200;
        e->balanceMax = 200;
        return e;
    }
};

TEST_F(TrackInteractionTest, PlayerAtTheLeftBorderIsPushedInAndSlowed)
{
    TrackTablesBuilder(kN).install();
    TrackTables::trackBorderWidth = 10;
    cEntity* p = rider(cEntity::kPlayer, 5, -400 - 20 - 24 + 5 - 10);
    p->trackInteract();
    // Left border -420: put on it (lateral -420 + 24), then knocked 100 inward.
    EXPECT_EQ(p->lateral, -420 + 24 + 100);
    EXPECT_EQ(p->speed, 20000);
    EXPECT_TRUE(p->knocked);
    EXPECT_EQ(p->knockDir, 1);
}

TEST_F(TrackInteractionTest, HazardZoneFellsARiderNearTheGround)
{
    TrackTablesBuilder b(kN);
    b.flags(5, 0x3000);
    b.element({ 5, 0x1000, 0, 0, 0, 0, 0 }); // any element: the zone is tested per element
    b.install();
    cEntity* low = rider(cEntity::kOpponent, 5, 0);
    low->height = 10;
    low->trackInteract();
    EXPECT_TRUE(low->fallen);
    cEntity* high = rider(cEntity::kOpponent, 5, 0);
    high->height = 11;
    high->trackInteract();
    EXPECT_FALSE(high->fallen);
}

TEST_F(TrackInteractionTest, PlacedObjects)
{
    TrackTablesBuilder b(kN);
    b.element({ 5, 0x1000 | 0, 0, 0, 0, 0, 0 });
    b.element({ 6, 0x1000 | 1, 0, 0, 0, 0, 0 });
    b.element({ 6, 0x1000 | 2, 0, 0, 0, 0, 0 });
    b.install();
    // Placement 0: kind 0 (width 0); 1: kind 1 at x 0 halving; 2: kind 2 at x 0 quartering.
    TrackTables::placementX = intArray({ 0, 0, 0 });
    TrackTables::placementKind = intArray({ 0, 1, 2 });
    TrackTables::objectKindWidth = intArray({ 0, 100, 100 });
    TrackTables::objectKindEffect = intArray({ 0, 2, 1 });
    cEntity* a = rider(cEntity::kOpponent, 6, 0);
    a->trackInteract();
    EXPECT_EQ(a->speed, 40000 / 2 / 4);
    // A kind without width ends the rider's element checks for the step.
    cEntity* c = rider(cEntity::kOpponent, 6, 0);
    c->prevSegment = 4; // the sweep covers 5 (width 0) before 6
    c->trackInteract();
    EXPECT_EQ(c->speed, 40000);
    // Without placement tables the elements are skipped.
    TrackTables::placementX = nullptr;
    cEntity* d = rider(cEntity::kOpponent, 6, 0);
    d->trackInteract();
    EXPECT_EQ(d->speed, 40000);
}

TEST_F(TrackInteractionTest, APlacedObjectPushesTheRiderOutOfTheSideItIsNearer)
{
    // An object of width 100 at x 0 (sides -50 and 50) that pushes aside; the rider's
    // half-extent is 24. A rider whose left edge lies less than 100 inside the object's right
    // side is put beside that side (state 1), even a little left of the centre; otherwise one
    // whose right edge lies less than 100 inside its left side goes beside that (state 2). A
    // rider whose edge only touches a side is not hit.
    placeOneObject(5, 100, 0);
    struct Case {
        int32_t lateral, lateralAfter;
        bool hit;
        int32_t riderState;
    } cases[] = {
        { 70, 74, true, cEntity::kRiderBumpLeft },
        { 73, 74, true, cEntity::kRiderBumpLeft },
        { 74, 74, false, 0 },
        { 0, 74, true, cEntity::kRiderBumpLeft },
        { -25, 74, true, cEntity::kRiderBumpLeft },
        { -26, -74, true, cEntity::kRiderBumpRight },
        { -70, -74, true, cEntity::kRiderBumpRight },
        { -73, -74, true, cEntity::kRiderBumpRight },
        { -74, -74, false, 0 },
    };
    for (const Case& c : cases) {
        cEntity* e = rider(cEntity::kOpponent, 5, c.lateral);
        e->prevSegment = 4;
        e->trackInteract();
        EXPECT_EQ(e->lateral, c.lateralAfter) << c.lateral;
        EXPECT_EQ(e->prevLateral, c.lateralAfter) << c.lateral;
        EXPECT_EQ(e->inState, c.hit) << c.lateral;
        if (c.hit) {
            EXPECT_EQ(e->state, c.riderState) << c.lateral;
        }
        EXPECT_EQ(e->speed, 40000) << c.lateral;
    }
}

TEST_F(TrackInteractionTest, ADeepHitSendsTheRiderBackToTheStartOfTheObjectsSegment)
{
    // An object of width 300 met square on (more than 100 in from both sides) throws the rider
    // off its board at the start of the segment the object stands in, also when the step
    // crossed the loop's end after it (moving back over the end lowers the lap).
    struct Case {
        const char* what;
        int32_t objectSegment, lap, prevSegment, segment;
        int32_t lapAfter;
    } cases[] = {
        { "a segment back", 5, 1, 4, 6, 1 },
        { "the step's own segment", 6, 1, 5, 6, 1 },
        { "back over the loop's end", kN - 1, 2, kN - 2, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeOneObject(c.objectSegment, 300, 0);
        cEntity* e = entityAt(cEntity::kOpponent, c.lap, c.segment, 100);
        e->prevSegment = c.prevSegment;
        e->speed = 40000;
        e->balance = 200;
        e->balanceMax = 200;
        e->trackInteract();
        EXPECT_EQ(e->segment, c.objectSegment);
        EXPECT_EQ(e->subPosition, 0);
        EXPECT_EQ(e->lap, c.lapAfter);
        EXPECT_TRUE(e->fallen);
        EXPECT_EQ(e->state, cEntity::kRiderFall);
        EXPECT_EQ(e->lateral, 0);
    }
}

TEST_F(TrackInteractionTest, AKnockingObjectSetsTheSidewaysSpeedsFromTheLean)
{
    placeOneObject(5, 100, 3);
    for (int32_t lean : { 3, -2, 0 }) {
        cEntity* e = rider(cEntity::kOpponent, 5, 10);
        e->prevSegment = 4;
        e->lean = lean;
        e->lateralVelocity = 777;
        e->knockVelocity = 777;
        e->trackInteract();
        EXPECT_EQ(e->lateralVelocity, lean * 100) << lean;
        EXPECT_EQ(e->knockVelocity, lean * 100) << lean;
        EXPECT_EQ(e->lateral, 10) << lean;
        EXPECT_EQ(e->speed, 40000) << lean;
    }
}

TEST_F(TrackInteractionTest, AnObjectWithAHitEffectShowsItAndShakesTheScreenOnly)
{
    // Kind 1 halves the speed, but it has a hit effect (sprite 7, animation 2): the effect is
    // shown beside the rider and the screen shakes; the speed and the line stay.
    TrackTablesBuilder b(kN);
    b.element({ 5, 0x1000 | 0, 0, 0, 0, 0, 0 });
    b.install();
    TrackTables::placementX = intArray({ 30 });
    TrackTables::placementKind = intArray({ 1 });
    TrackTables::objectKindWidth = intArray({ 0, 100 });
    TrackTables::objectKindEffect = intArray({ 0, 2 });
    TrackTables::objectKindHitEffect = intArray({ 0, 0, 7, 2 });
    RaceView::focalLength = 160;
    Game::fallShakeTime = 600;
    SoundSettings::shakeTime = 0;
    cEntity::hitEffectTime = 0;
    cEntity* e = rider(cEntity::kPlayer, 5, -10);
    e->prevSegment = 4;
    e->trackInteract();
    EXPECT_EQ(cEntity::hitEffectSprite, 7);
    EXPECT_EQ(cEntity::hitEffectAnim, 2);
    EXPECT_EQ(cEntity::hitEffectTime, Entity::time400ms);
    EXPECT_EQ(cEntity::hitEffectOffsetX, 40 * 160 / 300);
    EXPECT_EQ(SoundSettings::shakeTime, 600);
    EXPECT_EQ(SoundSettings::shakeDuration, 600);
    EXPECT_EQ(SoundSettings::shakeAmpX, 0);
    EXPECT_EQ(SoundSettings::shakeAmpY, 1);
    EXPECT_EQ(SoundSettings::shakeStrength, 2);
    EXPECT_EQ(e->speed, 40000);
    EXPECT_EQ(e->lateral, -10);
    EXPECT_FALSE(e->inState);
}

TEST_F(TrackInteractionTest, ARampMetBelowItsSurfacePushesTheRiderAside)
{
    // A ramp across -100..100 in the rider's segment, rising along its profile from 0 to 40
    // degrees; its bounds are widened by a third of its base on both sides. A rider below its
    // surface, neither on it nor grinding, is put beside the nearer side and knocked 40 on.
    struct Case {
        const char* what;
        int32_t baseQuarter, sub, lateral, height;
        bool onSurface;
        int32_t lateralAfter;
    } cases[] = {
        { "raised, right of the middle", 25, 100, 10, 0, false, 100 + 33 + 24 + 40 },
        { "raised, left of the middle", 25, 100, -10, 0, false, -100 - 33 - 24 - 40 },
        { "raised, in the widened band", 25, 100, 150, 0, false, 100 + 33 + 24 + 40 },
        { "raised, beyond the widened band", 25, 100, 158, 0, false, 158 },
        { "raised, on its surface", 25, 100, 10, 0, true, 10 },
        { "raised, above its top", 25, 100, 10, 500, false, 10 },
        { "on the snow, at its foot", 0, 0, 10, 0, false, 10 },
        { "on the snow, up its slope", 0, 100, 10, 0, false, 100 + 24 + 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackTablesBuilder b(kN);
        b.element({ 5, 0xA000, c.baseQuarter, -100, 100, 0, 40 });
        b.install();
        cEntity* e = entityAt(cEntity::kOpponent, 1, 5, c.sub);
        e->prevSegment = 4;
        e->lateral = c.lateral;
        e->prevLateral = c.lateral;
        e->height = c.height;
        e->onSurface = c.onSurface;
        e->speed = 40000;
        e->trackInteract();
        EXPECT_EQ(e->lateral, c.lateralAfter);
        bool pushed = c.lateralAfter != c.lateral;
        EXPECT_EQ(e->speed, pushed ? 20000 : 40000);
        EXPECT_EQ(e->knocked, pushed);
        if (pushed) {
            EXPECT_EQ(e->state, c.lateral > 0 ? cEntity::kRiderBumpLeft : cEntity::kRiderBumpRight);
        }
    }
}

TEST_F(TrackInteractionTest, AnObjectRideGoesOnOnlyOverItsOwnModel)
{
    // The player rides object model 6 (a box 80 wide); the next segment holds one element
    // whose id is 6. Only the model element carries the ride on; a placement or a pickup of
    // the same id does not, and the rider leaves the object there, 100 up in the air.
    struct Case {
        const char* what;
        int32_t type;
        bool stillOn;
    } cases[] = {
        { "the model", 0x3000 | 6, true },
        { "a placement of the same id", 0x1000 | 6, false },
        { "a pickup of the same id", 0x4000 | 6, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackTablesBuilder b(kN);
        b.model(6, { { 10, 6 }, { 11, -40, 80, 80, 80 } });
        b.element({ 6, c.type, 0, 0, 0, 0, 0 });
        b.install();
        cEntity* p = rider(cEntity::kPlayer, 6, 0);
        p->prevSegment = 5;
        p->onObject = true;
        p->objectSegment = 6;
        p->height = 90;
        p->trackInteract();
        EXPECT_EQ(p->onObject, c.stillOn);
        EXPECT_EQ(p->objectSegment, c.stillOn ? 6 : -1);
        EXPECT_EQ(p->airborne, !c.stillOn);
        EXPECT_EQ(p->height, c.stillOn ? 90 : 190);
    }
}

namespace {

// The five track objects, all loose (inactive, no carry running).
ObjectArray* installTrackObjects()
{
    ObjectArray* objects = ObjectArray::create(5);
    for (int32_t i = 0; i < 5; ++i) {
        cEntity* o = cEntity::create(cEntity::kTrackObject);
        o->followTimer = -1;
        objects->set(i, o);
    }
    RaceStatics::trackObjects = objects;
    return objects;
}

cEntity* trackObject(ObjectArray* objects, int32_t i) { return static_cast<cEntity*>(objects->get(i)); }

// `e` as it comes into its segment in this step.
cEntity* arriving(cEntity* e)
{
    e->prevSegment = e->segment - 1;
    return e;
}

}

TEST_F(TrackInteractionTest, PickupOnTheFinalLapNearTheEndDoesNothing)
{
    TrackTablesBuilder b(kN);
    b.element({ 10, 0x4000 | 0, 0, 0, 0, 0, 0 });
    b.element({ kN - 5, 0x4000 | 0, 0, 0, 0, 0, 0 });
    b.install();
    TrackTables::placementX = intArray({ 0 });
    TrackTables::placementKind = intArray({ 3 });
    ObjectArray* params = ObjectArray::create(4);
    params->set(3, intArray({ 0, 777 }));
    TrackTables::objectKindParams = params;
    cEntity* first = trackObject(installTrackObjects(), 0);
    RaceProgressStatics::lapCount = 1;
    cEntity* p = arriving(rider(cEntity::kPlayer, kN - 5, 0));
    p->trackInteract();
    EXPECT_EQ(first->followTimer, -1);
    EXPECT_FALSE(first->active);
    cEntity* q = arriving(rider(cEntity::kPlayer, 10, 0));
    q->trackInteract();
    EXPECT_EQ(first->followTimer, 777);
    EXPECT_FALSE(first->active);
}

TEST_F(TrackInteractionTest, APickupGivesTheFirstLooseObjectItsStartValueAndLeavesItLoose)
{
    TrackTablesBuilder b(kN);
    b.element({ 10, 0x4000 | 1, 0, 0, 0, 0, 0 });
    b.element({ 20, 0x4000 | 0, 0, 0, 0, 0, 0 });
    b.install();
    // Placement 0 names kind 0, which has no parameters; placement 1 kind 2, whose second
    // parameter is the start value.
    TrackTables::placementX = intArray({ 0, 0 });
    TrackTables::placementKind = intArray({ 0, 2 });
    ObjectArray* params = ObjectArray::create(3);
    params->set(2, intArray({ 0, 555 }));
    TrackTables::objectKindParams = params;
    ObjectArray* objects = installTrackObjects();

    // Only the player takes a pickup.
    rider(cEntity::kOpponent, 10, 0)->trackInteract();
    EXPECT_EQ(trackObject(objects, 0)->followTimer, -1);
    // A kind without parameters starts nothing.
    rider(cEntity::kPlayer, 20, 0)->trackInteract();
    EXPECT_EQ(trackObject(objects, 0)->followTimer, -1);

    // Objects 0 and 2 are active: object 1 gets the value and stays inactive, where it was.
    trackObject(objects, 0)->active = true;
    trackObject(objects, 2)->active = true;
    cEntity* loose = trackObject(objects, 1);
    loose->segment = 3;
    cEntity* p = rider(cEntity::kPlayer, 10, 150);
    RaceStatics::player = p;
    p->trackInteract();
    EXPECT_EQ(loose->followTimer, 555);
    EXPECT_FALSE(loose->active);
    // Every step in the segment hands the value to the first loose object, the same one.
    loose->followTimer = 7;
    p->prevSegment = 10;
    p->trackInteract();
    EXPECT_EQ(loose->followTimer, 555);
    EXPECT_EQ(trackObject(objects, 3)->followTimer, -1);
    // The race step does not move an inactive object.
    loose->followPlayer(Entity::followTime / 2);
    EXPECT_EQ(loose->segment, 3);
    EXPECT_EQ(loose->followTimer, 555);

    // With every object active a pickup does nothing.
    for (int32_t i = 0; i < 5; ++i)
        trackObject(objects, i)->active = true;
    trackObject(objects, 4)->followTimer = -1;
    rider(cEntity::kPlayer, 10, 0)->trackInteract();
    EXPECT_EQ(trackObject(objects, 4)->followTimer, -1);
}

TEST_F(TrackInteractionTest, RailsAndRampsMetBelowTheirSurface)
{
    TrackTablesBuilder b(kN);
    // A rail at height 200 and a low rail at 60 (base / 4 in the high byte).
    b.element({ 5, 0xB000, (200 / 4) << 8, -20, 20, 0, 0 });
    b.element({ 7, 0xB000, (60 / 4) << 8, -20, 20, 0, 0 });
    b.install();
    GameTables::optionFlag4 = 1;
    cEntity* high = rider(cEntity::kPlayer, 5, 10);
    high->trackInteract();
    EXPECT_EQ(high->lateral, 20 + 24 + 40); // pushed to the right side, then knocked 40 on
    EXPECT_FALSE(high->airborne);
    cEntity* low = rider(cEntity::kPlayer, 7, 10);
    low->trackInteract();
    EXPECT_TRUE(low->airborne); // hops onto it
    EXPECT_EQ(low->height, 60);
    GameTables::optionFlag4 = 0;
    cEntity* off = rider(cEntity::kPlayer, 7, -10);
    off->trackInteract();
    EXPECT_FALSE(off->airborne);
    EXPECT_EQ(off->lateral, -20 - 24 - 40);
}

TEST_F(TrackInteractionTest, ThePauseMenusRailSwitchDecidesWhetherThePlayerHopsOntoALowRail)
{
    TrackTablesBuilder b(kN);
    b.element({ 7, 0xB000, (60 / 4) << 8, -20, 20, 0, 0 });
    b.install();
    GameTables::initScalars(); // the switches' start values
    const bool hops[] = { true, false, true }; // on from start-up, then two taps on the pause options' fourth row
    for (size_t i = 0; i < std::size(hops); ++i) {
        if (i > 0)
            OptionsScreen::applyOption(3, true);
        cEntity* p = rider(cEntity::kPlayer, 7, -10);
        p->trackInteract();
        EXPECT_EQ(p->airborne, hops[i]) << "after " << i << " taps";
        EXPECT_EQ(p->lateral, hops[i] ? -10 : -20 - 24 - 40) << "after " << i << " taps";
    }
}

TEST_F(TrackInteractionTest, KnocksAndBalance)
{
    TrackTablesBuilder(kN).install();
    cEntity* e = rider(cEntity::kOpponent, 5, 0);
    e->knockSideways(2, 1);
    EXPECT_EQ(e->lateral, -40);
    EXPECT_EQ(e->knockDir, -1);
    EXPECT_EQ(e->knockMode, 1);
    e->loseBalance(150);
    e->loseBalance(150);
    EXPECT_EQ(e->balance, 0);
}

TEST_F(TrackInteractionTest, RampLookAhead)
{
    TrackTablesBuilder b(kN);
    b.element({ 8, 0xA000, 0, -160, 160, 0, 40 });
    b.install();
    cEntity* e = rider(cEntity::kOpponent, 5, 0);
    EXPECT_FALSE(e->spanAhead(3));
    EXPECT_TRUE(e->spanAhead(4));
    e->lateral = 160 + 24 + 42;
    EXPECT_FALSE(e->spanAhead(4));
    e->lateral = 0;
    e->onSurface = true;
    EXPECT_FALSE(e->spanAhead(4));
    EXPECT_FALSE(rider(cEntity::kOpponent, 5, 0)->spanAhead(0));
}

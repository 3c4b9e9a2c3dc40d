// Track interaction: the player between the borders, hazard zones, placed objects, pickups,
// ramps and rails met below their surface, and riders passing through one another.

#include "game/base/GameTables.h"
#include "game/data/TrackTables.h"
#include "game/frontend/OptionsScreen.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceProgressFixture.h"

using race_test::Element;
using race_test::TrackTablesBuilder;

namespace {

using race_test::kN;

}

class TrackInteractionTest : public RaceProgressTest {
protected:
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
    GameTables::optionByteB = 1;
    cEntity* high = rider(cEntity::kPlayer, 5, 10);
    high->trackInteract();
    EXPECT_EQ(high->lateral, 20 + 24 + 40); // pushed to the right side, then knocked 40 on
    EXPECT_FALSE(high->airborne);
    cEntity* low = rider(cEntity::kPlayer, 7, 10);
    low->trackInteract();
    EXPECT_TRUE(low->airborne); // hops onto it
    EXPECT_EQ(low->height, 60);
    GameTables::optionByteB = 0;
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

TEST_F(TrackInteractionTest, RidersPassThroughOneAnother)
{
    TrackTablesBuilder(kN).install();
    cEntity* a = rider(cEntity::kOpponent, 5, 0);
    cEntity* b = rider(cEntity::kOpponent, 5, 0);
    cEntity* p = rider(cEntity::kPlayer, 5, 0);
    a->trackInteract();
    b->trackInteract();
    p->trackInteract();
    for (cEntity* e : { a, b, p }) {
        EXPECT_EQ(e->lateral, 0);
        EXPECT_EQ(e->speed, 40000);
        EXPECT_EQ(e->balance, 200);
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

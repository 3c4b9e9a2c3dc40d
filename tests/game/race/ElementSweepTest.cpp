// Ramps, rails and the balance: the ramp profile, riding up a ramp and its launch, a ramp met
// only as the rider leaves its segment or flown over and the ramps ridden after it, getting onto
// a ramp on the snow and a raised one, the ramps ridden counted as the rider leaves them,
// dropping onto a rail (also while a balance runs), the balance that fails without keys, a rail
// run out of speed, jumping off, and the slope a launch reads.

#include "game/race/TrickScoring.h"
#include "game/base/CoreMaths.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceStatics.h"
#include "game/race/RampProfile.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceFixture.h"

#include <functional>
#include <vector>

using race_test::kFrame;
using race_test::kmh;

class ElementSweepTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        track() = race_test::TrackBuilder(96, 0, 400);
        track().ramp(8, -160, 160, 0, 40);
        for (int32_t s = 16; s <= 27; ++s)
            track().rail(s, -16, 16, 60);
        track().rail(40, -16, 16, 60);
        buildTrack();
    }

    // Where a ride over ramps counted one (the segment after the step that counted it) and where
    // it was launched (the segment after the take-off step).
    struct RampRide {
        std::vector<int32_t> counted;
        std::vector<int32_t> launched;
    };

    // Rides the rider straight on, step by step, until it reaches segment `until`; `eachStep`
    // looks at it after every step.
    RampRide rideOverRamps(cEntity* p, int32_t until, const std::function<void(cEntity*)>& eachStep = {})
    {
        RampRide ride;
        for (int32_t frame = 0; frame < 600 && p->segment < until; ++frame) {
            int32_t before = RaceStatics::rampsEntered;
            bool wasAirborne = p->airborne;
            p->updatePhysics(kFrame, 0);
            p->physicsStep(kFrame);
            for (int32_t k = before; k < RaceStatics::rampsEntered; ++k)
                ride.counted.push_back(p->segment);
            if (!wasAirborne && p->airborne)
                ride.launched.push_back(p->segment);
            if (eachStep)
                eachStep(p);
        }
        return ride;
    }

    // A rider falling onto the rail of segment seg from height h.
    cEntity* riderAboveRail(int32_t seg, int32_t h)
    {
        cEntity* p = makePlayer(seg, 10);
        p->speed = kmh(50);
        p->targetSpeed = kmh(50);
        p->airborne = true;
        p->height = h;
        p->verticalSpeed = -4096;
        return p;
    }
};

TEST_F(ElementSweepTest, RampProfileSumsFourQuarterSteps)
{
    // Element 0 is the ramp: 0, 13, 26 and 40 degrees, sin x 256 rounded each.
    int32_t expected = 0;
    for (int32_t deg : { 0, 13, 26, 40 })
        expected += CoreMaths::mulFixed(CoreMaths::cosFixed(512 - deg * 2048 / 360), 256);
    EXPECT_EQ(RampProfile::rampProfileHeight(0), expected);
    EXPECT_GT(expected, 300);
    EXPECT_LT(expected, 400);
}

TEST_F(ElementSweepTest, RampIsRiddenAndLaunches)
{
    cEntity* p = makePlayer(7, 200);
    p->speed = kmh(40);
    p->targetSpeed = kmh(40);
    int32_t speedAtLaunch = 0;
    for (int32_t frame = 0; frame < 40 && !p->airborne; ++frame) {
        speedAtLaunch = p->speed;
        p->updatePhysics(kFrame, 0);
        if (p->segment == 8) {
            EXPECT_TRUE(p->onSurface);
        }
    }
    ASSERT_TRUE(p->airborne);
    EXPECT_EQ(p->segment, 9);
    EXPECT_EQ(RaceStatics::rampsEntered, 1);
    EXPECT_FALSE(p->onSurface);
    EXPECT_GT(p->height, 300);
    EXPECT_GT(p->verticalSpeed, 0);
    // The launch keeps 7/9 of the speed along the ramp's last slope.
    EXPECT_LT(p->speed, speedAtLaunch * 7 / 9 + 1);
    EXPECT_GT(p->speed, speedAtLaunch / 2);
    EXPECT_EQ(RaceStatics::takeOffPosition, 9 * 256 + p->subPosition);
}

TEST_F(ElementSweepTest, AKickerMetOnlyInTheStepLeavingItsSegmentIsNotGotOnto)
{
    // Kicker A (segment 8) is met from the side only by the step that carries the rider on into
    // segment 9; kickers B, C and D (segments 24, 40, 56) lie across the rider's line.
    track() = race_test::TrackBuilder(96, 0, 400);
    track().ramp(8, -160, 160, 0, 40);
    for (int32_t s : { 24, 40, 56 })
        track().ramp(s, -300, 300, 0, 40);
    buildTrack();
    // Still clear of A's side (190 - 24 > 160), turned 20 degrees toward it.
    cEntity* p = makePlayer(8, 232);
    p->lateral = 190;
    p->turnAngle = -20 * 4096;
    p->speed = kmh(40);
    p->targetSpeed = kmh(40);
    p->updatePhysics(kFrame, 0);
    ASSERT_EQ(p->segment, 9);
    ASSERT_LT(p->lateral - p->halfWidth(), 160) << "the step ends beside A's end";
    EXPECT_EQ(RaceStatics::rampsEntered, 0);
    EXPECT_FALSE(p->onSurface);
    EXPECT_FALSE(p->airborne);

    // Straight on over the other three: each is counted once, on the segment it lies in, and
    // launches the rider from the segment after it.
    p->turnAngle = 0;
    RampRide ride = rideOverRamps(p, 64);
    EXPECT_EQ(ride.counted, (std::vector<int32_t> { 24, 40, 56 }));
    EXPECT_EQ(ride.launched, (std::vector<int32_t> { 25, 41, 57 }));
    EXPECT_EQ(RaceStatics::rampsEntered, 3);
}

TEST_F(ElementSweepTest, AKickerFlownOverIsNotGotOnto)
{
    // High in the air over kicker A (segment 8), then down on the snow and over B and C: A is
    // passed above its surface, so it is neither counted nor left standing as the surface a later
    // kicker's launch would end; B and C are each counted once and launch.
    track() = race_test::TrackBuilder(96, 0, 400);
    for (int32_t s : { 8, 24, 40 })
        track().ramp(s, -300, 300, 0, 40);
    buildTrack();
    cEntity* p = makePlayer(7, 0);
    p->speed = kmh(40);
    p->targetSpeed = kmh(40);
    p->airborne = true;
    p->height = 4000;
    p->prevHeight = 4000;
    RampRide ride = rideOverRamps(p, 48, [](cEntity* rider) {
        if (rider->segment == 9) {
            EXPECT_GT(rider->height, 0) << "the rider must still be in the air past A";
        }
        if (rider->segment > 9 && rider->segment < 24) {
            EXPECT_FALSE(rider->onSurface) << "segment " << rider->segment;
        }
    });
    EXPECT_EQ(ride.counted, (std::vector<int32_t> { 24, 40 }));
    EXPECT_EQ(ride.launched, (std::vector<int32_t> { 25, 41 }));
    // The statistics count the two ridden, not the one flown over.
    EXPECT_EQ(Career::raceStats->get(0), 2);
}

TEST_F(ElementSweepTest, ARaisedKickerIsGotOntoFromAbove)
{
    // A kicker raised 200 above the snow (its top rising to about 530), the rider coming down
    // from 900: it is got onto above its surface, counted, stood on as the rider sinks below the
    // top, and launches him from the segment after it.
    track() = race_test::TrackBuilder(96, 0, 400);
    track().ramp(8, -300, 300, 0, 40, 50);
    buildTrack();
    cEntity* p = makePlayer(5, 0);
    p->speed = kmh(40);
    p->targetSpeed = kmh(40);
    p->airborne = true;
    p->height = 900;
    p->prevHeight = 900;
    RaceStatics::takeOffPosition = -1;
    // The first step past the kicker: rising, from about the height of its top.
    int32_t riseAfter = 0;
    int32_t heightAfter = 0;
    RampRide ride = rideOverRamps(p, 10, [&](cEntity* rider) {
        if (rider->segment == 9 && heightAfter == 0) {
            riseAfter = rider->verticalSpeed;
            heightAfter = rider->height;
        }
    });
    EXPECT_EQ(ride.counted, (std::vector<int32_t> { 8 }));
    EXPECT_EQ(RaceStatics::takeOffPosition >> 8, 9);
    EXPECT_FALSE(p->onSurface);
    EXPECT_GT(riseAfter, 0);
    EXPECT_GT(heightAfter, 200 + RampProfile::rampProfileHeight(0) * 3 / 4);
    EXPECT_EQ(Career::raceStats->get(0), 1);
}

TEST_F(ElementSweepTest, ARampIsGotOntoFromBelowOnTheSnowAndFromAboveRaised)
{
    // One sweep of a rider standing half way along the ramp's segment, at a height from its top
    // there: a ramp on the snow is ridden up from below, a raised one is come down onto from above.
    struct Case {
        const char* what;
        int32_t baseQuarter;
        int32_t fromTop;
        bool gotOnto;
    };
    const Case cases[] = {
        { "on the snow, from below", 0, -100, true },
        { "on the snow, at its top", 0, 0, true },
        { "on the snow, from above", 0, 1, false },
        { "raised 200, from below", 50, -100, false },
        { "raised 200, at its top", 50, 0, false },
        { "raised 200, from above", 50, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        track() = race_test::TrackBuilder(96, 0, 400);
        track().ramp(8, -300, 300, 0, 40, c.baseQuarter);
        buildTrack();
        RaceStatics::rampsEntered = 0;
        cEntity::overRamp = false;
        cEntity* p = makePlayer(8, 128);
        const int32_t top = c.baseQuarter * 4 + RampProfile::rampProfileHeight(0) * 128 / 256;
        p->height = top + c.fromTop;
        p->prevHeight = p->height + 10;
        p->airborne = p->height > 0;
        p->sweepElements(kFrame);
        EXPECT_EQ(RaceStatics::rampsEntered, c.gotOnto ? 1 : 0);
        EXPECT_EQ(p->onSurface, c.gotOnto);
    }
}

TEST_F(ElementSweepTest, EachKickerRiddenCountsOnceAsTheRiderLeavesIt)
{
    // Three kickers with nothing else on the route, the second over two segments: each counts one
    // ramp ridden in the statistics, in the step that carries the rider off it.
    track() = race_test::TrackBuilder(96, 0, 400);
    for (int32_t s : { 24, 40, 41, 56 })
        track().ramp(s, -300, 300, 0, 40);
    buildTrack();
    cEntity* p = makePlayer(20, 0);
    p->speed = kmh(40);
    p->targetSpeed = kmh(40);
    std::vector<int32_t> ridden;
    RampRide ride = rideOverRamps(p, 64, [&ridden](cEntity* rider) {
        for (int32_t k = static_cast<int32_t>(ridden.size()); k < Career::raceStats->get(0); ++k)
            ridden.push_back(rider->segment);
    });
    EXPECT_EQ(ride.counted, (std::vector<int32_t> { 24, 40, 56 }));
    EXPECT_EQ(ridden, (std::vector<int32_t> { 25, 42, 57 }));
}

TEST_F(ElementSweepTest, DroppingOntoALongRailStartsTheGrindAndTheBalance)
{
    cEntity* p = riderAboveRail(16, 80);
    RaceStatics::railStartMarker = 5;
    RaceStatics::railDistance = 99;
    p->updatePhysics(kFrame, 0);
    EXPECT_TRUE(p->grinding);
    EXPECT_TRUE(RaceStatics::balanceActive);
    EXPECT_EQ(RaceStatics::balanceAngle, 512);
    EXPECT_EQ(p->verticalSpeed, 0);
    EXPECT_EQ(p->gear, 1);
    EXPECT_EQ(p->lateral, 0);
    // The grind is trick 78, which begins a combination, and the rail run is measured from here.
    EXPECT_EQ(TrickScoring::trickInProgress, 1);
    EXPECT_EQ(TrickScoring::trickIndex, 0);
    EXPECT_EQ(comboEntry(0), (std::pair<int32_t, int32_t> { 78, 1 }));
    EXPECT_EQ(RaceStatics::railStartPosition, 16 * 256 + p->subPosition);
    EXPECT_EQ(RaceStatics::railStartMarker, -1);
    EXPECT_EQ(RaceStatics::railDistance, 0);
    EXPECT_GE(p->speed, Game::speed45);
    EXPECT_LE(p->speed, Game::speed75);
}

TEST_F(ElementSweepTest, AGrindOnALongRailStartsTheBalanceUprightAlsoWhenOneRuns)
{
    // A balance still running (an object ride's, tipped to 105 degrees and swinging) when the
    // player drops onto a long rail: it starts again, upright and still.
    cEntity* p = riderAboveRail(16, 80);
    RaceStatics::startBalance();
    RaceStatics::balanceAngle = 600;
    RaceStatics::balanceVelocity = 9000;
    RaceStatics::balanceDelay = -5;
    p->updatePhysics(kFrame, 0);
    EXPECT_TRUE(p->grinding);
    EXPECT_TRUE(RaceStatics::balanceActive);
    EXPECT_EQ(RaceStatics::balanceAngle, 512);
    EXPECT_EQ(RaceStatics::balanceVelocity, 0);
    EXPECT_EQ(RaceStatics::balanceDelay, 0);
}

TEST_F(ElementSweepTest, RisingPastARailDoesNotGrind)
{
    cEntity* p = riderAboveRail(16, 40);
    p->verticalSpeed = 4096;
    p->updatePhysics(kFrame, 0);
    EXPECT_FALSE(p->grinding);
}

TEST_F(ElementSweepTest, ShortRailGrindsWithoutBalance)
{
    cEntity* p = riderAboveRail(40, 80);
    p->updatePhysics(kFrame, 0);
    EXPECT_TRUE(p->grinding);
    EXPECT_FALSE(RaceStatics::balanceActive);
}

TEST_F(ElementSweepTest, FallenRiderIsPushedOffTheRail)
{
    cEntity* p = riderAboveRail(16, 80);
    p->fallen = true;
    p->lateral = 5;
    p->updatePhysics(kFrame, 0);
    EXPECT_FALSE(p->grinding);
    EXPECT_EQ(p->lateral, 16 + 70);
}

TEST_F(ElementSweepTest, BalanceWithoutKeysFailsToTheRight)
{
    cEntity* p = riderAboveRail(16, 80);
    p->updatePhysics(kFrame, 0);
    ASSERT_TRUE(RaceStatics::balanceActive);
    clearKeys();
    int32_t frames = 0;
    std::vector<int32_t> angles;
    while (RaceStatics::balanceActive && frames < 100) {
        p->railBalanceStep(kFrame);
        angles.push_back(RaceStatics::balanceAngle);
        p->updatePhysics(kFrame, 0);
        ++frames;
    }
    ASSERT_FALSE(RaceStatics::balanceActive);
    // The first five steps do not move.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(angles[static_cast<size_t>(i)], 512) << i;
    EXPECT_LT(angles[5], 512);
    EXPECT_TRUE(p->fallen);
    EXPECT_FALSE(p->grinding);
    EXPECT_EQ(p->state, cEntity::kRiderFall);
    // Below 25 degrees the rider falls off the rail's right side.
    EXPECT_EQ(p->lateral, 16 + 24 + 80);
    EXPECT_LT(p->segment, 28);
}

TEST_F(ElementSweepTest, HeldKeyKeepsTheBalanceLonger)
{
    cEntity* p = riderAboveRail(16, 80);
    p->updatePhysics(kFrame, 0);
    // Pushing left (key 3) against the fall to the right tips the balance over to the left.
    key(3, 1);
    int32_t frames = 0;
    while (RaceStatics::balanceActive && frames < 100) {
        p->railBalanceStep(kFrame);
        p->updatePhysics(kFrame, 0);
        ++frames;
    }
    ASSERT_FALSE(RaceStatics::balanceActive);
    EXPECT_EQ(p->lateral, -16 - 24 - 80);
}

TEST_F(ElementSweepTest, RailRunOutOfSpeedDropsTheRiderLeft)
{
    cEntity* p = riderAboveRail(40, 80);
    p->updatePhysics(kFrame, 0);
    ASSERT_TRUE(p->grinding);
    p->speed = 20;
    p->targetSpeed = 20;
    p->updatePhysics(kFrame, 0);
    EXPECT_FALSE(p->grinding);
    EXPECT_TRUE(p->fallen);
    EXPECT_EQ(p->lateral, -16 - 24 - 80);
}

TEST_F(ElementSweepTest, JumpOffTheRailSideways)
{
    cEntity* p = riderAboveRail(16, 80);
    p->updatePhysics(kFrame, 0);
    ASSERT_TRUE(RaceStatics::balanceActive);
    key(8, 1);
    p->railBalanceStep(kFrame);
    EXPECT_FALSE(RaceStatics::balanceActive);
    EXPECT_FALSE(p->grinding);
    EXPECT_TRUE(p->airborne);
    EXPECT_EQ(p->verticalSpeed, 2000);
    EXPECT_EQ(p->slideVelocity, -890);
    EXPECT_TRUE(p->railLeft);
    EXPECT_EQ(RaceStatics::balanceAngle, 527);
    EXPECT_EQ(p->boostTimer, 2800);
    EXPECT_TRUE(RaceStatics::sprayJump);
}

TEST_F(ElementSweepTest, RampRisingLessThanItsBaseLaunchesFlat)
{
    // The same rider leaves two raised ramps with the same profile (rising by about 330): one
    // rising less than its base launches flat, the other along its slope.
    struct Case {
        const char* what;
        int32_t baseQuarter;
        bool flat;
    };
    const Case cases[] = {
        { "base 400", 100, true },
        { "base 100", 25, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        track() = race_test::TrackBuilder(96, 0, 400);
        track().ramp(8, -160, 160, 0, 40, c.baseQuarter);
        buildTrack();
        cEntity* p = makePlayer(8, 250);
        p->onSurface = true;
        p->surfaceHeight = 100;
        p->speed = 9000;
        p->targetSpeed = 9000;
        p->updatePhysics(kFrame, 0);
        ASSERT_TRUE(p->airborne);
        ASSERT_EQ(p->segment, 9);
        if (c.flat) {
            // a = atan2(256, 0) = 0: the speed keeps 7/9, the vertical speed gets nothing from
            // the slope.
            EXPECT_EQ(p->verticalSpeed, 0);
            EXPECT_EQ(p->speed, 9000 / 9 * 7);
        } else {
            EXPECT_GT(p->verticalSpeed, 0);
            EXPECT_LT(p->speed, 9000 / 9 * 7);
        }
    }
}

TEST_F(ElementSweepTest, ALaunchReadsTheSlopeOfTheRampTheStepLeft)
{
    // One step (a slow frame) from segment 7 over the kicker of segment 8 into segment 9. The
    // first element of segment 7, where the step began, is a flat rail off to the side: the
    // launch takes the kicker's slope, the element the sweep found, and not the rail's.
    track() = race_test::TrackBuilder(96, 0, 400);
    track().rail(7, 300, 340, 0);
    track().ramp(8, -160, 160, 0, 40);
    buildTrack();
    cEntity* p = makePlayer(7, 250);
    p->onSurface = true;
    p->surfaceHeight = 100;
    p->speed = 200000;
    p->targetSpeed = 200000;
    p->updatePhysics(3 * kFrame, 0);
    ASSERT_EQ(p->segment, 9);
    ASSERT_TRUE(p->airborne);
    EXPECT_GT(p->verticalSpeed, 0);
    EXPECT_LT(p->speed, 200000 / 9 * 7);
}

TEST_F(ElementSweepTest, RailPackedAbove700LiesOnTheSnow)
{
    track() = race_test::TrackBuilder(96, 0, 400);
    track().rail(20, -16, 16, 800);
    buildTrack();
    cEntity* p = makePlayer(19, 250);
    p->speed = kmh(40);
    p->targetSpeed = kmh(40);
    RaceStatics::railStartMarker = 5;
    p->updatePhysics(kFrame, 0);
    ASSERT_EQ(p->segment, 20);
    // Met at snow level from the side, it is ridden like a rail on the ground.
    EXPECT_TRUE(p->grinding);
    EXPECT_EQ(RaceStatics::railStartPosition, 20 * 256 + p->subPosition);
    EXPECT_EQ(RaceStatics::railStartMarker, -1);
}

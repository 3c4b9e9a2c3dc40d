// The race step: riders that overlap ride through one another, the eye's lift and tilt that
// follow the player, and a step that raised an exception leaving the HUD timers alone.

#include "game/base/GameState.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceUpdate.h"
#include "game/race/RaceView.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "runtime/Exceptions.h"
#include "tests/game/race/RaceHarness.h"
#include "tests/game/race/RaceProgressFixture.h"

#include <sstream>
#include <string>
#include <vector>

using race_test::RaceHarness;

namespace {

cEntity* slot(ObjectArray* list, int32_t i) { return static_cast<cEntity*>(list->get(i)); }

}

class RaceUpdateTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        makeRidingPlayer();
        // Event 5 of track 0 is a race against opponents.
        makeField(5, 5);
        RaceStatics::raceOver = 0;
    }

    // Puts `e` on the player's spot, riding as fast as he does.
    static void onThePlayer(cEntity* e, cEntity* p)
    {
        e->reset(p->lap, p->segment, p->subPosition, 0);
        e->lateral = p->lateral;
        e->prevLateral = p->lateral;
        e->speed = p->speed;
        e->targetSpeed = p->speed;
    }

    // The player's track through `frames` race steps, one line per frame. With `overlap`,
    // opponents 0 and 1 start on the player's spot and track object 0 is carried over his head;
    // without, the two opponents start thirty segments behind and the object lies loose.
    std::vector<std::string> playerTrack(bool overlap, int32_t frames, int32_t* framesOverlapping)
    {
        GameState::frameCount = 0;
        GameState::frameCounter = 0;
        RaceTiming::raceTimeMs = 0;
        RaceHarness h(7);
        h.start();
        cEntity* p = RaceStatics::player;
        p->speed = race_units::kmh(40);
        p->targetSpeed = p->speed;
        EXPECT_TRUE(RaceProgressStatics::opponentsEnabled);
        ObjectArray* opponents = RaceStatics::opponents;
        for (int32_t i = 0; i < 2; ++i) {
            cEntity* o = slot(opponents, i);
            onThePlayer(o, p);
            if (!overlap)
                o->advance(-30 * 256);
        }
        cEntity* object = slot(RaceStatics::trackObjects, 0);
        if (overlap) {
            object->active = true;
            object->followTimer = Entity::followTime;
        }
        std::vector<std::string> lines;
        for (int32_t f = 0; f < frames; ++f) {
            h.frame();
            std::ostringstream line;
            line << p->lap << ',' << p->segment << ',' << p->subPosition << ',' << p->lateral << ',' << p->speed << ','
                 << p->height << ',' << p->balance << ',' << p->inState << ',' << p->knocked;
            lines.push_back(line.str());
            for (int32_t i = 0; i < 2; ++i) {
                cEntity* o = slot(opponents, i);
                if (overlap && o->segment == p->segment && std::abs(o->lateral - p->lateral) < o->halfWidth() + p->halfWidth())
                    ++*framesOverlapping;
                // Nothing but the track knocks a rider, throws it off its board or costs it balance.
                EXPECT_FALSE(o->knocked) << "opponent " << i << ", frame " << f;
                EXPECT_FALSE(o->inState) << "opponent " << i << ", frame " << f;
                EXPECT_EQ(o->balance, o->balanceMax) << "opponent " << i << ", frame " << f;
            }
        }
        return lines;
    }
};

TEST_F(RaceUpdateTest, OverlappingRidersRideThroughOneAnother)
{
    // Two opponents start on the player's spot, on his line, at his speed, and a track object
    // is carried over his head: the player rides exactly as he does with the opponents thirty
    // segments behind and the object loose, and no opponent is knocked or loses balance.
    constexpr int32_t kFrames = 30;
    int32_t overlapping = 0;
    std::vector<std::string> together = playerTrack(true, kFrames, &overlapping);
    EXPECT_GE(overlapping, 10) << "the opponents were meant to ride on the player";
    int32_t unused = 0;
    std::vector<std::string> apart = playerTrack(false, kFrames, &unused);
    EXPECT_EQ(together, apart);
}

TEST_F(RaceUpdateTest, TheEyeLiftFollowsThePlayer)
{
    // One follow step, mostly from a lift of 1000 with the rider 1000 over the snow (the lift
    // is kept between 750 and 1000; the target is -250). The ease moves the lift by
    // (target - lift) x dt, dt taken as 0 .. one second.
    struct Case {
        const char* what;
        int32_t dt, platform, height, lift;
        bool fallen;
        int32_t liftAfter;
    } cases[] = {
        { "dt 0: only the clamps", 0, 0, 1000, 1000, false, 1000 },
        { "dt 0, lift above the rider", 0, 0, 400, 1000, false, 400 },
        { "a negative dt counts as 0", -300, 0, 1000, 800, false, 800 },
        { "one frame", 204, 0, 1000, 1000, false, 1000 + ((-1250 * 204) >> 12) },
        { "a fifth of a second", 800, 0, 1000, 1000, false, 1000 + ((-1250 * 800) >> 12) },
        { "half a second: held 250 under the rider", 2048, 0, 1000, 1000, false, 750 },
        { "a second", 4096, 0, 1000, 1000, false, 750 },
        { "over a second", 9000, 0, 1000, 1000, false, 750 },
        { "on a platform", 204, 300, 0, 0, false, 300 },
        { "on a platform, high above it", 4096, 300, 1000, 0, false, 1050 },
        { "under a platform's top: raised by 50", 204, 300, -100, 0, false, 250 },
        { "under a platform's top, fallen", 204, 300, -100, 0, true, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cEntity* p = makePlayer(10, 0, 1);
        p->platformHeight = c.platform;
        p->height = c.height;
        p->fallen = c.fallen;
        RaceView::cameraLift = c.lift;
        RaceView::followPlayer(p, c.dt);
        EXPECT_EQ(RaceView::cameraLift, c.liftAfter);
    }
}

TEST_F(RaceUpdateTest, TheLiftLatchStartsThePullBackOnce)
{
    cEntity* p = makePlayer(10, 0, 1);
    RaceView::liftLatched = 0;
    RaceView::pullBackActive = 0;
    RaceView::pullBackDistance = 0;
    RaceView::cameraLift = 0;
    // Standing on the snow the lift stays 0 and nothing starts.
    RaceView::followPlayer(p, 204);
    EXPECT_EQ(RaceView::pullBackActive, 0);
    EXPECT_EQ(RaceView::liftLatched, 0);
    // Lifted: the pull-back starts at 1 and the latch is set.
    p->height = 600;
    RaceView::followPlayer(p, 204);
    EXPECT_EQ(RaceView::cameraLift, 350);
    EXPECT_EQ(RaceView::pullBackActive, 1);
    EXPECT_EQ(RaceView::pullBackDistance, 1);
    EXPECT_EQ(RaceView::liftLatched, 1);
    // Still lifted: the latch holds it from starting again.
    RaceView::pullBackDistance = 40;
    RaceView::followPlayer(p, 204);
    EXPECT_EQ(RaceView::pullBackDistance, 40);
    // Back on the snow the latch clears, unless a surface's camera ease still runs.
    p->height = 0;
    cEntity::surfaceCameraSet = true;
    RaceView::followPlayer(p, 204);
    EXPECT_EQ(RaceView::cameraLift, 0);
    EXPECT_EQ(RaceView::liftLatched, 1);
    cEntity::surfaceCameraSet = false;
    RaceView::followPlayer(p, 204);
    EXPECT_EQ(RaceView::liftLatched, 0);
}

TEST_F(RaceUpdateTest, TheTiltFollowsTheFallAndStaysWithinMinus80AndZero)
{
    // A jump that peaked at 400: the tilt drops by 2 while the rider falls through the upper
    // half, rises by 2 through the lower half, and otherwise returns to 0 by 2 a step. The
    // horizon is placed by the tilt the step starts with.
    struct Case {
        const char* what;
        int32_t height, verticalSpeed, tilt;
        int32_t tiltAfter;
    } cases[] = {
        { "falling, upper half", 300, -100, -10, -12 },
        { "falling, upper half, at the floor", 300, -100, -79, -80 },
        { "falling, upper half, below the floor", 300, -100, -80, -80 },
        { "falling, exactly half way", 200, -100, -10, -8 },
        { "falling, lower half", 100, -100, -1, 0 },
        { "falling, lower half, level", 100, -100, 0, 0 },
        { "rising", 300, 100, -10, -8 },
        { "rising, level", 300, 100, 0, 0 },
        { "on the snow", 0, -100, -1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cEntity* p = makePlayer(10, 0, 1);
        p->jumpPeak = 400;
        p->height = c.height;
        p->verticalSpeed = c.verticalSpeed;
        RaceView::cameraTilt = c.tilt;
        RaceView::cameraSegment = 9;
        RaceView::cameraSubPosition = 77;
        RaceView::cameraLateralShift = 12;
        RaceView::followPlayer(p, 204);
        EXPECT_EQ(RaceView::cameraTilt, c.tiltAfter);
        EXPECT_EQ(RaceView::horizonY, c.tilt + 340);
        EXPECT_EQ(RaceView::previousCameraSegment, 9);
        EXPECT_EQ(RaceView::previousCameraSubPosition, 77);
        EXPECT_EQ(RaceView::cameraLateralShift, 0);
    }
}

TEST_F(RaceUpdateTest, AStepWithAnExceptionPendingLeavesTheHudTimersAndTheFarBand)
{
    RaceHarness h(7);
    h.start();
    auto arm = [] {
        RaceTiming::pulseActive = 1;
        RaceTiming::pulseScale = 4096;
        RaceTiming::pulseDir = 1;
        TrickScoring::trickTimer = 1000;
        TrickScoring::trickTime = 0;
        RaceTiming::farBandY = 12345;
    };
    arm();
    tolv::raiseArrayIndexOutOfBounds(7);
    RaceUpdate::raceUpdate(race_test::kFrame);
    ASSERT_NE(tolv::exceptionPending(), nullptr);
    tolv::clearPendingException();
    EXPECT_EQ(RaceTiming::pulseScale, 4096);
    EXPECT_EQ(TrickScoring::trickTimer, 1000);
    EXPECT_EQ(TrickScoring::trickTime, 0);
    EXPECT_EQ(RaceTiming::farBandY, 12345);
    // Without one they step.
    arm();
    RaceUpdate::raceUpdate(race_test::kFrame);
    EXPECT_GT(RaceTiming::pulseScale, 4096);
    EXPECT_EQ(TrickScoring::trickTimer, 1000 - race_test::kFrame);
    EXPECT_EQ(TrickScoring::trickTime, race_test::kFrame);
    EXPECT_NE(RaceTiming::farBandY, 12345);
}

// What another rider does leaves the player's own state alone: an opponent launching off a ramp,
// grinding a rail and leaving it, or boosting in the pack does not touch the player's trick key
// buffer, his combination, his skipped launch, his boost or his gear.

#include "game/base/GameTables.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceProgressFixture.h"

#include <functional>

using race_test::kFrame;
using race_test::kmh;

namespace {

// The player's state an opponent's step must not touch, set to values no step of his own would
// leave there.
constexpr int32_t kHeldKey = 3;
constexpr int32_t kKeyTimeout = 1234;
constexpr int32_t kCombo = 100;
constexpr int32_t kTrickPoints = 283;

void givePlayerKeysAndCombo()
{
    TrickScoring::clearComboKeys();
    static_cast<IntArray*>(GameTables::comboKeys)->set(0, kHeldKey);
    TrickScoring::comboCount = 1;
    TrickScoring::comboTimeout = kKeyTimeout;
    TrickScoring::comboPoints = kCombo;
    TrickScoring::trickBasePoints = kTrickPoints;
    cEntity::skipLaunch = true;
}

}

class OpponentOnElementsTest : public RaceTest {
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        track() = race_test::TrackBuilder(96, 0, 400);
        track().ramp(8, -160, 160, 0, 40);
        track().rail(40, -16, 16, 60);
        buildTrack();
        // The player stands far from the elements; only the opponent rides them.
        makePlayer(2, 0);
    }

    // An opponent with the player's parameters at (segment, subPosition).
    cEntity* makeOpponent(int32_t segment, int32_t subPosition)
    {
        cEntity* o = riderWithDemoParameters(cEntity::kOpponent);
        o->reset(1, segment, subPosition, 0);
        o->speed = kmh(40);
        o->targetSpeed = kmh(40);
        return o;
    }
};

TEST_F(OpponentOnElementsTest, AnOpponentsLaunchAndGrindLeaveThePlayersKeysAndCombination)
{
    struct Case {
        const char* name;
        int32_t segment;
        int32_t subPosition;
        std::function<void(cEntity*)> prepare;
        // What the opponent must have done for the case to show anything.
        std::function<bool(cEntity*, bool grinded)> done;
    } cases[] = {
        { "ramp launch", 7, 200, [](cEntity*) {}, [](cEntity* o, bool) { return o->airborne; } },
        { "rail grind and exit", 40, 10,
            [](cEntity* o) {
                o->airborne = true;
                o->height = 80;
                o->verticalSpeed = -4096;
            },
            [](cEntity* o, bool grinded) { return grinded && !o->grinding; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cEntity* o = makeOpponent(c.segment, c.subPosition);
        c.prepare(o);
        givePlayerKeysAndCombo();
        bool grinded = false;
        for (int32_t frame = 0; frame < 60 && !c.done(o, grinded); ++frame) {
            o->updatePhysics(kFrame, 0);
            grinded = grinded || o->grinding;
        }
        EXPECT_TRUE(c.done(o, grinded));
        EXPECT_EQ(static_cast<IntArray*>(GameTables::comboKeys)->get(0), kHeldKey);
        EXPECT_EQ(TrickScoring::comboCount, 1);
        EXPECT_EQ(TrickScoring::comboTimeout, kKeyTimeout);
        EXPECT_EQ(TrickScoring::comboPoints, kCombo);
        EXPECT_TRUE(cEntity::skipLaunch);
    }
}

class OpponentBoostTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        makeOpponentRace();
        RaceSetup::initRace();
    }
};

TEST_F(OpponentBoostTest, APackRacersBoostIsNotThePlayers)
{
    // The pack racer's distance to the player (256 a segment) picks the action that boosts.
    struct Case {
        int32_t d;
        int32_t aiSide;
        int32_t action;
    } cases[] = {
        { -300, 1, 3 }, { -300, 2, 3 }, { -100, 2, 5 }, { 100, 1, 4 }, { -2000, 1, 9 },
    };
    cEntity* p = RaceStatics::player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        p->reset(1, 30, 0, 0);
        // The player flies in gear 2 without a boost of his own.
        p->airborne = true;
        p->height = 300;
        p->verticalSpeed = 1000;
        p->gear = 2;
        cEntity::gearTwoSet = false;
        RaceStatics::boostMeter = 5000;
        cEntity* o = opponent(0);
        int32_t pos = 30 * 256 + c.d;
        o->reset(1, pos >> 8, pos & 255, 0);
        o->active = true;
        o->aiActionLocked = true;
        o->aiSide = c.aiSide;
        o->updateAi(kFrame);
        ASSERT_EQ(o->aiAction, c.action);
        EXPECT_EQ(o->gear, 2);
        EXPECT_FALSE(cEntity::gearTwoSet);
        p->updatePlayer(kFrame);
        EXPECT_EQ(RaceStatics::boostMeter, 5000);
        EXPECT_EQ(p->gear, 2);
    }
}

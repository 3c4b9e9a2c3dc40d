// The pack's boost: a racer boosting from behind the player keeps a level racer that follows it
// in the race step from jumping to its speed, for that step only; and the player's own boost,
// meter and gear are none of the pack's business.

#include "game/base/KeyInput.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/RaceUpdate.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceProgressFixture.h"

using race_test::kFrame;
using race_test::kmh;

namespace {

constexpr int32_t kPlayerSegment = 30;
constexpr int32_t kKeyUp = 1;

}

class PackBoostTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        makeOpponentRace();
        RaceSetup::initRace();
        RaceTiming::raceFrame = 1;
        cEntity* p = RaceStatics::player;
        p->reset(1, kPlayerSegment, 0, 0);
        p->gear = 1;
        p->speed = kmh(40);
        p->targetSpeed = p->speed;
        // Only the two opponents of a case race.
        for (int32_t i = 0; i < 5; ++i)
            opponent(i)->active = false;
    }

    // Opponent i racing in the pack at distance d (1/256 segments) from the player, taking the
    // player's line (side 1), standing still.
    static cEntity* racer(int32_t i, int32_t d)
    {
        cEntity* o = opponent(i);
        int32_t pos = kPlayerSegment * 256 + d;
        o->reset(1, pos >> 8, pos & 255, 0);
        o->active = true;
        o->aiActionLocked = true;
        o->aiSide = 1;
        o->aiJumpTimer = 0;
        o->nudgeTimer = 0;
        o->lean = 0;
        o->speed = 0;
        o->targetSpeed = 0;
        return o;
    }
};

TEST_F(PackBoostTest, ALevelRacerBehindABoostingRacerInTheStepKeepsItsOwnSpeed)
{
    // Opponent 0 trails the player by 300 and boosts; opponent 1, level with him, comes after it
    // in the step.
    cEntity* trailing = racer(0, -300);
    cEntity* level = racer(1, 0);
    RaceUpdate::raceUpdate(kFrame);
    ASSERT_EQ(trailing->aiAction, 3);
    ASSERT_EQ(trailing->gear, 2);
    ASSERT_EQ(level->aiAction, 7);
    ASSERT_NE(RaceStatics::player->gear, 0);
    // Its target is its base speed, which it gathers from standstill as any rider does.
    EXPECT_EQ(level->targetSpeed, level->aiBaseSpeed);
    EXPECT_GT(level->speed, 0);
    EXPECT_LT(level->speed, level->aiBaseSpeed / 4);

    // In the next step the trailing racer has left the pack's race: the level racer, standing
    // still again, takes its base speed at once.
    trailing->active = false;
    level->reset(1, RaceStatics::player->segment, RaceStatics::player->subPosition, 0);
    level->speed = 0;
    level->aiJumpTimer = 0;
    RaceUpdate::raceUpdate(kFrame);
    ASSERT_EQ(level->aiAction, 7);
    EXPECT_GE(level->speed, level->aiBaseSpeed * 9 / 10);
}

TEST_F(PackBoostTest, ThePacksBoostLeavesThePlayersBoostMeterAndGear)
{
    // The player tucks with a charged meter and no boost of his own, while a racer behind him
    // boosts in every step.
    cEntity* p = RaceStatics::player;
    RaceStatics::boostMeter = 5000;
    cEntity* trailing = racer(0, -300);
    for (int32_t step = 0; step < 3; ++step) {
        key(kKeyUp, step + 1);
        RaceUpdate::raceUpdate(kFrame);
        SCOPED_TRACE(step);
        ASSERT_EQ(trailing->gear, 2);
        EXPECT_FALSE(cEntity::gearTwoSet);
        EXPECT_EQ(RaceStatics::boostMeter, 5000);
        EXPECT_EQ(p->gear, 2);
        // Kept 300 behind for the next step.
        int32_t pos = p->segment * 256 + p->subPosition - 300;
        trailing->reset(p->lap, pos >> 8, pos & 255, 0);
    }
}

// Opponent spacing: an opponent just ahead of another speeds up and one just behind it slows
// down, within a window that is wider while the pack holds four or more opponents.

#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/RaceTiming.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceProgressFixture.h"

class OpponentSpacingTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        makeOpponentRace();
    }

    // Opponent 0's target speed after one thinking step: it races four segments ahead of the
    // player (in sight, distance state 0), with the pack count given, and opponent 1 lies
    // `gap` behind it (1/256 segments; negative: ahead) or is out of the race.
    static int32_t targetWith(int32_t activeOpponents, int32_t gap, bool otherRaces)
    {
        RaceSetup::initRace();
        cEntity* p = RaceStatics::player;
        // Lap 0, so the player's last-lap cap on the opponents' targets stays off.
        p->reset(0, 10, 0, 0);
        p->gear = 1;
        for (int32_t i = 2; i < 5; ++i)
            opponent(i)->active = false;
        cEntity* o = opponent(0);
        const int32_t at = 14 * 256;
        o->reset(0, at >> 8, at & 255, 0);
        o->active = true;
        o->aiActionLocked = true;
        // The same base speed every time (the grid draws a random bonus).
        o->aiBaseSpeed = 60000;
        cEntity* q = opponent(1);
        const int32_t behind = at - gap;
        q->reset(0, behind >> 8, behind & 255, 0);
        q->active = otherRaces;
        RaceProgressStatics::activeOpponents = activeOpponents;
        // A thinking frame of opponent 0, before the jump checks begin.
        RaceTiming::raceFrame = 4;
        o->updateAi(race_test::kFrame);
        EXPECT_EQ(o->aiAction, 0);
        return o->targetSpeed;
    }
};

TEST_F(OpponentSpacingTest, TheWindowIs2000WithFourOrMoreInThePackAnd1000WithFewer)
{
    struct Case {
        int32_t activeOpponents, gap, percent;
    } cases[] = {
        { 4, 1500, 140 }, { 4, -1500, 50 }, { 5, 1500, 140 },
        { 3, 1500, 100 }, { 3, -1500, 100 }, { 0, 1500, 100 },
        { 4, 1999, 140 }, { 4, 2000, 100 }, { 4, -1999, 50 }, { 4, -2000, 100 },
        { 3, 999, 140 }, { 3, 1000, 100 }, { 3, -999, 50 }, { 3, -1000, 100 },
    };
    for (const Case& c : cases) {
        int32_t alone = targetWith(c.activeOpponents, c.gap, false);
        int32_t spaced = targetWith(c.activeOpponents, c.gap, true);
        EXPECT_EQ(spaced, alone * c.percent / 100) << c.activeOpponents << " in the pack, gap " << c.gap;
    }
}

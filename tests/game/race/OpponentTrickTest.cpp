// An opponent's tricks in the air: the opponent plays the trick's animation as it flies, repeats
// it when it has run while the rider is still high, and lands on its feet when the animation is
// near its end at the touch-down, as the player does; landing in the middle of it is a fall.

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/data/SceneSelection.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "tests/game/race/RaceProgressFixture.h"

#include <vector>

class OpponentTrickTest : public RaceProgressTest {
protected:
    void SetUp() override
    {
        RaceProgressTest::SetUp();
        makeOpponentRace();
        RaceSetup::initRace();
        // Every animation of the rider: 6 frames of 2 ticks (0.53 s a run).
        cEntity::riderSprite = animSprite(std::vector<int32_t>(90, 6), 2);
        GameState::gameState = GameState::kStateRace;
    }

    struct Flight {
        int32_t trick = -1;
        int32_t repeats = 0;
        int32_t animAtLanding = -1;
        int32_t frameAtLanding = -1;
        bool fell = false;
    };

    // The opponent leaves the snow with the vertical speed given and flies until it lands.
    Flight fly(int32_t verticalSpeed)
    {
        cEntity* o = opponent(2);
        o->airborne = true;
        o->height = 1;
        o->verticalSpeed = verticalSpeed;
        o->trickPhase = -1;
        Flight f;
        for (int32_t n = 0; n < 200 && o->airborne; ++n) {
            GameState::frameCounter += 1;
            o->updateAi(race_test::kFrame);
            if (o->trickPending) {
                f.trick = o->trickId;
                f.repeats = o->trickRepeat;
            }
            if (!o->airborne) {
                f.fell = o->fallen;
                f.animAtLanding = o->anim;
                f.frameAtLanding = o->frame;
            }
        }
        return f;
    }
};

TEST_F(OpponentTrickTest, TheTrickAnimationRunsAndDecidesTheLanding)
{
    // Every flight starts a trick above height 200, whose start animation runs its 0.53 s and is
    // then repeated (the turning trick's alternative animation after an odd number of repeats)
    // until the touch-down. Its second-to-last frame is the near end that lands a trick. The
    // flights follow one another with the same trick, so the first leaves the trick's start
    // animation part-way through, and the next must start it afresh.
    struct Case {
        const char* landing;
        int32_t verticalSpeed;
        int32_t repeats;
        int32_t frameAtLanding;
        bool fell;
    } cases[] = {
        { "early in its third run", 16 * 4096, 2, 1, true },
        { "midway through the animation", 12 * 4096 + 2048, 1, 2, true },
        { "near its end", 14 * 4096, 1, 4, false },
        { "on its last frame", 15 * 4096, 1, 5, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.landing);
        GameState::frameCounter = 100;
        Flight f = fly(c.verticalSpeed);
        ASSERT_GE(f.trick, 0) << "no trick was started";
        EXPECT_EQ(f.repeats, c.repeats);
        IntArray* anims = static_cast<IntArray*>(GameTables::trickAnims->get(f.trick));
        EXPECT_EQ(f.animAtLanding, anims->get(c.repeats % 2 == 1 ? 4 : 0));
        EXPECT_EQ(f.frameAtLanding, c.frameAtLanding);
        EXPECT_EQ(f.fell, c.fell);
    }
}

// The question the results menu asks before a restart or a leave, answered "no", through the state
// machine's handlers of the results (42) and of the question (53): the results menu comes back
// with its row selected, and the race's score stays in the high-score table once.

#include "tests/game/frontend/ResultsFixture.h"

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SaveRecord.h"
#include "game/base/TableBuilders.h"
#include "game/machine/StateMachine.h"

namespace {

constexpr int32_t kMenuX = 316;
int32_t menuRowY(int32_t i) { return 135 + 68 * i; }

// Places of the score in event 0's table.
int32_t placesOf(int32_t score)
{
    int32_t n = 0;
    for (int32_t s = 0; s < Career::kHighScoreSlots; ++s)
        n += game_tables::intAt(Career::highScores, 0, s) == score ? 1 : 0;
    return n;
}

}

class ResultsConfirmTest : public ResultsTest {
protected:
    static void step()
    {
        StateMachine::runHandler(GameState::gameState);
        noPointer();
    }
    static void tapState(int32_t x, int32_t y)
    {
        press(x, y);
        step();
        release(x, y);
        step();
    }
};

TEST_F(ResultsConfirmTest, NoReturnsToTheMenuAndTheScoreIsPlacedOnce)
{
    constexpr int32_t kScore = 4500; // second place among the default 5000 .. 1000
    for (int32_t row : { 1, 3 }) {  // restart, leave
        SCOPED_TRACE(row);
        Career::resetHighScores();
        Career::careerMode = 0;
        Career::raceScore = kScore;
        SaveRecord::screen17Shown = 1;
        GameState::gameState = GameState::kStateResults;
        GameState::subState = 5;

        // The breakdown, the high-score page with the name confirmed, then the menu.
        tapState(320, 240);
        ASSERT_EQ(Career::resultsPage, ResultsScreen::kPageHighScores);
        tapState(40, 450);
        tapState(320, 240);
        ASSERT_EQ(GameState::subState, 8);
        ASSERT_EQ(placesOf(kScore), 1);

        tapState(kMenuX, menuRowY(row));
        ASSERT_EQ(GameState::gameState, 53);
        step();
        tapState(320, 315); // the box's second button: no
        EXPECT_EQ(GameState::gameState, GameState::kStateResults);
        EXPECT_EQ(GameState::subState, 8);
        EXPECT_EQ(LifecycleStatics::menuSelections->get(0), row);

        // Taps beside the menu's rows change nothing: no page opens and nothing is placed again.
        for (int32_t i = 0; i < 3; ++i)
            tapState(320, 240);
        EXPECT_EQ(GameState::subState, 8);
        EXPECT_EQ(placesOf(kScore), 1);
    }
}

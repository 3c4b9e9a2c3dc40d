// The statistics pages opened from the results menu: each row shows its race statistic with its
// row's unit and divisor.

#include "tests/game/frontend/ResultsFixture.h"

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/frontend/StatsPages.h"

TEST_F(ResultsTest, StatisticsPagesShowTheRailCountsOfTheRace)
{
    // What the finish leaves for a race with two rail rides, one of them reached by a jump from
    // another rail (its 500-point bonus), 340 points of rail riding and 12.6 m ridden on rails
    // (kept in tenths of a metre). The bonus row shows hundreds (500 as 5); the distance row
    // shows the tenths as they are kept.
    IntArray* stats = Career::raceStats;
    for (int32_t i = 0; i < stats->count(); ++i)
        stats->set(i, 0);
    stats->set(5, 2);
    stats->set(6, 1);
    stats->set(7, 340);
    stats->set(8, 500);
    stats->set(9, 126);

    GameState::gameState = GameState::kStateResults;
    GameState::subState = 8;
    press(316, 135 + 68 * 2);
    frame();
    release(316, 135 + 68 * 2);
    frame();
    ASSERT_EQ(GameState::subState, 9);

    struct Case {
        int32_t page;
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    };
    const Case cases[] = {
        // The chart's bars: style, special, rail-ride and rail-jump points.
        { 0, { "340", "500" }, {} },
        // Rail rides, rail-to-rail jumps, rail-ride points, the bonus and the distance.
        { 2, { "2", "1", "340", "5", "126" }, { "500", "12.6" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        StatsPages::statsPage = c.page;
        Career::pageAnimCounter = 40;
        blankScreen();
        frame();
        for (const std::string& text : c.shown)
            EXPECT_EQ(drawsOf(text).size(), 1u) << text;
        for (const std::string& text : c.notShown)
            EXPECT_TRUE(drawsOf(text).empty()) << text;
    }
}

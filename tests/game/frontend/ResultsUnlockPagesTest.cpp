// The pages after the objective pages of a career race, frame by frame as the results screen
// paints and updates them: the unlocked events and the new choice items each show only when the
// race unlocked some, and an empty one is not painted even for a frame.

#include "tests/game/frontend/ResultsFixture.h"

#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/SaveRecord.h"

#include <vector>

namespace {

// What a painted frame showed: the page of step 6, or 100 + the step after it.
constexpr int32_t kMenu = 108;

}

TEST_F(ResultsTest, UnlockAndChoicePagesShowOnlyWhenTheRaceUnlockedSomething)
{
    struct Case {
        bool events;            // the race's objectives unlocked events
        bool items;             // the event still has a locked choice item
        std::vector<int32_t> shown;
    };
    const Case cases[] = {
        { false, false, { 3, kMenu } },
        { false, true, { 3, 5, kMenu } },
        { true, false, { 3, 4, kMenu } },
        { true, true, { 3, 4, 5, kMenu } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "events " << c.events << ", items " << c.items);
        Career::initCareerTables();
        Career::careerMode = 1;
        SaveRecord::screen17Shown = 1;
        makeObjectives(3, {}, {}, {});
        // From 0 to 7 completed objectives unlocks the events of thresholds 3 and 7.
        Career::tallyBase = c.events ? 0 : 20;
        Career::completedObjectives = c.events ? 7 : 20;
        if (!c.items)
            Career::unlockItems(0, false);
        GameState::subState = 6;
        Career::resultsPage = 3;
        Career::pageAnimCounter = 0;

        // A tap every tenth frame; each frame's painted page is noted.
        std::vector<int32_t> shown;
        for (int32_t f = 0; f < 60 && GameState::subState != 8; ++f) {
            int32_t now = GameState::subState == 6 ? Career::resultsPage.get() : 100 + GameState::subState;
            if (shown.empty() || shown.back() != now)
                shown.push_back(now);
            if (f % 10 == 9)
                release(320, 240);
            frame();
        }
        shown.push_back(100 + GameState::subState);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Career::newItemCategories, c.items ? 1 : 0);
    }
}

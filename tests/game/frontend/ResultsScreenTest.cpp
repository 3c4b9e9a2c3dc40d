// The results screen: its timed steps, the score breakdown's count-up and jiggle, the page the
// first tap opens, the results menu, the statistics and end-of-career steps, the badge, and the
// results tally that turns the pages.

#include "tests/game/frontend/ResultsFixture.h"

#include "game/machine/RaceStates.h"
#include "game/base/TableBuilders.h"
#include "game/frontend/StatsPages.h"
#include "game/base/Career.h"
#include "game/base/GameState.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SaveRecord.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/MessageBox.h"
#include "game/frontend/ResultsScreen.h"
#include "game/frontend/ResultsStatics.h"
#include "game/frontend/RewardPages.h"

namespace {

// Centre of results menu row i.
constexpr int32_t kRowX = 316;
int32_t rowY(int32_t i) { return 135 + 68 * i; }

}

TEST_F(ResultsTest, PausesTakeTheirTimesAtAFixedFrameRate)
{
    struct Case {
        int32_t frameTicks;
        int32_t step2Frame; // the update in which step 2 is reached
        int32_t step4Frame;
        int32_t step5Frame;
    };
    // Half a second (2048) and one second (4096) of game fixed point; 205 is a 50 ms frame.
    const Case cases[] = { { 205, 10, 31, 32 }, { 2048, 1, 4, 5 }, { 4096, 1, 3, 4 } };
    for (const Case& c : cases) {
        GameState::subState = 0;
        Career::pageAnimCounter = 37;
        std::vector<int32_t> reached(6, -1);
        for (int32_t f = 0; f < 60 && GameState::subState < 5; ++f) {
            frame(c.frameTicks);
            if (reached[GameState::subState] == -1)
                reached[GameState::subState] = f;
        }
        EXPECT_EQ(reached[2], c.step2Frame) << c.frameTicks;
        EXPECT_EQ(reached[4], c.step4Frame) << c.frameTicks;
        EXPECT_EQ(reached[5], c.step5Frame) << c.frameTicks;
    }
    // The breakdown counts from its first frame, whatever the last page (the results of an
    // earlier race) left in the page clock.
    EXPECT_EQ(Career::pageAnimCounter, 0);
}

TEST_F(ResultsTest, BreakdownRowsCountUpAndJiggle)
{
    Career::scoreRows = game_tables::rows({ { 129, 500, 0, 0 }, { 130, 1275, 10, 1 }, { 131, -40, 0, 2 }, { 132, 90, 0, 0 } });
    Career::raceScore = 900;
    struct Case {
        int32_t t;
        const char* text;
        int32_t x;
        int32_t y;
    };
    // Rows are 15 pixels apart here (the fixture's fonts have no height). Values count over ten
    // frames from 16 frames after the row started; the first frames after the start are offset
    // by the jiggle pairs, the total jiggles in frames 80..82 with its vertical offset doubled.
    const Case cases[] = {
        { 15, "50", -1, -1 },     // not counting yet
        { 16, "50", 546, 116 },   // k = 1: pair 1
        { 17, "100", 548, 120 },  // k = 2: pair 2
        { 18, "150", 550, 120 },
        { 25, "500", 550, 120 },  // full value from k = 10
        { 26, "12.7", 546, 131 }, // the divisor row counts in tenths
        { 35, "127.5", 550, 135 },
        { 35, "per 10", 550, 153 },
        { 45, "-40", 550, 150 },
        { 49, "0", -1, -1 },      // no total before frame 50
        { 50, "0", 400, 320 },
        { 65, "450", 400, 320 },
        { 80, "900", 398, 312 },
        { 81, "900", 396, 312 },
        { 82, "900", 398, 320 },
        { 83, "900", 400, 320 },
        { 200, "900", 400, 320 },
    };
    for (const Case& c : cases) {
        blankScreen();
        Career::pageAnimCounter = c.t;
        ResultsScreen::paintScoreBreakdown();
        // Values, divisors and the total are right-anchored at x.
        TextDraw d = lastDrawOf(c.text);
        EXPECT_EQ(d.right(), c.x) << "t " << c.t << " " << c.text;
        EXPECT_EQ(d.y, c.y) << "t " << c.t << " " << c.text;
        EXPECT_EQ(Career::pageAnimCounter, c.t + 1);
    }
    // Units follow each row, the total's unit is the score unit.
    blankScreen();
    Career::pageAnimCounter = 60;
    ResultsScreen::paintScoreBreakdown();
    EXPECT_EQ(lastDrawOf("T162").x, 570);
    EXPECT_EQ(lastDrawOf("T162").y, 135);
    EXPECT_EQ(drawsOf("T161").size(), 3u);
}

TEST_F(ResultsTest, AScoreBelowZeroIsShownAndCountedAsItIs)
{
    // Two falls (-1,000 each) on a run of 1,622 trick points.
    Career::jumpCount = 0;
    Career::score = 1'622;
    Career::extraScore = -2'000;
    GameState::subState = 4;
    frame();
    ASSERT_EQ(GameState::subState, 5);
    EXPECT_EQ(Career::raceScore, -378);
    // The breakdown's total, counted down to it and held from frame 80.
    for (const auto& [t, text] : { std::pair { 65, "-189" }, std::pair { 83, "-378" } }) {
        blankScreen();
        Career::pageAnimCounter = t;
        ResultsScreen::paintScoreBreakdown();
        TextDraw total = lastDrawOf(text);
        EXPECT_EQ(total.right(), 400) << t;
        EXPECT_EQ(total.y, 320) << t;
    }

    // The career's page of objectives 0..2 counts the race score (kind 26).
    Career::careerMode = 1;
    makeObjectives(26, {}, {}, {});
    release(320, 240);
    frame();
    ASSERT_EQ(GameState::subState, 6);
    EXPECT_EQ(ResultsScreen::objectiveValue, -378);

    // After a quick race the high-score page shows it under the table's heading; it takes no
    // place among the default scores.
    Career::careerMode = 0;
    GameState::subState = 5;
    release(320, 240);
    frame();
    ASSERT_EQ(Career::resultsPage, ResultsScreen::kPageHighScores);
    EXPECT_EQ(Career::highScoreRank, -1);
    blankScreen();
    Career::pageAnimCounter = 4; // the frame the slide ends in place
    RewardPages::paintHighScorePage();
    TextDraw line = lastDrawOf("-378");
    EXPECT_EQ(line.centreX(), 320);
    EXPECT_EQ(line.y, 106);
}

TEST_F(ResultsTest, TapOnTheBreakdownOpensTheFirstPage)
{
    // Career: the objective counter of objectives 0..2, page 0; objective 0 counts the trick
    // score.
    Career::careerMode = 1;
    makeObjectives(3, {}, {}, {});
    Career::score = 4321;
    ResultsScreen::objectiveValue = 0;
    Career::pageFirstObjective = 9;
    Career::pageAnimCounter = 44;
    GameState::subState = 5;
    release(320, 240);
    frame();
    EXPECT_EQ(GameState::subState, 6);
    EXPECT_EQ(Career::pageFirstObjective, 0);
    EXPECT_EQ(ResultsScreen::objectiveValue, 4321);
    EXPECT_EQ(Career::resultsPage, 0);
    EXPECT_EQ(cues(), std::vector<int32_t>({ 9 }));

    // Quick race: the score is placed in the event's table (third place here), page 7.
    Career::careerMode = 0;
    SceneSelection::selectedTrack = 1;
    SceneSelection::selectedEventSlot = 2;
    Career::raceScore = 3500;
    Career::lastName = ByteArray::fillVarargs({ 'Q', 'R', 'S' });
    ResultsStatics::nameCursor = 2;
    Career::highScoreStep = 1;
    Career::pageAnimCounter = 44;
    GameState::subState = 5;
    release(320, 240);
    frame();
    EXPECT_EQ(Career::resultsPage, 7);
    EXPECT_EQ(Career::highScoreRank, 2);
    EXPECT_EQ(game_tables::intAt(Career::highScores, 8, 2), 3500);
    // Placed once: the page set-up of page 7 would place it a second time and push 3000 down.
    EXPECT_EQ(game_tables::intAt(Career::highScores, 8, 3), 3000);
    EXPECT_EQ(ResultsStatics::nameCursor, 0);
    EXPECT_EQ(Career::highScoreStep, 0);

    // No place: the table is unchanged.
    Career::raceScore = 10;
    GameState::subState = 5;
    release(320, 240);
    frame();
    EXPECT_EQ(Career::highScoreRank, -1);
}

TEST_F(ResultsTest, MenuItemsAct)
{
    struct Case {
        int8_t career;
        int32_t row;
        int32_t state;       // game state afterwards
        int32_t returnState; // for kStateLeaveRace
        int32_t confirm;     // resultsConfirm for kStateRaceConfirm
        const char* question;
    };
    const Case cases[] = {
        { 0, 0, GameState::kStateLeaveRace, GameState::kStateTrackMap, 0, "" },   // 158: continue to the track map
        { 1, 0, GameState::kStateLeaveRace, GameState::kStateTrackMap, 0, "" },   // 159
        { 0, 1, GameState::kStateRaceConfirm, 0, 6, "T37" }, // restart, asked first
        { 1, 3, GameState::kStateRaceConfirm, 0, 7, "T36" }, // leave, asked first
    };
    for (const Case& c : cases) {
        Career::careerMode = c.career;
        GameState::gameState = GameState::kStateResults;
        GameState::subState = 8;
        ResultsStatics::resultsConfirm = 0;
        tap(kRowX, rowY(c.row));
        EXPECT_EQ(GameState::gameState, c.state) << int(c.career) << " row " << c.row;
        if (c.state == GameState::kStateLeaveRace) {
            EXPECT_EQ(GameState::returnState, c.returnState);
        }
        EXPECT_EQ(ResultsStatics::resultsConfirm, c.confirm);
        if (c.question[0]) {
            EXPECT_EQ(utf8(MessageBox::messageText), c.question);
        }
    }

    // Statistics: step 9 with the table filled and the statistics opened at their first page;
    // either soft key returns to the menu with the back cue.
    GameState::gameState = GameState::kStateResults;
    GameState::subState = 8;
    Career::raceStats->set(13, 77);
    Career::pageAnimCounter = 9;
    StatsPages::statsPage = 2;
    tap(kRowX, rowY(2));
    EXPECT_EQ(GameState::subState, 9);
    EXPECT_EQ(Career::resultsPage, 8);
    EXPECT_EQ(Career::pageAnimCounter, 0);
    EXPECT_EQ(StatsPages::statsPage, 0);
    EXPECT_EQ(game_tables::intAt(static_cast<ObjectArray*>(Career::statsTable->get(0)), 1, 1), 77);
    // Step 9 paints the statistics page, which advances its clock.
    frame();
    EXPECT_EQ(Career::pageAnimCounter, 1);
    commands.clear();
    press(600, 450);
    frame();
    EXPECT_EQ(GameState::subState, 8);
    EXPECT_EQ(cues(), std::vector<int32_t>({ 10 }));
}

TEST_F(ResultsTest, MenuSelectionFollowsThePressAndTheSelectedRowActs)
{
    GameState::subState = 8;
    press(kRowX, rowY(3));
    frame();
    EXPECT_EQ(LifecycleStatics::menuSelections->get(0), 3);
    EXPECT_EQ(GameState::gameState, GameState::kStateResults);
    // Pressed on leave, released on continue: leave acts, and asks first.
    release(kRowX, rowY(0));
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateRaceConfirm);
    EXPECT_EQ(ResultsStatics::resultsConfirm, 7);

    // A release alone acts for the row selected before it: continue, which the screen's first
    // step selects.
    GameState::gameState = GameState::kStateResults;
    GameState::subState = 1;
    frame();
    GameState::subState = 8;
    release(kRowX, rowY(1));
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateLeaveRace);
    EXPECT_EQ(GameState::returnState, GameState::kStateTrackMap);

    // A release outside the rows does nothing.
    GameState::gameState = GameState::kStateResults;
    GameState::subState = 8;
    release(100, 100);
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateResults);
    EXPECT_EQ(GameState::subState, 8);
}

TEST_F(ResultsTest, EndOfCareerMessageLeavesForTheCredits)
{
    GameState::subState = 7;
    frame();
    EXPECT_EQ(drawsOf("T180").size(), 1u);
    EXPECT_EQ(GameState::gameState, GameState::kStateResults);
    release(320, 240);
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateLeaveRace);
    EXPECT_EQ(GameState::returnState, GameState::kStateCredits);
    EXPECT_EQ(SaveRecord::screen17Pending, 1);
}

TEST_F(ResultsTest, BadgeJumpsOnlyInTheFrameOfAChange)
{
    struct Case {
        int32_t total;
        int32_t x;
        int32_t y;
    };
    // The number moves up, the icon left (below).
    const Case cases[] = { { 0, 557, 390 }, { 1, 557, 384 }, { 1, 557, 390 }, { 3, 557, 384 }, { 3, 557, 390 } };
    for (const Case& c : cases) {
        blankScreen();
        Career::tallyTotal = c.total;
        ResultsScreen::paintTotalBadge(507, 390);
        TextDraw d = lastDrawOf(std::to_string(c.total));
        EXPECT_EQ(d.centreX(), c.x) << c.total;
        EXPECT_EQ(d.y, c.y) << c.total;
    }
    // The icon jumps with the number: frame 0 of sprite 5 (10 x 10) at x - 6; not without a change.
    GameState::currentGraphics->setColor(0);
    GameState::currentGraphics->fillRect(0, 0, 640, 480);
    Career::tallyTotal = 4;
    ResultsScreen::paintTotalBadge(507, 390);
    EXPECT_EQ(pixel(501, 390), screen(iconColour(0)));
    GameState::currentGraphics->setColor(0);
    GameState::currentGraphics->fillRect(0, 0, 640, 480);
    ResultsScreen::paintTotalBadge(507, 390);
    EXPECT_EQ(pixel(501, 390), screen(0xFF000000));
    EXPECT_EQ(pixel(507, 390), screen(iconColour(0)));
}

TEST_F(ResultsTest, AchievedPointsSumTheAchievedObjectives)
{
    makeObjectives(3, {}, { 0, 4, 9 }, { 4 });
    ResultsScreen::paintIconNumber(320, 100);
    EXPECT_EQ(lastDrawOf("3 pts").centreX(), 325);
}

TEST_F(ResultsTest, TallyTurnsTheCareerPages)
{
    Career::careerMode = 1;
    makeObjectives(3, {}, { 0, 1, 7 }, { 0, 1, 7 });
    Career::tallyBase = 0;
    Career::tallyTotal = 0;
    Career::completedObjectives = 7; // unlocks events 5 (3) and 12 (7)
    GameState::subState = 6;
    Career::resultsPage = 0;
    struct Step {
        int32_t page;  // after the tap
        int32_t total; // badge total after the tap: the new objectives up to the page left
    };
    // Leaving page 3 counts the new flags that page 3's set-up cleared: the badge is not shown
    // after it, so that total is not checked (-1).
    const Step steps[] = { { 1, 2 }, { 2, 2 }, { 3, 3 }, { 4, -1 }, { 5, -1 } };
    for (const Step& s : steps) {
        release(320, 240);
        ResultsScreen::advanceResultsTally();
        noPointer();
        EXPECT_EQ(Career::resultsPage, s.page);
        if (s.total >= 0) {
            EXPECT_EQ(Career::tallyTotal, s.total) << s.page;
        }
        ResultsScreen::advanceResultsTally(); // a frame without a tap turns nothing
        EXPECT_EQ(Career::resultsPage, s.page);
    }
    // The new flags were cleared with page 3; the choice item of event 0 is new.
    EXPECT_EQ(Career::countNewObjectives(0, 11), 0);
    EXPECT_EQ(Career::newItemCategories, 1);
    EXPECT_EQ(GameState::subState, 6);
    release(320, 240);
    ResultsScreen::advanceResultsTally();
    EXPECT_EQ(GameState::subState, 8);
}

TEST_F(ResultsTest, BadgeEndsOnTheCountTheRaceLeft)
{
    // A career race that met the third place, the three time tiers and four bonus objectives
    // (objectives 7..10, rows without text on the stamp pages), turned page by page from the
    // breakdown with a tap every 4 s. The badge counts from the count before the race; on the
    // last objective page it must read what the record now holds, and no page may show more.
    struct Case {
        int32_t before;
        int32_t after; // the completed count the race leaves: at most 288
    };
    const Case cases[] = { { 150, 158 }, { 287, 288 }, { 288, 288 } };
    for (const Case& c : cases) {
        Career::careerMode = 1;
        makeObjectives(3, {}, { 2, 3, 4, 5, 7, 8, 9, 10 }, { 2, 3, 4, 5, 7, 8, 9, 10 });
        Career::completedObjectives = c.before;
        Career::recordEventResult();
        ASSERT_EQ(Career::completedObjectives, c.after);
        ResultsScreen::totalShown = Career::tallyTotal;
        GameState::subState = 5;
        Career::resultsPage = 0;
        int32_t highest = 0;
        int32_t lastShown = -1;
        for (int32_t page = 0; page < 4 && GameState::subState <= 6; ++page) {
            tap(320, 240);
            for (int32_t f = 0; f < 120; ++f) {
                if (f == 119)
                    blankScreen();
                frame();
                highest = std::max<int32_t>(highest, Career::tallyTotal);
            }
            // What the badge reads after 4 s on the page.
            const int32_t shown = Career::tallyTotal;
            EXPECT_FALSE(drawsOf(std::to_string(shown)).empty()) << c.before << " page " << page;
            if (Career::resultsPage == 3)
                lastShown = shown;
        }
        EXPECT_LE(highest, c.after) << c.before;
        EXPECT_EQ(lastShown, c.after) << c.before;
    }
}

TEST_F(ResultsTest, TallySkipsEmptyUnlockAndRewardPages)
{
    Career::careerMode = 1;
    makeObjectives(3, {}, {}, {});
    Career::tallyBase = 20;
    Career::completedObjectives = 20;
    Career::unlockItems(0, false); // nothing left to unlock for event 0
    GameState::subState = 6;
    Career::resultsPage = 3;
    release(320, 240);
    ResultsScreen::advanceResultsTally();
    noPointer();
    // Both pages would be empty: the tap that leaves page 3 ends the pages at once.
    EXPECT_EQ(Career::resultsPage, 5);
    EXPECT_EQ(GameState::subState, 8);
}

TEST_F(ResultsTest, TallyTurnsToTheHighScoresWithTheScorePlacedOnce)
{
    // A tap on page 6 turns to the high scores: the race's score in the event's table (third
    // place), the name not yet confirmed, the page's animation and waiting stamps from 0.
    Career::careerMode = 0;
    SceneSelection::selectedTrack = 1;
    SceneSelection::selectedEventSlot = 2;
    Career::raceScore = 3500;
    Career::lastName = ByteArray::fillVarargs({ 'Q', 'R', 'S' });
    Career::highScoreStep = 1;
    Career::pageAnimCounter = 44;
    Career::pendingStamps = 3;
    Career::resultsPage = 6;
    GameState::subState = 6;
    release(320, 240);
    ResultsScreen::advanceResultsTally();
    EXPECT_EQ(Career::resultsPage, 7);
    EXPECT_EQ(Career::highScoreRank, 2);
    EXPECT_EQ(game_tables::intAt(Career::highScores, 8, 2), 3500);
    EXPECT_EQ(game_tables::intAt(Career::highScores, 8, 3), 3000);
    EXPECT_EQ(Career::highScoreStep, 0);
    EXPECT_EQ(Career::pageAnimCounter, 0);
    EXPECT_EQ(Career::pendingStamps, 0);
    EXPECT_EQ(GameState::subState, 6);
}

TEST_F(ResultsTest, TallyConfirmsAFirstPlaceWithTheSoftKeyAndALowerPlaceWithAnyTap)
{
    auto tapAndTally = [](int32_t x, int32_t y) {
        release(x, y);
        ResultsScreen::advanceResultsTally();
    };
    struct Case {
        int32_t rank;
        int32_t taps; // taps on the name page until the pages end
    };
    for (const Case c : { Case { 0, 4 }, Case { 1, 2 }, Case { 3, 2 } }) {
        SCOPED_TRACE(c.rank);
        GameState::subState = 6;
        Career::resultsPage = 7;
        Career::highScoreRank = c.rank;
        Career::highScoreStep = 0;
        int32_t savesBefore = saves();
        // A tap on the letter arrows confirms a lower place; a first place waits for the soft key.
        tapAndTally(325, 358);
        EXPECT_EQ(Career::highScoreStep, c.rank == 0 ? 0 : 1);
        if (c.rank == 0) {
            tapAndTally(320, 240);
            EXPECT_EQ(Career::highScoreStep, 0) << "a tap beside the soft key is no confirmation either";
            tapAndTally(40, 450);
            EXPECT_EQ(Career::highScoreStep, 1);
        }
        EXPECT_EQ(GameState::subState, 6);
        // Once the name is confirmed, the next tap ends the pages.
        tapAndTally(320, 240);
        EXPECT_EQ(GameState::subState, 8);
        EXPECT_EQ(saves(), savesBefore + c.taps) << "every tap on the name page saves";
    }
    // Not placed: the first tap ends the pages.
    GameState::subState = 6;
    Career::highScoreRank = -1;
    tapAndTally(320, 240);
    EXPECT_EQ(GameState::subState, 8);
}

TEST_F(ResultsTest, CompletingTheCareerShowsTheEndMessage)
{
    Career::careerMode = 1;
    makeObjectives(3, {}, { 0 }, { 0 });
    Career::completedObjectives = 288;
    SaveRecord::screen17Shown = 0;
    Career::tallyBase = 288;
    GameState::subState = 6;
    Career::resultsPage = 5;
    Career::newItemCategories = 0;
    ResultsScreen::advanceResultsTally();
    EXPECT_EQ(GameState::subState, 7);
    SaveRecord::screen17Shown = 1;
    GameState::subState = 6;
    ResultsScreen::advanceResultsTally();
    EXPECT_EQ(GameState::subState, 8);
}

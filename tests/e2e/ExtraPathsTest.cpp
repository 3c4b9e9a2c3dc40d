// Play-throughs of two things the other rides pass by: an arrow pressed in the air just before
// the rider lands on the red bench, which still pushes the balance there; and the promotion
// screen's catalogue page, its picture over a band of colour and its text wrapped onto two lines.
// Frames are checked against the goldens in tests/e2e/golden/<name>.txt (renewed as
// tests/e2e/golden/opponent-race.txt says).

#include "tests/e2e/PlayChecks.h"

#include <gtest/gtest.h>

TEST(ExtraPathsTest, AnArrowPressedJustBeforeTheBenchPushesTheBalanceThatWay)
{
    // The fourth track's quick race from a fresh record with the keypad: the jump onto the bench
    // with the arrows mashed in the air, the left key last. On the bench the balance dial's
    // needle swings left, where with no key it leans right, and the rider falls off the bench on
    // the left (tests/e2e/golden/bench-tap.txt).
    const int64_t start = 50000;
    e2e::ScratchFolder save;
    e2e::ScratchFolder shots;
    const std::vector<e2e::Golden> checkpoints = e2e::goldens("bench-tap.txt");
    ASSERT_EQ(checkpoints.size(), 2u) << "tests/e2e/golden/bench-tap.txt";
    e2e::PlayThrough run = e2e::playRide(e2e::quickRaceTaps(500, 290, start), start, "keypad-bench-tap", 2300, save.path(), true,
                                         e2e::framesOf(checkpoints), shots.path());
    e2e::expectCleanRun(run);
    // The race set-up, load and countdown, the race with the fall off the bench (64), the results.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 64, 60, 40, 42 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    // The fall is the one off the bench: the rider is back on his board (64) within two seconds
    // of the frame that shows him going off it.
    const int64_t offBench = checkpoints[1].frame;
    EXPECT_GT(run.frameOf(64), offBench);
    EXPECT_LT(run.frameOf(64), offBench + 40);
    e2e::expectGoldenFrames(run, checkpoints, shots);
}

TEST(ExtraPathsTest, TheCatalogueShowsItsPictureOverABandOfColourAndItsTextOnTwoLines)
{
    // The promotion screen (3, 4) and back through the front end's load (8) to the main menu.
    e2e::ScratchFolder save;
    e2e::PlayThrough run = e2e::playChecked("promo-catalogue", 800, save.path(), { 1, 2, 8, 10, 12, 13, 3, 4, 8, 13 });
    ASSERT_EQ(run.save.size(), e2e::record::kSaveLength);
    EXPECT_EQ(run.save[e2e::record::kPromoVisited], 1);
}

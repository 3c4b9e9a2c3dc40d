// Play-throughs of things the other rides pass by: an arrow pressed in the air just before the
// rider lands on the red bench, which still pushes the balance there; a jump off a bench reached
// from a styled kicker, after which the camera eases back up; a hard fall in the fast stance on
// the left half of Pine Ridge's fallen trunk and a long-pressed jump off a kicker; and the
// promotion screen's catalogue page, its picture over a band of colour and its text wrapped onto
// two lines.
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

TEST(ExtraPathsTest, AJumpOffTheBenchAfterAStyledKickerLandsWithTheViewEasedBackUp)
{
    // A career ride on the fourth track's second route (its second event, open from 56 completed
    // objectives), driven by the keypad: over the styled kicker on its left half, down onto the
    // bench beside the landing (the view drops while he rides it) and off it with the centre key.
    // The landing after it starts the camera's ease: the frame of the landing shows the view still
    // low, the one a second later the view lifted back to where it rides
    // (tests/e2e/golden/couloir-bench.txt).
    e2e::ScratchFolder save;
    e2e::ScratchFolder shots;
    e2e::prepareRecord(save.path(), 56);
    // The sound question, the title, "Career", the fourth track on the map (selected, then
    // entered), the second event's icon, the tick for its objectives and for the load, and the
    // ready screen's tap that starts the countdown.
    const int64_t start = 54000;
    const int64_t taps[][3] = { { 8000, 320, 270 }, { 20000, 240, 320 }, { 26000, 480, 76 }, { 30000, 500, 290 }, { 32000, 500, 290 },
                                { 35000, 225, 65 }, { 36000, 30, 450 },  { 40000, 30, 450 },  { start, 320, 240 } };
    std::vector<std::string> lines;
    for (const auto& t : taps)
        e2e::append(lines, e2e::tap(t[0], static_cast<int>(t[1]), static_cast<int>(t[2])));
    const std::vector<e2e::Golden> checkpoints = e2e::goldens("couloir-bench.txt");
    ASSERT_EQ(checkpoints.size(), 2u) << "tests/e2e/golden/couloir-bench.txt";
    e2e::PlayThrough run = e2e::playRide(lines, start, "keypad-couloir-bench", 1700, save.path(), true, e2e::framesOf(checkpoints),
                                         shots.path());
    e2e::expectCleanRun(run);
    // The map, the event selection, the race set-up and load, the countdown and the race, with no
    // fall on the bench nor at the landing.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 59, 48, 9, 49, 63, 60 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    e2e::expectGoldenFrames(run, checkpoints, shots);
}

TEST(ExtraPathsTest, AHardFallInTheFastStanceSlidesLeftOffTheTrunkAndALongPressedJumpSpraysLong)
{
    // Pine Ridge's quick race (its first event opens from 12 completed objectives) with the keypad:
    // tucked into the fast stance, the rider hits the left half of the fallen trunk. He slides off
    // to the left as he falls, and with the stance still on the view lifts higher every frame in
    // the first part of the hard fall's long camera ease. Back on his feet, he lets go of a
    // long-held centre key on the kicker beside the gap: the take-off throws up the long spray
    // (tests/e2e/golden/keypad-trunk.txt).
    const int64_t start = 50000;
    e2e::ScratchFolder save;
    e2e::ScratchFolder shots;
    e2e::prepareRecord(save.path(), 12);
    const std::vector<e2e::Golden> checkpoints = e2e::goldens("keypad-trunk.txt");
    ASSERT_EQ(checkpoints.size(), 3u) << "tests/e2e/golden/keypad-trunk.txt";
    e2e::PlayThrough run = e2e::playRide(e2e::quickRaceTaps(235, 185, start), start, "keypad-trunk", 2100, save.path(), true,
                                         e2e::framesOf(checkpoints), shots.path());
    e2e::expectCleanRun(run);
    // The race set-up, load and countdown, and the race with the one fall, over the trunk (64);
    // the jump clears the gap, so he is not put back a second time.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 64, 60 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    // He is back on his feet after the lifted view and before the jump.
    EXPECT_GT(run.frameOf(64), checkpoints[1].frame);
    EXPECT_LT(run.frameOf(64), checkpoints[2].frame);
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

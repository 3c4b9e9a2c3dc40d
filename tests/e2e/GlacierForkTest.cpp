// A career ride on the first track's second route (Glacier Bowl, its second event), driven by the
// keypad down the right branch of its fork: the kicker-lined branch. Riders leave both branches into
// the same join segment, but the join's fourth field, one segment past it, is where the view
// ahead goes on when its walk comes along the right branch. The ride is
// tests/e2e/scripts/keypad-glacier-right.script; the frames are checked against the goldens of
// tests/e2e/golden/glacier-right.txt (renewed as tests/e2e/golden/opponent-race.txt says).

#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

namespace glacier_fork {

TEST(GlacierForkTest, TheRightBranchOfGlacierBowlsForkRunsOverItsKickersIntoTheJoin)
{
    // Every frame under the collector's torture mode, when the build has it: the first track's level
    // load and race (tests/support/GcTorture.h).
    test_support::WithWholeGcTorture whole;
    // The sound question, the title, "Career", the first track on the map (already selected: one
    // tap enters it), the second event's icon (it opens from 19 completed objectives), the tick
    // for its objectives and for the load, and the ready screen's tap that starts the countdown.
    const int64_t start = 56000;
    const int64_t taps[][3] = { { 8000, 320, 270 }, { 20000, 240, 320 }, { 26000, 480, 76 }, { 30000, 148, 290 },
                                { 34000, 225, 64 }, { 38000, 30, 450 },  { 42000, 30, 450 },  { start, 320, 240 } };
    std::vector<std::string> lines;
    for (const auto& t : taps)
        e2e::append(lines, e2e::tap(t[0], static_cast<int>(t[1]), static_cast<int>(t[2])));

    e2e::ScratchFolder save;
    e2e::ScratchFolder frames;
    e2e::prepareRecord(save.path(), 19);
    const std::vector<e2e::Golden> checkpoints = e2e::goldens("glacier-right.txt");
    ASSERT_EQ(checkpoints.size(), 2u) << "tests/e2e/golden/glacier-right.txt";
    const e2e::PlayThrough run = e2e::playRide(lines, start, "keypad-glacier-right", 2200, save.path(), true, e2e::framesOf(checkpoints), frames.path());
    e2e::expectCleanRun(run);
    // The map, the event selection, the race set-up and load, the countdown, the race without a
    // fall (every kicker's jump lands) and its results.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 59, 48, 9, 49, 63, 60, 40, 42 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());

    // The checkpoints: just past the fork on the right branch, its first kicker ahead between
    // the branch's edges; and in the air off its third kicker, the track widening ahead where
    // the branch runs into the join. On the left branch the rider would ride between trees
    // without a kicker.
    e2e::expectGoldenFrames(run, checkpoints, frames);
}

}

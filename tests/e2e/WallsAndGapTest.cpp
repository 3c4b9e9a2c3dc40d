// A quick race on the second track (Pine Ridge) ridden with the keypad through what its first
// route puts in a rider's way: both walls of the ice-wall chute after the start, the straw bales,
// the fallen trunk, the gap beside the kicker and the barrier arm after it. The ride is
// tests/e2e/scripts/keypad-walls.script; the checkpoints and their hashes are in
// tests/e2e/golden/walls-gap.txt (renewed as tests/e2e/golden/opponent-race.txt says).

#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

namespace walls_gap {

using e2e::PlayThrough;
using e2e::ScratchFolder;

// Pine Ridge's first event opens from 12 completed objectives; its quick race rides route 0.
constexpr int32_t kPineRidgeObjectives = 12;

constexpr int32_t kRace = 60;
constexpr int32_t kRespawn = 64;

// The frames the game spent in `state` each time it entered it from the race, in order.
std::vector<int64_t> staysIn(const PlayThrough& run, int32_t state)
{
    std::vector<int64_t> stays;
    for (size_t i = 0; i + 1 < run.transitions.size(); ++i) {
        if (run.transitions[i].from == kRace && run.transitions[i].to == state)
            stays.push_back(run.transitions[i + 1].frame - run.transitions[i].frame);
    }
    return stays;
}


TEST(WallsAndGapTest, AQuickRaceOnPineRidgeMeetsItsWallsObstaclesAndGap)
{
    // Every frame under the collector's torture mode, when the build has it: the second track's level
    // load and race (tests/support/GcTorture.h).
    test_support::WithWholeGcTorture whole;
    ScratchFolder save;
    ScratchFolder frames;
    // A fresh record that has counted 12 objectives and opened Pine Ridge's first event.
    e2e::prepareRecord(save.path(), kPineRidgeObjectives);

    // The sound question, the title, "Quick race", Pine Ridge on the map (selected, then entered)
    // and the ready screen's tap that starts the countdown.
    const std::vector<std::string> taps = e2e::quickRaceTaps(235, 185, 50000);

    const std::vector<e2e::Golden> checkpoints = e2e::goldens("walls-gap.txt");
    ASSERT_EQ(checkpoints.size(), 7u) << "tests/e2e/golden/walls-gap.txt";
    PlayThrough run = e2e::playRide(taps, 50000, "keypad-walls", 3100, save.path(), true, e2e::framesOf(checkpoints), frames.path());

    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> faults = run.faultLines();
    EXPECT_TRUE(faults.empty()) << faults.size() << " fault lines in " << run.saveFolder << "/log.txt, the first: " << (faults.empty() ? "" : faults[0]);
    // The race set-up, load and countdown, the race with two falls (64), the results, and back
    // through the front end's load to the track map.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 64, 60, 64, 60, 40, 42, 50, 8, 35 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());

    // The fall over the trunk ends where the rider stopped: the race goes on the next frame. The
    // fall into the gap blacks the screen out for a while before the rider is put back.
    const std::vector<int64_t> falls = staysIn(run, kRespawn);
    ASSERT_EQ(falls.size(), 2u);
    EXPECT_EQ(falls[0], 1);
    EXPECT_GT(falls[1], 3);

    // The checkpoints: the rider knocked back toward the middle off the chute's right wall, then
    // off its left wall, each time slowed to a crawl; two safety fences beside the track with their
    // wire strung above the mesh; set back against the straw bales; fallen
    // over the trunk; the black screen of the fall into the gap; and, back on his feet after the
    // gap, passing under the barrier arm as it swings up over his head. A rider who misses a
    // wall or the bales rides past them at speed, and every later frame moves.
    e2e::expectGoldenFrames(run, checkpoints, frames);
}

}

// Two races of one event in one run of the program: the first ends in a fall, the second is ridden
// without one. The second must be credited the objective of finishing without a fall, so nothing
// of the first race's falls may be left over when the second starts.

#include "tests/e2e/PlayChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, not anonymous: the unity build compiles this file together with the other play-throughs.
namespace second_race {

using e2e::append;
using e2e::PlayThrough;
using e2e::ScratchFolder;
using e2e::tap;

// Big air on the first track: its fifth bonus objective (slot 10) asks for a finish without a fall.
constexpr int kEvent = 4;
constexpr size_t kNoFallSlot = 10;

// From the map (the first track selected): the track, the event's icon, the tick twice (its
// objectives, then the load) and the ready screen's tap at `rideStart`.
std::vector<std::string> raceTaps(int64_t at, int64_t& rideStart)
{
    std::vector<std::string> lines;
    append(lines, tap(at, 148, 290));
    append(lines, tap(at + 4000, 165 + 60 * kEvent, 65 - 7 * kEvent / 5));
    append(lines, tap(at + 8000, 30, 450));
    append(lines, tap(at + 12000, 30, 450));
    rideStart = at + 26000;
    append(lines, tap(rideStart, 320, 240));
    return lines;
}

// The results' pages and the results menu's "Continue", back to the map.
std::vector<std::string> resultTaps(int64_t from)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 9; ++i)
        append(lines, tap(from + 2000 * i, 585, 470));
    append(lines, tap(from + 24000, 316, 135));
    return lines;
}

// The state of a fall's respawn, the race, and the results it ends in.
constexpr int32_t kRespawnState = 64;
constexpr int32_t kRaceState = 60;
constexpr int32_t kResultsState = 42;

TEST(SecondRaceTest, AFallInTheFirstRaceLeavesTheSecondCreditedForFinishingWithoutOne)
{
    ScratchFolder save;
    e2e::prepareRecord(save.path(), e2e::record::kUnlockCounts[kEvent]);

    // The sound question, the title, "Career"; the first race, ridden with the keypad's one jump
    // that ends in a fall, its results and back to the map; the second race without a key.
    std::vector<std::string> lines;
    append(lines, tap(8000, 320, 270));
    append(lines, tap(20000, 240, 320));
    append(lines, tap(26000, 480, 104));
    int64_t first = 0;
    append(lines, raceTaps(30000, first));
    append(lines, resultTaps(first + 80000));
    int64_t second = 0;
    append(lines, raceTaps(first + 112000, second));
    // The run, which starts on a second race in one process (a load from the map again), runs
    // under the collector's torture mode (tests/support/GcTorture.h).
    PlayThrough run = e2e::playRide(lines, first, "keypad-fall", (second + 100000) / 50, save.path(), true);
    e2e::expectCleanRun(run);

    // Both races ran to their results: the first through a fall's respawn, the second without one.
    const int64_t race1 = run.frameOf(kRaceState);
    const int64_t results1 = run.frameOf(kResultsState, race1);
    ASSERT_GE(race1, 0) << e2e::pathText(run.path());
    ASSERT_GE(results1, 0) << e2e::pathText(run.path());
    const int64_t race2 = run.frameOf(kRaceState, results1);
    const int64_t results2 = run.frameOf(kResultsState, race2);
    ASSERT_GE(race2, 0) << "no second race: " << e2e::pathText(run.path());
    ASSERT_GE(results2, 0) << "the second race did not finish: " << e2e::pathText(run.path());
    const int64_t fall1 = run.frameOf(kRespawnState, race1);
    EXPECT_TRUE(fall1 >= 0 && fall1 < results1) << "no fall in the first race: " << e2e::pathText(run.path());
    const int64_t fall2 = run.frameOf(kRespawnState, race2);
    EXPECT_TRUE(fall2 < 0 || fall2 > results2) << "a fall in the second race: " << e2e::pathText(run.path());

    ASSERT_EQ(run.save.size(), e2e::record::kSaveLength);
    EXPECT_EQ(run.save[e2e::record::kObjectiveFlags + 12 * static_cast<size_t>(kEvent) + kNoFallSlot], 1)
        << "the fall-free second race was not credited";
}

}

// Two races of one event in one run of the program. In the first play-through the first race
// ends in a fall and the second is ridden without one: the second must be credited the objective
// of finishing without a fall, so nothing of the first race's falls may be left over when the
// second starts. In the second, a ride over kickers with tricks and stance switches is restarted
// from the pause menu and the event ridden again over its kickers: the second ride's bonus
// objectives must come out as the same ride's do in a fresh run, so none of the first ride's
// counts (the ramps, the boost, the stance switches) may reach it.

#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// Named, not anonymous: the unity build compiles this file together with the other play-throughs.
namespace second_race {

using e2e::append;
using e2e::mapRaceTaps;
using e2e::PlayThrough;
using e2e::ScratchFolder;
using e2e::tap;

// Big air on the first track: its fifth bonus objective (slot 10) asks for a finish without a fall.
constexpr int kEvent = 4;
constexpr size_t kNoFallSlot = 10;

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
    int64_t first = 0;
    std::vector<std::string> lines = e2e::careerRaceTaps(kEvent, first);
    append(lines, resultTaps(first + 80000));
    int64_t second = 0;
    append(lines, mapRaceTaps(kEvent, first + 112000, second));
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

// The sixth bonus objective of big air (slot 11): exactly two kickers ridden over. It is judged
// in every frame, so a count of this race that passes 2 credits it, and one that starts above 2
// never can.
constexpr size_t kKickersSlot = 11;
constexpr int32_t kPauseState = 52;
constexpr int32_t kConfirmState = 53;
constexpr int32_t kCountdownState = 63;

// The lines of tests/e2e/scripts/<ride>.script with their times counted from `from`.
std::vector<std::string> rideLines(const std::string& ride, int64_t from)
{
    std::istringstream in(e2e::readFile(std::string(QM_E2E_DIR) + "/scripts/" + ride + ".script"));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int64_t at = 0;
        std::string rest;
        if (line.empty() || line[0] == '#' || !(fields >> at) || !std::getline(fields, rest))
            continue;
        lines.push_back(std::to_string(at + from) + rest);
    }
    return lines;
}

// The event's twelve objective flags in a save record.
std::vector<uint8_t> eventFlags(const std::vector<uint8_t>& save)
{
    const size_t first = e2e::record::kObjectiveFlags + 12 * static_cast<size_t>(kEvent);
    return std::vector<uint8_t>(save.begin() + static_cast<std::ptrdiff_t>(first), save.begin() + static_cast<std::ptrdiff_t>(first + 12));
}

TEST(SecondRaceTest, ARideRestartedFromThePauseMenuLeavesTheNextRideItsBonusObjectivesAsInAFreshRun)
{
    // The sound question, the title, "Career" and the event's race: the first ride goes over the
    // fork's three kickers with two spins (tricks that fill the boost meter and turn the rider
    // round twice) and a third spin off the last kicker.
    int64_t first = 0;
    std::vector<std::string> lines = e2e::careerRaceTaps(kEvent, first);
    append(lines, rideLines("keypad-kickers-tricks", first));
    // Past the kickers: the pause key, "Restart" of the career's pause menu and "Yes", which start
    // the countdown of the second ride at once; it goes over the same kickers without a trick.
    const int64_t pause = first + 37000;
    append(lines, tap(pause, 35, 35));
    append(lines, tap(pause + 3000, 320, 190));
    const int64_t second = pause + 6000;
    append(lines, tap(second, 320, 248));
    append(lines, rideLines("keypad-kickers", second));

    ScratchFolder save;
    e2e::prepareRecord(save.path(), e2e::record::kUnlockCounts[kEvent]);
    PlayThrough run = e2e::playRide(lines, 0, "", (second + 90000) / 50, save.path(), true);
    e2e::expectCleanRun(run);

    // The first ride, paused, its restart confirmed into a new countdown, and the second ride to
    // its finish and results, without a fall.
    const int64_t race1 = run.frameOf(kRaceState);
    const int64_t paused = run.frameOf(kPauseState, race1);
    const int64_t confirmed = run.frameOf(kConfirmState, paused);
    const int64_t countdown2 = run.frameOf(kCountdownState, confirmed);
    const int64_t race2 = run.frameOf(kRaceState, countdown2);
    const int64_t results = run.frameOf(kResultsState, race2);
    ASSERT_TRUE(race1 >= 0 && paused >= 0 && confirmed >= 0 && countdown2 >= 0 && race2 >= 0) << e2e::pathText(run.path());
    ASSERT_GE(results, 0) << "the second ride did not finish: " << e2e::pathText(run.path());
    const int64_t fall = run.frameOf(kRespawnState, race1);
    EXPECT_TRUE(fall < 0 || fall > results) << "a fall in the rides: " << e2e::pathText(run.path());

    // The second ride alone, in a fresh run of the program on a fresh record.
    int64_t alone = 0;
    std::vector<std::string> freshLines = e2e::careerRaceTaps(kEvent, alone);
    ScratchFolder freshSave;
    e2e::prepareRecord(freshSave.path(), e2e::record::kUnlockCounts[kEvent]);
    // It rides what the run above rode already, so it goes without the collector's torture mode.
    PlayThrough fresh = [&] {
        test_support::WithoutGcTorture plain;
        return e2e::playRide(freshLines, alone, "keypad-kickers", (alone + 90000) / 50, freshSave.path(), true);
    }();
    e2e::expectCleanRun(fresh);
    ASSERT_GE(fresh.frameOf(kResultsState), 0) << "the fresh ride did not finish: " << e2e::pathText(fresh.path());

    ASSERT_EQ(run.save.size(), e2e::record::kSaveLength);
    ASSERT_EQ(fresh.save.size(), e2e::record::kSaveLength);
    ASSERT_EQ(eventFlags(fresh.save)[kKickersSlot], 1) << "the ride over the kickers earns their bonus in a fresh run";
    EXPECT_EQ(eventFlags(run.save)[kKickersSlot], 1) << "the kickers of the restarted ride counted in the next";
    EXPECT_EQ(eventFlags(run.save), eventFlags(fresh.save)) << "the ride after the restart is credited otherwise than in a fresh run";
}

}

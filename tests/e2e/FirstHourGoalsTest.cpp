// The goals a new player meets in the first hour of a career, ridden by touch: from a fresh save,
// every event the first 40 objectives open is ridden as soon as it opens, each race by the
// on-screen rings (tests/e2e/scripts/touch-tricks.script: a jump every 2.5 s and a trick in
// every air, no steering), each a run of the program of its own on the same save folder. A
// player who rides like that rides well enough for every event's lowest goals: the lowest of
// the three tiers of both goal rows must be met, as the save record keeps them.
//
// The events that open later, up to the last one at 142 objectives, are ridden the same way, each
// on a record whose count opens it, the ride carried on for as long as the longer courses there
// last (touch-tricks-long.script): their lowest goals must be met too.

#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// Named, not anonymous: the unity build compiles this file together with the other play-throughs.
namespace first_hour_goals {

using e2e::append;
using e2e::PlayThrough;
using e2e::ScratchFolder;
using e2e::tap;

using e2e::record::kLocked;
using e2e::record::kUnlockCounts;

// The first hour: the events these many objectives open.
constexpr int32_t kFirstHourObjectives = 40;
// An event's objective flags: the three tiers of its first goal row (highest first), the three of
// its second, then its six bonus objectives.
constexpr int kLowestTierOfFirstGoal = 2;
constexpr int kLowestTierOfSecondGoal = 5;
constexpr int kObjectivesPerEvent = 12;

// Each event's two goals at their lowest tier, as the event's goal list names them.
const char* const kLowestGoals[24] = {
    "10,000 trick points; 11,000 points", "5,000 trick points; 5,500 points", "", "",
    "5,000 trick points; 1,440 degrees of spin", "3rd place; under 60 s",
    "6,000 trick points; 6,500 points", "30,000 trick points; 35,000 points", "", "", "", "",
    "6,000 trick points; 7,000 points", "20,000 trick points; 3,600 degrees of spin", "", "",
    "5,000 trick points; 1,440 degrees of spin", "3rd place; under 75 s",
    "10,000 trick points; 11,000 points", "", "", "", "", "",
};

const char* const kTrackNames[4] = { "Glacier Bowl", "Pine Ridge", "Dusk Canyon", "Night Couloir" };

// The tracks' markers on the map.
struct Point {
    int x;
    int y;
};
constexpr Point kTrackOnMap[4] = { { 148, 290 }, { 235, 185 }, { 425, 180 }, { 500, 290 } };

// The taps of one career race: the sound question, the title, "Career"; on the map the event's
// track (selected, then entered; the map opens with the first one selected), the event's icon,
// the tick twice (its objectives, then the load) and the ready screen's tap that starts the
// countdown at `rideStart`; with `toTheMap`, after the race the results' pages and the results
// menu's "Continue" (the record is written when the race ends, before them).
std::vector<std::string> raceTaps(int event, int64_t& rideStart, bool toTheMap = true)
{
    const int track = event / 6;
    const int slot = event % 6;
    std::vector<std::string> lines = e2e::careerMapTaps();
    int64_t at = 30000;
    const Point p = kTrackOnMap[track];
    if (track != 0) {
        append(lines, tap(at, p.x, p.y));
        at += 2000;
    }
    append(lines, tap(at, p.x, p.y));
    at += 4000;
    if (slot != 0) {
        append(lines, tap(at, 165 + 60 * slot, 65 - 7 * slot / 5));
        at += 4000;
    }
    append(lines, tap(at, 30, 450));
    append(lines, tap(at + 4000, 30, 450));
    rideStart = at + 18000;
    append(lines, tap(rideStart, 320, 240));
    if (!toTheMap)
        return lines;
    const int64_t results = rideStart + 80000;
    constexpr int kResultPages = 9;
    for (int i = 0; i < kResultPages; ++i)
        append(lines, tap(results + 2000 * i, 585, 470));
    append(lines, tap(results + 2000 * kResultPages + 6000, 316, 135));
    return lines;
}

bool flagSet(const std::vector<uint8_t>& save, int event, int objective)
{
    return save[e2e::record::kObjectiveFlags + static_cast<size_t>(kObjectivesPerEvent * event + objective)] != 0;
}

bool isOpen(const std::vector<uint8_t>& save, int event)
{
    return static_cast<int8_t>(save[e2e::record::kEventStates + static_cast<size_t>(event)]) != kLocked;
}

TEST(FirstHourGoalsTest, ATouchRiderMeetsTheLowestGoalsOfEveryEventTheFirstFortyObjectivesOpen)
{
    std::set<int> firstHour;
    for (int e = 0; e < 24; ++e) {
        if (kUnlockCounts[e] <= kFirstHourObjectives)
            firstHour.insert(e);
    }

    ScratchFolder save;
    std::vector<uint8_t> record;
    std::set<int> ridden;
    std::printf("event  track          lowest goals                                   objectives  met\n");
    while (ridden.size() < firstHour.size()) {
        // The next race: of the first hour's events open and not ridden yet, the one that opened
        // first (a fresh career has events 0 and 18 open).
        int event = -1;
        for (int e : firstHour) {
            const bool open = record.empty() ? kUnlockCounts[e] == 0 : isOpen(record, e);
            if (open && !ridden.count(e) && (event < 0 || kUnlockCounts[e] < kUnlockCounts[event]))
                event = e;
        }
        if (event < 0) {
            std::string left;
            for (int e : firstHour) {
                if (!ridden.count(e))
                    left += " " + std::to_string(e);
            }
            FAIL() << "the career stops at " << (record.empty() ? 0 : e2e::completedCount(record)) << " objectives; never opened:" << left;
        }
        SCOPED_TRACE("event " + std::to_string(event));
        const int32_t before = record.empty() ? 0 : e2e::completedCount(record);

        int64_t start = 0;
        const std::vector<std::string> lines = raceTaps(event, start);
        // The first ride runs under the collector's torture mode; the later ones take the same
        // paths (the boot, the map, a track's load, the touch race, the results' pages) without it
        // (tests/support/GcTorture.h).
        std::optional<test_support::WithoutGcTorture> plain;
        if (!ridden.empty())
            plain.emplace();
        PlayThrough run = e2e::playRide(lines, start, "touch-tricks", 4200, save.path(), false);
        e2e::expectCleanRun(run);
        ASSERT_EQ(run.save.size(), e2e::record::kSaveLength) << e2e::pathText(run.path());
        ASSERT_GE(run.frameOf(60), 0) << "no race: " << e2e::pathText(run.path());
        record = run.save;
        ridden.insert(event);

        const bool first = flagSet(record, event, kLowestTierOfFirstGoal);
        const bool second = flagSet(record, event, kLowestTierOfSecondGoal);
        std::string flags;
        for (int k = 0; k < kObjectivesPerEvent; ++k)
            flags += flagSet(record, event, k) ? '1' : '0';
        std::printf("%5d  %-13s  %-45s  %3d -> %3d  %s %s (%s)\n", event, kTrackNames[event / 6], kLowestGoals[event], before,
                    e2e::completedCount(record), first ? "yes" : "NO", second ? "yes" : "NO", flags.c_str());
        EXPECT_TRUE(first) << "the first goal's lowest tier is not met: " << kLowestGoals[event];
        EXPECT_TRUE(second) << "the second goal's lowest tier is not met: " << kLowestGoals[event];
    }
    EXPECT_GE(e2e::completedCount(record), kUnlockCounts[13]);
}

// The events that open after the first hour, by the count that opens them, each with its two
// goals at their lowest tier and the frames its run needs: the race, ridden to the end of its
// course, and the results' first page.
struct DeeperEvent {
    int event;
    const char* lowestGoals;
    int64_t frames;
};

const DeeperEvent kDeeperEvents[] = {
    { 2, "20,000 trick points; 21,000 points", 2900 },
    { 10, "15,000 trick points; 2,160 degrees of spin", 3000 },
    { 19, "35,000 trick points; 3,600 degrees of spin", 3400 },
    { 11, "3rd place; under 100 s", 3900 },
    { 8, "40,000 trick points; 45,000 points", 3700 },
    { 23, "45,000 trick points; 3,000 rail points", 5000 },
    { 14, "25,000 trick points; 28,000 points", 2900 },
    { 3, "30,000 trick points; 32,000 points", 3400 },
    { 22, "10,000 trick points; 1,800 degrees of spin", 3300 },
    { 20, "60,000 trick points; 4,000 rail points", 5000 },
    { 15, "50,000 trick points; 60,000 points", 4000 },
    { 9, "60,000 trick points; 80,000 points", 4600 },
    { 21, "55,000 trick points; 68,000 points", 4600 },
};

void PrintTo(const DeeperEvent& d, std::ostream* out) { *out << "event " << d.event; }

class DeeperGoalsTest : public testing::TestWithParam<DeeperEvent> {};

TEST(FirstHourGoalsTest, TheLaterEventsAreEveryEventTheFirstHourLeavesShut)
{
    std::set<int> later, listed;
    for (int e = 0; e < 24; ++e) {
        if (kUnlockCounts[e] > kFirstHourObjectives)
            later.insert(e);
    }
    for (const DeeperEvent& d : kDeeperEvents)
        listed.insert(d.event);
    EXPECT_EQ(listed, later);
}

TEST_P(DeeperGoalsTest, ATouchRiderMeetsTheLowestGoalsOfAnEventThatOpensLater)
{
    const DeeperEvent& d = GetParam();
    const int32_t opensAt = kUnlockCounts[d.event];
    ASSERT_GT(opensAt, kFirstHourObjectives);
    ScratchFolder save;
    e2e::prepareRecord(save.path(), opensAt);

    // The collector's torture mode follows every track's race and a career race's results in the
    // play-throughs that are there for it; these ride the same code down longer courses.
    test_support::WithoutGcTorture plain;
    int64_t start = 0;
    const std::vector<std::string> lines = raceTaps(d.event, start, false);
    PlayThrough run = e2e::playRide(lines, start, "touch-tricks-long", d.frames, save.path(), false);
    e2e::expectCleanRun(run);
    ASSERT_EQ(run.save.size(), e2e::record::kSaveLength) << e2e::pathText(run.path());
    const int64_t race = run.frameOf(60);
    ASSERT_GE(race, 0) << "no race: " << e2e::pathText(run.path());
    ASSERT_GE(run.frameOf(42, race), 0) << "the race did not end: " << e2e::pathText(run.path());
    ASSERT_TRUE(isOpen(run.save, d.event));

    const bool first = flagSet(run.save, d.event, kLowestTierOfFirstGoal);
    const bool second = flagSet(run.save, d.event, kLowestTierOfSecondGoal);
    std::string flags;
    for (int k = 0; k < kObjectivesPerEvent; ++k)
        flags += flagSet(run.save, d.event, k) ? '1' : '0';
    std::printf("%5d  %-13s  opens at %3d  %-45s  %s %s (%s)\n", d.event, kTrackNames[d.event / 6], opensAt, d.lowestGoals, first ? "yes" : "NO",
                second ? "yes" : "NO", flags.c_str());
    EXPECT_TRUE(first) << "the first goal's lowest tier is not met: " << d.lowestGoals;
    EXPECT_TRUE(second) << "the second goal's lowest tier is not met: " << d.lowestGoals;
    EXPECT_EQ(e2e::completedCount(run.save), opensAt + e2e::objectivesMet(run.save, d.event));
}

INSTANTIATE_TEST_SUITE_P(LaterEvents, DeeperGoalsTest, testing::ValuesIn(kDeeperEvents),
                         [](const testing::TestParamInfo<DeeperEvent>& info) { return "Event" + std::to_string(info.param.event); });

}

// Career rides on the fourth track (Night Couloir) whose bonus objectives ask for what a rider does
// in the air and on the rails: the freeride of the mirrored first route, whose fork's left branch
// has the bench and the deck. Each ride is driven by the keypad, headless; its save record must
// flag those objectives as the ride met them, no other event's, and count every flag it set.

#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

#include <utility>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Named, not anonymous: the unity build compiles this file together with the other play-throughs.
namespace career_objectives {

using e2e::PlayThrough;
using e2e::ScratchFolder;

using e2e::append;
using e2e::tap;

constexpr int kTrack = 3;
// The fourth track on the map.
constexpr int kTrackX = 500;
constexpr int kTrackY = 290;

// The sound question, the title, "Career", the fourth track (two taps: the map has the first one
// selected), the event's icon (the first at x 165, one every 60 pixels), the tick twice (its objectives, then the load), and the ready
// screen's tap that starts the countdown at rideStart.
std::vector<std::string> careerTaps(int eventIndex, int64_t& rideStart)
{
    std::vector<std::string> lines = e2e::careerMapTaps();
    append(lines, tap(30000, kTrackX, kTrackY));
    append(lines, tap(32000, kTrackX, kTrackY));
    append(lines, tap(35000, 165 + 60 * eventIndex, 65));
    append(lines, tap(36000, 30, 450));
    append(lines, tap(40000, 30, 450));
    rideStart = 54000;
    append(lines, tap(rideStart, 320, 240));
    return lines;
}

TEST(CareerObjectivesTest, RidesOnTheFourthTrackMeetTheObjectivesOfWhatTheRiderDoes)
{
    // The bonus objectives (slots 6 to 11 of an event) these rows are about.
    struct Objective {
        size_t slot;
        const char* name;
    };
    const Objective railToRail { 6, "a rail-to-rail jump" }, rails { 7, "2 rails slid" }, tailGrabs { 8, "2 tail grabs in one jump" },
        method { 9, "a method" }, jumpPoints { 10, "3,000 points in one jump" }, butter { 11, "a butter" };
    struct Ride {
        int event;
        int32_t completedBefore; // a count that opens the event
        const char* script;      // the keypad ride; "" rides without a key
        std::vector<std::pair<Objective, bool>> expected;
    };
    const Ride rides[] = {
        // A trick in every jump lands two tail grabs in one jump, a butter and a jump worth 3,000
        // points; it slides no rail. Without a key, or with the one jump that ends in a fall, the
        // rider meets none.
        { 21, 142, "keypad-tricks",
          { { railToRail, false }, { rails, false }, { tailGrabs, true }, { method, false }, { jumpPoints, true }, { butter, true } } },
        { 21, 142, "",
          { { railToRail, false }, { rails, false }, { tailGrabs, false }, { method, false }, { jumpPoints, false }, { butter, false } } },
        { 21, 142, "keypad-fall",
          { { railToRail, false }, { rails, false }, { tailGrabs, false }, { method, false }, { jumpPoints, false }, { butter, false } } },
    };
    for (const Ride& ride : rides) {
        SCOPED_TRACE("event " + std::to_string(ride.event) + ", " + (*ride.script ? ride.script : "without a key"));
        ScratchFolder save;
        e2e::prepareRecord(save.path(), ride.completedBefore);

        int64_t start = 0;
        const std::vector<std::string> taps = careerTaps(ride.event - 6 * kTrack, start);
        // The first ride runs under the collector's torture mode; the others ride the same race
        // to other objectives, without it (tests/support/GcTorture.h).
        std::optional<test_support::WithoutGcTorture> plain;
        if (&ride != &rides[0])
            plain.emplace();
        PlayThrough run = e2e::playRide(taps, start, ride.script, 5000, save.path(), true);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.faultLines().empty()) << run.saveFolder << "/log.txt";
        // The race (60) and its results (40, 42).
        const int64_t race = run.frameOf(60);
        ASSERT_GE(race, 0) << e2e::pathText(run.path());
        EXPECT_GE(run.frameOf(42, race), 0) << "the race did not finish: " << e2e::pathText(run.path());
        ASSERT_EQ(run.save.size(), e2e::record::kSaveLength);

        const int met = e2e::objectivesMet(run.save, ride.event);
        for (const auto& [objective, wanted] : ride.expected) {
            const int flag = run.save[e2e::record::kObjectiveFlags + 12 * static_cast<size_t>(ride.event) + objective.slot];
            EXPECT_EQ(flag, wanted ? 1 : 0) << objective.name;
        }
        std::printf("event %d, %s: %d objectives met\n", ride.event, *ride.script ? ride.script : "without a key", met);
        EXPECT_EQ(e2e::completedCount(run.save), ride.completedBefore + met);
    }
}

}

// The first hour of a career as a new player rides it: from a fresh save, event after event, each
// race ridden by the touch controls (the on-screen rings, tests/e2e/scripts/touch-tricks.script),
// each a run of the program of its own on the same save folder: boot, the map, the event, the race,
// the results' pages and back to the map. Every run is held to what a player meets: no score
// below zero on the results' pages or in the high-score table, no text with a placeholder left in
// it, the map opening its events in the order of their unlock counts and never closing one, music
// through the whole race, and sound that never reaches full scale.

#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Named, not anonymous: the unity build compiles this file together with the other play-throughs.
namespace career_hour {

using e2e::append;
using e2e::PlayThrough;
using e2e::ScratchFolder;
using e2e::tap;

using e2e::record::kLocked;
using e2e::record::kUnlockCounts;

// The tracks' markers on the map.
struct Point {
    int x;
    int y;
};
constexpr Point kTrackOnMap[4] = { { 148, 290 }, { 235, 185 }, { 425, 180 }, { 500, 290 } };

// The game states a race passes through: the race itself, and the results it ends in.
constexpr int32_t kRaceState = 60;
constexpr int32_t kResultsState = 42;
constexpr int32_t kSpriteReloadState = 40;
// The frames a race may go without music: the pause between a tune's end and its restart
// (half a second), and no more.
constexpr int64_t kLongestBreath = 20;

struct Ride {
    int track;
    int slot;
    // Taps on other tracks of the map before this one (each selects that track).
    std::vector<int> lookAt;
    // "Continue" taps through the results' pages, before the results menu's own "Continue".
    int resultPages;
};

// The taps of a ride: the sound question, the title, "Career"; on the map the tracks looked at,
// then the ride's track (selected, then entered; the map has the first one selected); the event's
// icon, the tick twice (its objectives, then the load), the ready screen's tap that starts the
// countdown at `rideStart`; and after the race the results' pages and the results menu's
// "Continue", back to the map.
std::vector<std::string> rideTaps(const Ride& ride, int64_t& rideStart, int64_t& lookFrameTime)
{
    std::vector<std::string> lines = e2e::careerMapTaps();
    int64_t at = 30000;
    for (int track : ride.lookAt) {
        append(lines, tap(at, kTrackOnMap[track].x, kTrackOnMap[track].y));
        at += 3000;
    }
    lookFrameTime = at - 500;
    const Point p = kTrackOnMap[ride.track];
    if (ride.track != 0 || !ride.lookAt.empty()) {
        append(lines, tap(at, p.x, p.y));
        at += 2000;
    }
    append(lines, tap(at, p.x, p.y));
    at += 4000;
    if (ride.slot != 0) {
        append(lines, tap(at, 165 + 60 * ride.slot, 65 - 7 * ride.slot / 5));
        at += 4000;
    }
    append(lines, tap(at, 30, 450));
    append(lines, tap(at + 4000, 30, 450));
    rideStart = at + 18000;
    append(lines, tap(rideStart, 320, 240));
    return lines;
}

std::vector<std::string> resultTaps(int64_t from, int pages)
{
    std::vector<std::string> lines;
    for (int i = 0; i < pages; ++i)
        append(lines, tap(from + 2000 * i, 585, 470));
    append(lines, tap(from + 2000 * pages + 6000, 316, 135));
    return lines;
}

// What the run's log tells beside the states: the texts shown ("text F S: LINE") and the music
// channel's tune from a frame on ("music F: N", -1 for none), and the sound's peak.
struct Shown {
    int64_t frame;
    int32_t state;
    std::string line;
};
struct Tune {
    int64_t frame;
    int32_t sound;
};
struct RunRecord {
    std::vector<Shown> texts;
    std::vector<Tune> music;
    int32_t soundPeak = -1;
};

RunRecord readRecord(const std::string& log)
{
    static const std::regex kText(R"(^text (\d+) (-?\d+): (.*)$)");
    static const std::regex kMusic(R"(^music (\d+): (none|\d+)$)");
    static const std::regex kPeak(R"(^sound peak: (\d+)$)");
    RunRecord record;
    std::istringstream lines(log);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, kText))
            record.texts.push_back({ std::stoll(m[1]), std::stoi(m[2]), m[3] });
        else if (std::regex_match(line, m, kMusic))
            record.music.push_back({ std::stoll(m[1]), m[2] == "none" ? -1 : std::stoi(m[2]) });
        else if (std::regex_match(line, m, kPeak))
            record.soundPeak = std::stoi(m[1]);
    }
    return record;
}

// The tune the music channel plays at `frame`: -1 for none.
int32_t tuneAt(const RunRecord& record, int64_t frame)
{
    int32_t sound = -1;
    for (const Tune& t : record.music) {
        if (t.frame > frame)
            break;
        sound = t.sound;
    }
    return sound;
}

int32_t highScore(const std::vector<uint8_t>& save, int event, int slot)
{
    const size_t at = e2e::record::kHighScores + 4 * static_cast<size_t>(e2e::record::kSlots * event + slot);
    return static_cast<int32_t>(uint32_t(save[at]) << 24 | uint32_t(save[at + 1]) << 16 | uint32_t(save[at + 2]) << 8 | save[at + 3]);
}

std::set<int> openEvents(const std::vector<uint8_t>& save)
{
    std::set<int> open;
    for (int e = 0; e < 24; ++e) {
        if (static_cast<int8_t>(save[e2e::record::kEventStates + static_cast<size_t>(e)]) != kLocked)
            open.insert(e);
    }
    return open;
}

std::string listed(const std::set<int>& events)
{
    std::string text;
    for (int e : events)
        text += (text.empty() ? "" : ", ") + std::to_string(e);
    return "{" + text + "}";
}

TEST(CareerHourTest, AFreshCareerRiddenByTouchOpensForwardWithoutANegativeScoreASilentRaceOrClippedSound)
{
    // A placeholder a text was shown with: an objective's value mark, or the "TABLE#id" of a text
    // nobody wrote. A number below zero: a minus sign before a digit that follows no letter or digit.
    static const std::regex kPlaceholder(R"(~|[A-Z][A-Z0-9]*#[0-9]+)");
    static const std::regex kNegative(R"((^|[^A-Za-z0-9])-[0-9])");

    const std::vector<Ride> rides = {
        { 0, 0, { 1 }, 9 }, // Glacier Bowl's first event; the locked Pine Ridge looked at first
        { 3, 0, {}, 9 },    // Night Couloir's first
        { 0, 5, {}, 9 },    // the race against the riders
        { 0, 4, {}, 9 },    // big air
        { 0, 1, {}, 9 },    // the second trick attack
        { 2, 0, {}, 9 },    // Dusk Canyon, opened on the way

    };
    const std::vector<e2e::Golden> checkpoints = e2e::goldens("career-hour.txt");

    ScratchFolder save;
    int32_t completedBefore = 0;
    std::set<int> openBefore = { 0, 18 };
    std::set<int> tracksRidden;
    int32_t highestUnlockOpened = 0;
    for (size_t i = 0; i < rides.size(); ++i) {
        const Ride& ride = rides[i];
        const int event = 6 * ride.track + ride.slot;
        SCOPED_TRACE("ride " + std::to_string(i + 1) + ": event " + std::to_string(event));
        ASSERT_TRUE(openBefore.count(event)) << "the event is not open: " << listed(openBefore);

        int64_t start = 0;
        int64_t lookTime = 0;
        std::vector<std::string> lines = rideTaps(ride, start, lookTime);
        append(lines, resultTaps(start + 80000, ride.resultPages));
        ScratchFolder shots;
        std::vector<e2e::Golden> wanted;
        for (const e2e::Golden& g : checkpoints) {
            if (g.name.rfind("career-hour-" + std::to_string(i + 1) + "-", 0) == 0)
                wanted.push_back(g);
        }
        // The first ride runs under the collector's torture mode; the later ones take the same
        // paths (the boot, the map, a track's load, the touch race, the results' pages) on to the
        // career they reach, without it (tests/support/GcTorture.h).
        std::optional<test_support::WithoutGcTorture> plain;
        if (i > 0)
            plain.emplace();
        PlayThrough run = e2e::playRide(lines, start, "touch-tricks", 4200, save.path(), false, e2e::framesOf(wanted), shots.path());
        e2e::expectCleanRun(run);
        e2e::expectGoldenFrames(run, wanted, shots);
        ASSERT_EQ(run.save.size(), e2e::record::kSaveLength);
        const RunRecord record = readRecord(run.log);

        // The race ran to its end, and back on the map.
        const int64_t race = run.frameOf(kRaceState);
        ASSERT_GE(race, 0) << e2e::pathText(run.path());
        const int64_t raceEnd = run.frameOf(kSpriteReloadState, race);
        ASSERT_GE(raceEnd, 0) << "the race did not finish: " << e2e::pathText(run.path());
        EXPECT_GE(run.frameOf(kResultsState, raceEnd), 0) << e2e::pathText(run.path());
        EXPECT_EQ(run.path().back(), 35) << "not back on the map: " << e2e::pathText(run.path());
        tracksRidden.insert(ride.track);

        // Music from the start of the race to the finish, whose own tune plays once (the ride-out
        // after it is the results' silence): a tune that ends starts again after a breath, but the
        // race is never silent for longer.
        int64_t finish = -1;
        for (const Tune& t : record.music) {
            if (t.frame >= race && t.frame <= raceEnd && t.sound >= 0)
                finish = t.frame;
        }
        ASSERT_GE(finish, 0) << "no tune in the race, frames " << race << " to " << raceEnd << " (" << run.saveFolder << "/log.txt)";
        int64_t silentSince = race;
        for (int64_t f = race; f <= finish; ++f) {
            if (tuneAt(record, f) >= 0)
                silentSince = f + 1;
            else
                ASSERT_LE(f - silentSince, kLongestBreath) << "no music from frame " << silentSince << " of the race (" << race << " to " << raceEnd << ")";
        }
        // Sound, and none at full scale.
        EXPECT_GT(record.soundPeak, 0) << "silent, or no \"sound peak:\" line";
        EXPECT_LT(record.soundPeak, 32767) << "a sample at full scale";

        // Every text shown after the race: no placeholder, no score below zero.
        int resultTexts = 0;
        for (const Shown& s : record.texts) {
            EXPECT_FALSE(std::regex_search(s.line, kPlaceholder)) << "frame " << s.frame << ", state " << s.state << ": " << s.line;
            if (s.frame < raceEnd)
                continue;
            resultTexts += s.state == kResultsState;
            EXPECT_FALSE(std::regex_search(s.line, kNegative)) << "frame " << s.frame << ", state " << s.state << ": " << s.line;
        }
        EXPECT_GT(resultTexts, 10) << "the results' pages showed hardly a text";

        // The high-score tables: nothing below zero.
        for (int e = 0; e < 24; ++e) {
            for (int k = 0; k < e2e::record::kSlots; ++k)
                EXPECT_GE(highScore(run.save, e, k), 0) << "event " << e << ", place " << k + 1;
        }

        // The map opens forward: the count only grows; every event its count reaches is open and
        // none it does not; no event closes, and each newly opened one needs at least as many
        // objectives as every one open before it.
        const int32_t completed = e2e::completedCount(run.save);
        EXPECT_GE(completed, completedBefore);
        const std::set<int> open = openEvents(run.save);
        for (int e = 0; e < 24; ++e)
            EXPECT_EQ(open.count(e) == 1, kUnlockCounts[e] <= completed) << "event " << e << " at " << completed << " objectives";
        for (int e : openBefore)
            EXPECT_TRUE(open.count(e)) << "event " << e << " closed again";
        for (int e : open) {
            if (!openBefore.count(e)) {
                EXPECT_GE(kUnlockCounts[e], highestUnlockOpened) << "event " << e << " opened after a later one";
            }
        }
        for (int e : open)
            highestUnlockOpened = std::max(highestUnlockOpened, kUnlockCounts[e]);
        std::printf("ride %zu, event %d: %d -> %d objectives, open %s, sound peak %d\n", i + 1, event, completedBefore, completed,
                    listed(open).c_str(), record.soundPeak);
        completedBefore = completed;
        openBefore = open;
    }
    EXPECT_GE(tracksRidden.size(), 2u);
}

}

// A race ridden again is the same race. One keypad ride is ridden in a fresh run of the program
// and again after a restart from the pause menu in the middle of the race, after the results
// menu's restart and after leaving to the map and choosing the event again; in every frame the
// player's ride must be the fresh ride's: his place and motion, his rider state and tricks, the
// score and the combination, the statistics, the objectives and the HUD (the program's ride log,
// QM_RIDE_LOG), and so must the results and the save record.
//
// What may differ is what the random generator draws, which runs on from race to race: the
// picture's effects (none of them is in the ride log) and the opponents. On the race against the
// riders the opponents ride otherwise than in the fresh race, and the player's ride must still be
// the fresh one's: what they do on ramps and rails and how they boost is theirs alone.

#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Named, not anonymous: the unity build compiles this file together with the other play-throughs.
namespace race_again {

using e2e::append;
using e2e::mapRaceTaps;
using e2e::PlayThrough;
using e2e::ScratchFolder;
using e2e::tap;

constexpr int32_t kPauseState = 52;
constexpr int32_t kConfirmState = 53;
constexpr int32_t kRiderReloadState = 41;
constexpr int32_t kCountdownState = 63;
constexpr int32_t kResultsState = 42;
constexpr int32_t kTrackMapState = 35;
constexpr int32_t kFrameMs = 50;

// Big air on the first track (kickers and a rail), and the race against the riders.
constexpr int kBigAir = 4;
constexpr int kHeadToHead = 5;

// One frame of a ride in the ride log: its frame, and the rest of the line from the state on.
struct RideFrame {
    int64_t frame;
    std::string line;
};
using Ride = std::vector<RideFrame>;

// The rides of a run, each from the first frame of its countdown to the next countdown.
std::vector<Ride> ridesOf(const PlayThrough& run)
{
    std::vector<int64_t> starts;
    for (const e2e::Transition& t : run.transitions) {
        if (t.to == kCountdownState)
            starts.push_back(t.frame);
    }
    std::vector<Ride> rides(starts.size());
    static const std::regex kLine(R"(^ride (\d+) (.*)$)");
    std::istringstream lines(run.log);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (!std::regex_match(line, match, kLine))
            continue;
        const int64_t frame = std::stoll(match[1]);
        for (size_t i = starts.size(); i-- > 0;) {
            if (frame > starts[i]) {
                rides[i].push_back({ frame, match[2] });
                break;
            }
        }
    }
    return rides;
}

// The value of `name` in a ride line ("" when it has none).
std::string fieldOf(const std::string& line, const std::string& name)
{
    const std::string key = " " + name + "=";
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size();
    return line.substr(from, line.find(' ', from) - from);
}

// The fields in which two ride lines differ, as "name: fresh / again", and the HUD's lines.
std::string differences(const std::string& fresh, const std::string& again)
{
    std::istringstream a(fresh.substr(0, fresh.find(" hud:")));
    std::istringstream b(again.substr(0, again.find(" hud:")));
    std::string x, y, out;
    while (a >> x && b >> y) {
        if (x != y)
            out += "\n  " + x + "  /  " + y;
    }
    const std::string hudA = fresh.substr(std::min(fresh.size(), fresh.find(" hud:")));
    const std::string hudB = again.substr(std::min(again.size(), again.find(" hud:")));
    if (hudA != hudB)
        out += "\n  HUD" + hudA + "\n  HUD" + hudB;
    return out;
}

// `again` against `fresh` over their first `frames` frames (all of them when 0): the input must
// have reached both at the same frames, and every frame must be the same. "" when they are.
std::string compareRides(const Ride& fresh, const Ride& again, size_t frames = 0)
{
    if (frames == 0) {
        if (fresh.size() != again.size())
            return "the ride lasts " + std::to_string(again.size()) + " frames, the fresh ride " + std::to_string(fresh.size());
        frames = fresh.size();
    }
    if (fresh.size() < frames || again.size() < frames)
        return "fewer than " + std::to_string(frames) + " frames to compare";
    for (size_t i = 0; i < frames; ++i) {
        if (fieldOf(fresh[i].line, "keys") != fieldOf(again[i].line, "keys"))
            return "the input reached the ride at another frame than the fresh ride (frame " + std::to_string(i)
                + " of the ride): the play-through's timing is off, not the game";
    }
    for (size_t i = 0; i < frames; ++i) {
        if (fresh[i].line != again[i].line)
            return "frame " + std::to_string(i) + " of the ride differs from the fresh ride's:" + differences(fresh[i].line, again[i].line);
    }
    return {};
}

// The lines of text the results drew after each race, as "frame from their first: line", from the
// entry into the results until they are left.
std::vector<std::vector<std::string>> resultsOf(const PlayThrough& run)
{
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (size_t i = 0; i < run.transitions.size(); ++i) {
        if (run.transitions[i].to != kResultsState || run.transitions[i].from == kConfirmState)
            continue;
        int64_t end = INT64_MAX;
        for (size_t j = i + 1; j < run.transitions.size(); ++j) {
            if (run.transitions[j].from == kResultsState) {
                end = run.transitions[j].frame;
                break;
            }
        }
        spans.push_back({ run.transitions[i].frame, end });
    }
    std::vector<std::vector<std::string>> pages(spans.size());
    static const std::regex kText(R"(^text (\d+) (\d+): (.*)$)");
    std::istringstream lines(run.log);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (!std::regex_match(line, match, kText) || std::stoi(match[2]) != kResultsState)
            continue;
        const int64_t frame = std::stoll(match[1]);
        for (size_t i = 0; i < spans.size(); ++i) {
            if (frame >= spans[i].first && frame < spans[i].second)
                pages[i].push_back(std::to_string(frame - spans[i].first) + ": " + match[3].str());
        }
    }
    return pages;
}

// The lines of tests/e2e/scripts/<ride>.script with their times counted from `from`, those
// before `until` (a ride left there).
std::vector<std::string> rideLines(const std::string& ride, int64_t from, int64_t until = INT64_MAX)
{
    std::istringstream in(e2e::readFile(std::string(QM_E2E_DIR) + "/scripts/" + ride + ".script"));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int64_t at = 0;
        std::string rest;
        if (line.empty() || line[0] == '#' || !(fields >> at) || !std::getline(fields, rest) || at + from >= until)
            continue;
        lines.push_back(std::to_string(at + from) + rest);
    }
    return lines;
}

// The results' pages from `from` on, one tap each, and the results menu's row `row` (0 "To the
// career", 1 "Restart"); a restart is confirmed with "Yes" at `restart`.
std::vector<std::string> resultTaps(int64_t from, int row, int64_t* restart = nullptr)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 9; ++i)
        append(lines, tap(from + 2000 * i, 585, 470));
    append(lines, tap(from + 24000, 316, 135 + 68 * row));
    if (restart) {
        *restart = from + 27000;
        append(lines, tap(*restart, 320, 248));
    }
    return lines;
}

// The pause key, the pause menu's "Restart" and its "Yes" at `restart`.
std::vector<std::string> pauseRestartTaps(int64_t pause, int64_t& restart)
{
    std::vector<std::string> lines;
    append(lines, tap(pause, 35, 35));
    append(lines, tap(pause + 3000, 320, 190));
    restart = pause + 6000;
    append(lines, tap(restart, 320, 248));
    return lines;
}

// A run of `lines` with the ride log, on the record in `save`. The rides repeat paths other
// play-throughs follow under the collector's torture mode, so these run without it.
PlayThrough rideLogged(const std::vector<std::string>& lines, int64_t untilMs, const std::string& save)
{
    test_support::ScopedVariable log("QM_RIDE_LOG", "1");
    test_support::WithoutGcTorture plain;
    return e2e::playRide(lines, 0, "", untilMs / kFrameMs, save, true);
}

// The first frame of `ride` whose HUD draws `text`, or -1.
int64_t firstFrameShowing(const Ride& ride, const std::string& text)
{
    for (size_t i = 0; i < ride.size(); ++i) {
        if (ride[i].line.find(" hud:") != std::string::npos && ride[i].line.find(text, ride[i].line.find(" hud:")) != std::string::npos)
            return static_cast<int64_t>(i);
    }
    return -1;
}

// The ride over big air's kickers and rail with tricks and a rail ride; the results follow 52 s
// after its start.
constexpr const char* kKickersRide = "keypad-kickers-rail";
constexpr int64_t kKickersRideMs = 52000;
// The banner of big air's sixth bonus objective, two kickers ridden over.
constexpr const char* kKickersBanner = "Ride over 2 kickers";

TEST(RaceAgainTest, ARestartFromThePauseMenuRidesTheRaceAsAFreshRunDoesFrameForFrame)
{
    ScratchFolder freshSave;
    e2e::prepareRecord(freshSave.path(), e2e::record::kUnlockCounts[kBigAir]);
    ScratchFolder againSave;
    e2e::prepareRecord(againSave.path(), e2e::record::kUnlockCounts[kBigAir]);

    // The fresh run: the ride, its results, back to the map.
    int64_t start = 0;
    std::vector<std::string> lines = e2e::careerRaceTaps(kBigAir, start);
    append(lines, rideLines(kKickersRide, start));
    append(lines, resultTaps(start + kKickersRideMs, 0));
    PlayThrough fresh = rideLogged(lines, start + kKickersRideMs + 26000, freshSave.path());
    e2e::expectCleanRun(fresh);
    const std::vector<Ride> freshRides = ridesOf(fresh);
    ASSERT_EQ(freshRides.size(), 1u) << e2e::pathText(fresh.path());
    const Ride& reference = freshRides[0];
    const int64_t banner = firstFrameShowing(reference, kKickersBanner);
    ASSERT_GE(banner, 0) << "the fresh ride shows no banner for its two kickers";

    // The same ride with tricks running, paused 0.3 s after the kickers' banner showed, restarted,
    // and ridden again to its results.
    lines = e2e::careerRaceTaps(kBigAir, start);
    // A key the script gives at ride time t reaches the ride's frame t / 50 - 2.
    const int64_t pause = start + (banner + 2) * kFrameMs + 300;
    append(lines, rideLines(kKickersRide, start, pause));
    int64_t again = 0;
    append(lines, pauseRestartTaps(pause, again));
    append(lines, rideLines(kKickersRide, again));
    append(lines, resultTaps(again + kKickersRideMs, 0));
    PlayThrough run = rideLogged(lines, again + kKickersRideMs + 26000, againSave.path());
    e2e::expectCleanRun(run);
    const std::vector<Ride> rides = ridesOf(run);
    ASSERT_EQ(rides.size(), 2u) << e2e::pathText(run.path());
    ASSERT_GE(run.frameOf(kPauseState), 0) << e2e::pathText(run.path());
    ASSERT_FALSE(rides[0].empty());
    EXPECT_NE(rides[0].back().line.find(kKickersBanner), std::string::npos) << "the ride was not paused under the kickers' banner";
    EXPECT_NE(fieldOf(rides[0].back().line, "score"), "0") << "the ride was paused before it scored a trick";

    EXPECT_EQ(compareRides(reference, rides[1]), "");
    EXPECT_EQ(resultsOf(run), resultsOf(fresh)) << "the results of the restarted ride are not the fresh ride's";
    EXPECT_EQ(run.save, fresh.save) << "the save record after the restarted ride is not the fresh ride's";
}

// A record on which big air's ride over the kickers leaves the career as it found it: the two
// objectives it earns already earned, its high scores out of the ride's reach and the rider
// choice that its first finish opens already open. Every ride of the event then starts on the
// career the first one started on.
void settleBigAirCareer(const std::string& folder)
{
    std::vector<uint8_t> bytes = e2e::readSaveRecord(folder);
    ASSERT_EQ(bytes.size(), e2e::record::kSaveLength);
    const size_t flags = e2e::record::kObjectiveFlags + 12 * static_cast<size_t>(kBigAir);
    bytes[flags + 10] = 1; // a finish without a fall
    bytes[flags + 11] = 1; // two kickers ridden over
    const int32_t completed = e2e::record::kUnlockCounts[kBigAir] + 2;
    for (size_t k = 0; k < 4; ++k)
        bytes[e2e::record::kCompletedCount + k] = static_cast<uint8_t>(completed >> (24 - 8 * k));
    for (size_t s = 0; s < e2e::record::kSlots; ++s) {
        const int32_t score = 900000 - 1000 * static_cast<int32_t>(s);
        const size_t at = e2e::record::kHighScores + 20 * static_cast<size_t>(kBigAir) + 4 * s;
        for (size_t k = 0; k < 4; ++k)
            bytes[at + k] = static_cast<uint8_t>(score >> (24 - 8 * k));
    }
    // The second choice of the first category opens at big air's first finish; 1: open.
    bytes[e2e::record::kChoiceItems + 1] = 1;
    ASSERT_TRUE(e2e::writeSaveRecord(folder, bytes));
}

// The ride over the kickers with a spin started off the rail's end, which the landing ends in a
// fall: the ride's last combination then holds its first trick, the spin of its first jump. A
// race that counted the tricks of the race before it as repeats would score that first spin
// lower than a fresh race does.
std::vector<std::string> kickersRideEndingOnItsFirstTrick(int64_t from)
{
    std::vector<std::string> lines = rideLines(kKickersRide, from);
    lines.push_back(std::to_string(from + 40400) + " key-down 6");
    lines.push_back(std::to_string(from + 40900) + " key-up 6");
    return lines;
}

// The trick ids of `ride` in the order they start.
std::vector<std::string> tricksOf(const Ride& ride)
{
    std::vector<std::string> tricks;
    std::string last = "-1";
    for (const RideFrame& f : ride) {
        const std::string trick = fieldOf(f.line, "trick");
        if (trick != last && trick != "-1")
            tricks.push_back(trick);
        last = trick;
    }
    return tricks;
}

TEST(RaceAgainTest, TheResultsRestartAndAChoiceOfTheEventFromTheMapRideTheRaceAsItsFirstRideFrameForFrame)
{
    ScratchFolder save;
    e2e::prepareRecord(save.path(), e2e::record::kUnlockCounts[kBigAir]);
    settleBigAirCareer(save.path());
    const std::vector<uint8_t> before = e2e::readSaveRecord(save.path());

    // The first ride of the run; the results menu's "Restart" and a second ride; "To the
    // career", the event chosen on the map again and a third ride.
    int64_t first = 0;
    std::vector<std::string> lines = e2e::careerRaceTaps(kBigAir, first);
    append(lines, kickersRideEndingOnItsFirstTrick(first));
    int64_t second = 0;
    append(lines, resultTaps(first + kKickersRideMs, 1, &second));
    // The rider's reload before the countdown takes frames but no time: the ride's keys count
    // from the "Yes" as they count from the ready screen's tap.
    append(lines, kickersRideEndingOnItsFirstTrick(second));
    append(lines, resultTaps(second + kKickersRideMs, 0));
    int64_t third = 0;
    append(lines, mapRaceTaps(kBigAir, second + kKickersRideMs + 32000, third));
    append(lines, kickersRideEndingOnItsFirstTrick(third));
    append(lines, resultTaps(third + kKickersRideMs, 0));
    PlayThrough run = rideLogged(lines, third + kKickersRideMs + 26000, save.path());
    e2e::expectCleanRun(run);

    const std::vector<Ride> rides = ridesOf(run);
    ASSERT_EQ(rides.size(), 3u) << e2e::pathText(run.path());
    ASSERT_GE(run.frameOf(kRiderReloadState), 0) << "no restart from the results: " << e2e::pathText(run.path());
    ASSERT_GE(run.frameOf(kTrackMapState, run.frameOf(kRiderReloadState)), 0) << "no way back to the map: " << e2e::pathText(run.path());
    const std::vector<std::string> tricks = tricksOf(rides[0]);
    ASSERT_GE(tricks.size(), 2u);
    EXPECT_EQ(tricks.back(), tricks.front()) << "the ride's last trick is not its first";
    EXPECT_EQ(compareRides(rides[0], rides[1]), "") << "after the results menu's restart";
    EXPECT_EQ(compareRides(rides[0], rides[2]), "") << "after choosing the event on the map again";

    const std::vector<std::vector<std::string>> results = resultsOf(run);
    ASSERT_EQ(results.size(), 3u) << e2e::pathText(run.path());
    EXPECT_EQ(results[1], results[0]) << "the results after the restart are not the first ride's";
    EXPECT_EQ(results[2], results[0]) << "the results after the map are not the first ride's";
    ASSERT_EQ(run.save.size(), e2e::record::kSaveLength);
    const size_t flags = e2e::record::kObjectiveFlags + 12 * static_cast<size_t>(kBigAir);
    EXPECT_EQ(std::vector<uint8_t>(run.save.begin() + flags, run.save.begin() + flags + 12),
              std::vector<uint8_t>(before.begin() + flags, before.begin() + flags + 12))
        << "the rides credited other objectives than the first ride, which earned none";
}

// `ride` with the player's place among the riders taken out of each frame: the place field and
// the HUD's "place/riders" item.
Ride withoutPlace(Ride ride)
{
    static const std::regex kPlace(R"( place=\S*)");
    static const std::regex kHudPlace(R"(( \| )\d+/\d+( \| ))");
    for (RideFrame& f : ride) {
        const size_t hud = std::min(f.line.size(), f.line.find(" hud:"));
        f.line = std::regex_replace(f.line.substr(0, hud), kPlace, "") + std::regex_replace(f.line.substr(hud), kHudPlace, "$1-$2");
    }
    return ride;
}

TEST(RaceAgainTest, ARestartOfTheRaceAgainstTheRidersRidesItAsTheFreshRaceDoesFrameForFrame)
{
    ScratchFolder save;
    e2e::prepareRecord(save.path(), e2e::record::kUnlockCounts[kHeadToHead]);

    // Thirty-two seconds of the race, three jumps and the garden's rails passed, the player past
    // riders on the way, then a restart and the same keys again for as long.
    int64_t start = 0;
    std::vector<std::string> lines = e2e::careerRaceTaps(kHeadToHead, start);
    constexpr int64_t kRideMs = 32000;
    const int64_t pause = start + kRideMs;
    append(lines, rideLines("keypad-garden", start, pause));
    int64_t again = 0;
    append(lines, pauseRestartTaps(pause, again));
    append(lines, rideLines("keypad-garden", again, again + kRideMs));
    PlayThrough run = rideLogged(lines, again + kRideMs + 10000, save.path());
    e2e::expectCleanRun(run);

    const std::vector<Ride> rides = ridesOf(run);
    ASSERT_EQ(rides.size(), 2u) << e2e::pathText(run.path());
    ASSERT_FALSE(rides[0].empty());
    EXPECT_NE(fieldOf(rides[0].back().line, "place"), fieldOf(rides[0].front().line, "place"))
        << "the player passed no rider before the restart";
    // The fresh race is compared up to its pause: every frame of the countdown and of the ride.
    const int64_t paused = run.frameOf(kPauseState);
    ASSERT_GE(paused, 0) << "the fresh race was not paused";
    size_t ridden = 0;
    while (ridden < rides[0].size() && rides[0][ridden].frame < paused)
        ++ridden;
    ASSERT_GT(ridden, static_cast<size_t>((kRideMs - 2000) / kFrameMs));
    // The player's place among the riders is theirs as much as his: it is left out, in the ride
    // and in the HUD, and everything else of his ride is compared.
    EXPECT_EQ(compareRides(withoutPlace(rides[0]), withoutPlace(rides[1]), ridden), "");
}

}

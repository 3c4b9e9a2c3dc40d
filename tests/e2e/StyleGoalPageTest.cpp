// The second objective page of a career race's results: the event's second goal, here the style
// goal of the first track's big air (the degrees turned in spins, grabs and stalls landed, 180 for
// each half turn or repeat). The page counts up to what the race counted: a keypad ride that
// turns a trick in every jump counts in whole half turns and meets at least one of the goal's
// tiers, kept in the save record; the same race ridden without a key counts 0 and meets none.
// The tricks ride's page is a golden frame (tests/e2e/golden/style-goal.txt).

#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Named, not anonymous: the unity build compiles this file together with the other play-throughs.
namespace style_goal {

using e2e::append;
using e2e::PlayThrough;
using e2e::ScratchFolder;
using e2e::tap;

// The first track's fifth event (big air), which 12 completed objectives open.
constexpr int kEvent = 4;
constexpr int32_t kOpensAt = 12;
constexpr int32_t kResultsState = 42;
// The ready screen's tap that starts the countdown, and the results' taps after the finish.
constexpr int64_t kRideStart = 56000;
constexpr int64_t kFirstPageTap = 138000;
constexpr int64_t kSecondPageTap = 140000;
// The goal's three tiers are the event's objectives 3 to 5 (the second goal row); the lowest
// asks for 1,440 degrees.
constexpr int kFirstStyleTier = 3;
constexpr int kStyleTiers = 3;
constexpr int64_t kLowestTier = 1440;

// The sound question, the title, "Career", the first track (selected already: one tap enters
// it), the fifth event's icon, the tick twice (its objectives, then the load), the ready screen's
// tap; after the race, one tap from the score breakdown to the first objective page and one to
// the second.
std::vector<std::string> taps()
{
    std::vector<std::string> lines;
    append(lines, tap(8000, 320, 270));
    append(lines, tap(20000, 240, 320));
    append(lines, tap(26000, 480, 76));
    append(lines, tap(30000, 148, 290));
    append(lines, tap(34000, 165 + 60 * kEvent, 65 - 7 * kEvent / 5));
    append(lines, tap(38000, 30, 450));
    append(lines, tap(42000, 30, 450));
    append(lines, tap(kRideStart, 320, 240));
    append(lines, tap(kFirstPageTap, 585, 470));
    append(lines, tap(kSecondPageTap, 585, 470));
    return lines;
}

// What the style goal's page showed: the frame its title ("Stylist") first stood on, and the
// count it counted up, one number a frame for the 40 frames after its first numbers (the first
// target, the badge total and the count's 0) were drawn. The next target appears in the frame
// the count passes the one before, always above the count, so the count is the smallest new
// number of its frame; the badge total changes later, as the stamps land.
struct StylePage {
    int64_t titleFrame = -1;
    std::vector<int64_t> count;
};
constexpr int64_t kCountFrames = 40;

StylePage stylePage(const std::string& log)
{
    static const std::regex kText(R"(^text (\d+) (-?\d+): (.*)$)");
    static const std::regex kNumber(R"(^[0-9][0-9,]*$)");
    StylePage page;
    int64_t firstNumbers = -1;
    std::map<int64_t, int64_t> smallest;
    std::istringstream lines(log);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (!std::regex_match(line, m, kText) || std::stoi(m[2]) != kResultsState)
            continue;
        const int64_t frame = std::stoll(m[1]);
        const std::string text = m[3];
        if (page.titleFrame < 0) {
            if (text == "Stylist")
                page.titleFrame = frame;
            continue;
        }
        if (!std::regex_match(text, kNumber))
            continue;
        if (firstNumbers < 0)
            firstNumbers = frame;
        if (frame > firstNumbers && frame <= firstNumbers + kCountFrames) {
            std::string digits;
            for (char c : text)
                if (c != ',')
                    digits += c;
            const int64_t value = std::stoll(digits);
            auto [at, fresh] = smallest.emplace(frame, value);
            if (!fresh && value < at->second)
                at->second = value;
        }
    }
    for (const auto& [frame, value] : smallest)
        page.count.push_back(value);
    return page;
}

TEST(StyleGoalPageTest, TheStyleGoalPageCountsUpToTheTricksTheRaceLanded)
{
    const std::vector<e2e::Golden> checkpoints = e2e::goldens("style-goal.txt");
    ASSERT_EQ(checkpoints.size(), 1u) << "tests/e2e/golden/style-goal.txt";
    struct Ride {
        const char* script; // the keypad ride; "" rides without a key
        bool tricks;
    };
    for (const Ride ride : { Ride { "keypad-tricks", true }, Ride { "", false } }) {
        SCOPED_TRACE(ride.tricks ? "with tricks" : "without a key");
        ScratchFolder save;
        e2e::prepareRecord(save.path(), kOpensAt);
        ScratchFolder shots;
        const std::vector<e2e::Golden> wanted = ride.tricks ? checkpoints : std::vector<e2e::Golden> {};
        // The ride with tricks runs under the collector's torture mode; the one without a key
        // rides the same path to an empty page, without it (tests/support/GcTorture.h).
        std::optional<test_support::WithoutGcTorture> plain;
        if (!ride.tricks)
            plain.emplace();
        PlayThrough run = e2e::playRide(taps(), kRideStart, ride.script, 3300, save.path(), true, e2e::framesOf(wanted), shots.path());
        e2e::expectCleanRun(run);
        const int64_t race = run.frameOf(60);
        ASSERT_GE(race, 0) << e2e::pathText(run.path());
        const int64_t results = run.frameOf(kResultsState, race);
        ASSERT_GE(results, 0) << "the race did not finish: " << e2e::pathText(run.path());

        // The title stands only once the second tap has turned to the goal's page, well after the
        // results came up (the score breakdown and the first objective page come first).
        const StylePage page = stylePage(run.log);
        ASSERT_GT(page.titleFrame, results + 100) << "no style goal page (" << run.saveFolder << "/log.txt)";
        const int64_t counted = page.count.empty() ? 0 : page.count.back();
        for (size_t i = 1; i < page.count.size(); ++i)
            EXPECT_GT(page.count[i], page.count[i - 1]) << "the count goes back at step " << i;
        std::printf("%s: the style goal's page counted up to %lld\n", ride.tricks ? "with tricks" : "without a key",
                    static_cast<long long>(counted));
        int tiersMet = 0;
        for (int t = 0; t < kStyleTiers; ++t) {
            const size_t at = e2e::record::kObjectiveFlags + 12 * kEvent + kFirstStyleTier + t;
            ASSERT_LT(at, run.save.size());
            tiersMet += run.save[at];
        }
        std::printf("%s: %d of the style goal's tiers met\n", ride.tricks ? "with tricks" : "without a key", tiersMet);
        if (ride.tricks) {
            EXPECT_GE(counted, kLowestTier) << "a trick in every jump turns far more than a few half turns";
            EXPECT_EQ(counted % 180, 0) << "the count is in degrees, 180 for each half turn or repeat";
            EXPECT_GE(tiersMet, 1);
        } else {
            EXPECT_EQ(counted, 0);
            EXPECT_EQ(tiersMet, 0);
        }
        e2e::expectGoldenFrames(run, wanted, shots);
    }
}

}

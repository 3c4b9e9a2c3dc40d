// Play-throughs of smaller things a player meets on the way: the main menu's slide-back and a
// help page's marked word, the promotion screen opened from the main menu (a link with a
// percent-encoded id, a list longer than the screen, the catalogue), and a keypad ride that looks
// at the pause options, steers with auto-straighten on (its start value) and brakes. Frames are
// checked against the goldens in tests/e2e/golden/<script>.txt (renewed as
// tests/e2e/golden/opponent-race.txt says).

#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

// A named namespace: the e2e sources are built as one unit, beside PlayThroughTest's helpers.
namespace player_paths {

using e2e::PlayThrough;
using e2e::ScratchFolder;

// A scripted run on a fresh record with its golden frames: a clean run along `path`, the frames
// as the goldens.
PlayThrough playChecked(const char* script, int64_t frames, const std::vector<int32_t>& path)
{
    ScratchFolder save;
    return e2e::playChecked(script, frames, save.path(), path);
}

// The frames the run spent in the race itself (state 60): the pause and its menus do not count.
int64_t raceFrames(const PlayThrough& run)
{
    int64_t total = 0;
    int64_t since = -1;
    for (const e2e::Transition& t : run.transitions) {
        if (t.to == 60)
            since = t.frame;
        else if (t.from == 60 && since >= 0)
            total += t.frame - since, since = -1;
    }
    return total;
}

}

namespace pp = player_paths;

TEST(PlayerPathsTest, TheMenuItemChosenBeforeSlidesBackAndAHelpPageMarksAWord)
{
    // Options chosen and left, then Help pressed while the menu comes back in: the frame shows
    // Options still out of line as Help bounces. Help's second page marks "release" in yellow.
    pp::playChecked("menu-slide", 1000, { 1, 2, 8, 10, 12, 13, 15, 13, 16, 13 });
}

TEST(PlayerPathsTest, ThePromotionFromTheMainMenuScrollsItsLongListAndShowsTheCatalogue)
{
    // The promotion screen (3, 4) and back through the front end's load (8) to the main menu.
    e2e::PlayThrough run = pp::playChecked("promo-menu", 1300, { 1, 2, 8, 10, 12, 13, 3, 4, 8, 13 });
    ASSERT_EQ(run.save.size(), e2e::record::kSaveLength);
    EXPECT_EQ(run.save[e2e::record::kPromoVisited], 1);
    // The third game's link carries its id percent-encoded (app.jad gives it so): the platform
    // takes it as a plain web address, so it is put to the player (declined headless) and not
    // refused.
    EXPECT_EQ(run.log.find("refused"), std::string::npos) << run.log;
}

TEST(PlayerPathsTest, BrakingOnTheKeypadCostsTimeOverTheSameRide)
{
    // The first track's quick race from a fresh record, ridden twice with the keypad: the same
    // pause into the options (auto-straighten left on) and the same steering, once with the brake
    // held twice for two seconds. The brake must slow the rider: the braked race takes longer.
    const int64_t start = 50000;
    const std::vector<std::string> taps = e2e::quickRaceTaps(148, 290, start);

    // The ride without its brake lines, at the times the ride gives.
    std::vector<std::string> unbraked = taps;
    std::ifstream ride(std::string(QM_E2E_DIR) + "/scripts/keypad-brake.script");
    std::string line;
    int brakeLines = 0;
    while (std::getline(ride, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.size() > 2 && line.rfind(" 8") == line.size() - 2) {
            ++brakeLines;
            continue;
        }
        std::istringstream fields(line);
        int64_t at = 0;
        std::string rest;
        fields >> at;
        std::getline(fields, rest);
        unbraked.push_back(std::to_string(start + at) + rest);
    }
    ASSERT_EQ(brakeLines, 4) << "tests/e2e/scripts/keypad-brake.script";

    e2e::ScratchFolder braked;
    e2e::PlayThrough withBrake = e2e::playRide(taps, start, "keypad-brake", 2900, braked.path(), true);
    e2e::ScratchFolder plain;
    // The same ride without the brake: its path is the braked ride's, so it runs without the
    // collector's torture mode (tests/support/GcTorture.h).
    e2e::PlayThrough without = [&] {
        test_support::WithoutGcTorture noTorture;
        return e2e::playRide(unbraked, 0, "", 2900, plain.path(), true);
    }();
    // Both: the race paused into its options (52, 54) and resumed (51), then the finish.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 52, 54, 52, 51, 60, 40, 42 };
    for (const e2e::PlayThrough* run : { &withBrake, &without }) {
        e2e::expectCleanRun(*run);
        EXPECT_EQ(run->path(), expected) << e2e::pathText(run->path());
    }
    const int64_t a = pp::raceFrames(withBrake), b = pp::raceFrames(without);
    std::printf("race frames: %lld with the brake, %lld without\n", static_cast<long long>(a), static_cast<long long>(b));
    EXPECT_GE(a - b, 30) << a << " race frames with the brake, " << b << " without";
}

TEST(PlayerPathsTest, ASpinTurnedJustBeforeTheBenchCountsIntoTheRailRide)
{
    // The fourth track's quick race from a fresh record with the keypad: a jump onto the red
    // bench with a backside spin tapped in the air. The frame on the bench shows the rail ride
    // with the spin (tests/e2e/golden/keypad-bench.txt).
    const int64_t start = 50000;
    const std::vector<std::string> taps = e2e::quickRaceTaps(500, 290, start);

    e2e::ScratchFolder save;
    e2e::ScratchFolder shots;
    std::vector<e2e::Golden> checkpoints = e2e::goldens("keypad-bench.txt");
    ASSERT_EQ(checkpoints.size(), 1u) << "tests/e2e/golden/keypad-bench.txt";
    e2e::PlayThrough run = e2e::playRide(taps, start, "keypad-bench", 2300, save.path(), true, e2e::framesOf(checkpoints), shots.path());
    e2e::expectCleanRun(run);
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 48, 9, 49, 63, 60, 40, 42 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());
    e2e::expectGoldenFrames(run, checkpoints, shots);
}

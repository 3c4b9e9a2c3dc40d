// A quick race on the second track (Pine Ridge) ridden with the keypad through what its first
// route puts in a rider's way: the ice-wall chute after the start, the ice walls along the edges of
// its left curve, the straw bales, the fallen trunk, the gap beside the kicker and the barrier arm
// after it. The ride is tests/e2e/scripts/keypad-walls.script; the checkpoints and their hashes are
// in tests/e2e/golden/walls-gap.txt (renewed as tests/e2e/golden/opponent-race.txt says).

#include "tests/e2e/PlayThrough.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace walls_gap {

using e2e::PlayThrough;
using e2e::ScratchFolder;

// The save record's layout as the other play-throughs read it.
constexpr size_t kSaveLength = 1237;
constexpr size_t kCompletedCount = 299;
constexpr size_t kEventStates = 303;
// Pine Ridge's first event: open from 12 completed objectives, its quick race rides route 0.
constexpr size_t kPineRidgeEvent = 6;
constexpr int32_t kPineRidgeObjectives = 12;

constexpr int32_t kRace = 60;
constexpr int32_t kRespawn = 64;

struct Golden {
    std::string name;
    int64_t frame;
    std::string hash;
};

std::vector<Golden> goldens(const std::string& file)
{
    std::vector<Golden> list;
    std::ifstream in(std::string(QM_E2E_DIR) + "/golden/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Golden g;
        if (fields >> g.name >> g.frame >> g.hash)
            list.push_back(g);
    }
    return list;
}

std::vector<std::string> tap(int64_t at, int x, int y)
{
    return { std::to_string(at) + " down " + std::to_string(x) + " " + std::to_string(y),
             std::to_string(at + 50) + " up " + std::to_string(x) + " " + std::to_string(y) };
}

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
    ScratchFolder save;
    ScratchFolder frames;
    // A fresh record that has counted 12 objectives and opened Pine Ridge's first event.
    PlayThrough fresh = e2e::play("exit", 2000, save.path());
    ASSERT_EQ(fresh.save.size(), kSaveLength) << "no save record in " << save.path();
    std::vector<uint8_t> record = fresh.save;
    for (size_t k = 0; k < 4; ++k)
        record[kCompletedCount + k] = static_cast<uint8_t>(kPineRidgeObjectives >> (24 - 8 * k));
    record[kEventStates + kPineRidgeEvent] = 0;
    ASSERT_TRUE(e2e::writeSaveRecord(save.path(), record));

    // The sound question, the title, "Quick race", Pine Ridge on the map (selected, then entered)
    // and the ready screen's tap that starts the countdown.
    std::vector<std::string> taps;
    for (const auto& t : { tap(8000, 320, 270), tap(20000, 240, 320), tap(26000, 480, 60), tap(30000, 235, 185), tap(32000, 235, 185),
                           tap(50000, 320, 240) })
        taps.insert(taps.end(), t.begin(), t.end());

    const std::vector<Golden> checkpoints = goldens("walls-gap.txt");
    ASSERT_EQ(checkpoints.size(), 5u) << "tests/e2e/golden/walls-gap.txt";
    std::vector<int64_t> captureFrames;
    for (const Golden& g : checkpoints)
        captureFrames.push_back(g.frame);
    PlayThrough run = e2e::playRide(taps, 50000, "keypad-walls", 3100, save.path(), true, captureFrames, frames.path());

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

    // The checkpoints: the rider bounced off the chute's right wall, running into the bales,
    // tumbling into the gap beside the kicker, the black screen, and back on the centre line
    // after the gap with the barrier arm swinging up ahead.
    for (const Golden& g : checkpoints) {
        auto it = run.captures.find(g.frame);
        ASSERT_NE(it, run.captures.end()) << g.name << ": no frame " << g.frame;
        EXPECT_EQ(it->second, g.hash) << g.name << " (frame " << g.frame << ") differs from tests/e2e/golden/" << g.name
                                      << ".png; this run's frame: " << frames.path() << "/" << g.frame << ".png (QM_E2E_KEEP=1 keeps it)";
    }
}

}

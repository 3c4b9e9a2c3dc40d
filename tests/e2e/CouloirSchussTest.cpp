// A career ride on the fourth track's second route (Night Couloir, its second event), driven by
// the keypad: down the right branch over its styled kicker and two more, then down the schuss, a
// steep straight lined with orange boards, tucked and crouched past 110 km/h. The ride is
// tests/e2e/scripts/keypad-schuss.script; the frames are checked against the goldens of
// tests/e2e/golden/schuss.txt (renewed as tests/e2e/golden/opponent-race.txt says).

#include "tests/e2e/PlayChecks.h"
#include "tests/support/GcTorture.h"

#include <gtest/gtest.h>

namespace couloir_schuss {

using e2e::PlayThrough;
using e2e::ScratchFolder;

// The second event of the fourth track opens from 56 completed objectives.
constexpr int32_t kSecondEventObjectives = 56;

TEST(CouloirSchussTest, AStyledKickerKeepsTheCameraBackTheFogTintsFarBoardsAndTheSchussDrawsSpeedLines)
{
    // Every frame under the collector's torture mode, when the build has it: the fourth track's level
    // load and race (tests/support/GcTorture.h).
    test_support::WithWholeGcTorture whole;
    ScratchFolder save;
    ScratchFolder frames;
    e2e::prepareRecord(save.path(), kSecondEventObjectives);

    // The sound question, the title, "Career", the fourth track on the map (selected, then
    // entered), the second event's icon, the tick for its objectives and for the load, and the
    // ready screen's tap that starts the countdown.
    const int64_t start = 54000;
    struct Tap {
        int64_t at;
        int x, y;
    };
    const Tap taps[] = { { 8000, 320, 270 }, { 20000, 240, 320 }, { 26000, 480, 76 }, { 30000, 500, 290 }, { 32000, 500, 290 },
                         { 35000, 225, 65 }, { 36000, 30, 450 },  { 40000, 30, 450 },  { start, 320, 240 } };
    std::vector<std::string> lines;
    for (const Tap& t : taps)
        e2e::append(lines, e2e::tap(t.at, t.x, t.y));

    const std::vector<e2e::Golden> checkpoints = e2e::goldens("schuss.txt");
    ASSERT_EQ(checkpoints.size(), 3u) << "tests/e2e/golden/schuss.txt";
    PlayThrough run = e2e::playRide(lines, start, "keypad-schuss", 2900, save.path(), true, e2e::framesOf(checkpoints), frames.path());
    e2e::expectCleanRun(run);
    // The map, the event selection, the race set-up and load, the countdown, the race without a
    // fall (the jump off the schuss lands) and its results.
    const std::vector<int32_t> expected = { 1, 2, 8, 10, 12, 13, 35, 59, 48, 9, 49, 63, 60, 40, 42 };
    EXPECT_EQ(run.path(), expected) << e2e::pathText(run.path());

    // The checkpoints: the third kicker of the right branch, where the camera hangs further back
    // than on an unstyled route (the styled first kicker keeps the camera's lift latched, so the
    // later kickers do not restart its pull-back); the schuss ahead with its near
    // boards in full orange and the far one still pale in the fog; and the rider past 110 km/h
    // with the speed lines drawn from the screen's edges.
    e2e::expectGoldenFrames(run, checkpoints, frames);
}

}

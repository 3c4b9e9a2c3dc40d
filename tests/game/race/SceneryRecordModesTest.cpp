// The animated scenery records frame by frame as the race states step them: a mover without
// speed in every end mode, and the start signal's frame around the countdown's GO.

#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceView.h"
#include "game/race/TrackModel.h"
#include "tests/game/race/TrackTablesBuilder.h"

#include <vector>

using race_test::TrackTablesBuilder;

class SceneryRecordModesTest : public RuntimeTest {
protected:
    static constexpr int32_t kFrameTicks = 204; // one 50 ms frame

    void SetUp() override
    {
        RuntimeTest::SetUp();
        GameState::frameTick = kFrameTicks;
        // Off segment 0, where every frame would restart the records.
        RaceView::cameraSegment = 5;
    }
    void TearDown() override
    {
        GameTables::raceStartFlag = 1;
        RuntimeTest::TearDown();
    }

    static ShortArray* record(int32_t r)
    {
        return static_cast<ShortArray*>(static_cast<ObjectArray*>(TrackTables::elementTemplates->get(0))->get(r));
    }
};

TEST_F(SceneryRecordModesTest, AMoverWithoutSpeedStaysWhereTheResetPutItInEveryEndMode)
{
    // Movers between 10 and 90 that have no speed, or one too small to move a unit in a frame
    // (3 x 204 / 1000 truncates to 0): the reset puts a speed of 0 or less at the maximum and a
    // positive one at the minimum; end modes 1 and 3 run from the reset, 0 and 2 once the
    // renderer draws them near (it sets their running flag).
    struct Case {
        int32_t kind, speed, endMode;
        bool woken;
        int32_t place;
    };
    const Case cases[] = {
        { 6, 0, 0, false, 90 }, { 6, 0, 0, true, 90 }, { 6, 0, 1, false, 90 }, { 6, 0, 2, false, 90 },
        { 6, 0, 2, true, 90 },  { 6, 0, 3, false, 90 }, { 7, 0, 3, false, 90 }, { 6, 0, 5, false, 90 },
        { 6, 3, 3, false, 10 }, { 6, -3, 3, false, 90 },
    };
    std::vector<std::vector<int16_t>> records;
    for (const Case& c : cases)
        records.push_back({ static_cast<int16_t>(c.kind), static_cast<int16_t>(c.speed), 50, 10, 90, 0, static_cast<int16_t>(c.endMode) });
    TrackTablesBuilder b(8);
    b.model(0, records);
    b.install();
    TrackModel::resetSceneryRecords();
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].woken)
            record(static_cast<int32_t>(i))->set(5, 1);
    for (int32_t frame = 1; frame <= 4; ++frame) {
        TrackModel::animateSceneryRecords();
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            ShortArray* r = record(static_cast<int32_t>(i));
            EXPECT_EQ(r->get(2), c.place) << "kind " << c.kind << ", speed " << c.speed << ", end mode " << c.endMode
                                          << (c.woken ? ", woken" : "") << ", frame " << frame;
            EXPECT_EQ(r->get(1), c.speed);
        }
    }
}

TEST_F(SceneryRecordModesTest, TheStartSignalShowsItsSecondFrameFromTheCountdownsGo)
{
    // A start signal of two frames, drawn near (so running). The frame records step when the
    // record clock reaches 400, on every second frame of 204 ticks; each step shows frame 1 while
    // the race has just started (the race entered from the countdown, the race-started flag
    // clear), otherwise frame 0. A signal that shows frame 1 stops at its next step.
    struct Case {
        const char* name;
        int32_t previous, state;
        int8_t startFlag;
        int32_t frame;
        int32_t running;
    };
    const Case cases[] = {
        { "counting down", GameState::kStateLevelLoad, GameState::kStateCountdown, 0, 0, 1 },
        { "the race from the countdown", GameState::kStateCountdown, GameState::kStateRace, 0, 1, 1 },
        { "the race from the countdown, flag set", GameState::kStateCountdown, GameState::kStateRace, 1, 0, 1 },
        { "the race back from the pause menu", GameState::kStatePauseMenu, GameState::kStateRace, 0, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackTablesBuilder b(8);
        b.model(0, { { 8, 2, 0, 0, 0 } });
        b.install();
        TrackModel::resetSceneryRecords();
        ShortArray* signal = record(0);
        signal->set(3, 1);
        GameState::setState(c.previous);
        GameState::setState(c.state);
        GameTables::raceStartFlag = c.startFlag;
        TrackModel::animateSceneryRecords(); // clock 204: no step
        EXPECT_EQ(signal->get(2), 0);
        TrackModel::animateSceneryRecords(); // clock 408: the step
        EXPECT_EQ(signal->get(2), c.frame);
        EXPECT_EQ(signal->get(3), c.running);
        EXPECT_EQ(signal->get(4), 0) << "the mode stays";
        if (c.frame == 1) {
            // Frame 1 is the last: the next step stops the signal.
            TrackModel::animateSceneryRecords();
            TrackModel::animateSceneryRecords();
            EXPECT_EQ(signal->get(3), 0);
        }
    }
}

// The race's view of the track: fork and join searches, tags, zone markers, the slope scale, the
// zone-run pass and the scenery records.

#include "game/data/TrackTables.h"
#include "game/render/RenderStatics.h"
#include "game/machine/StateMachine.h"
#include "game/race/TrackModel.h"
#include "game/base/GameState.h"
#include "game/race/RaceView.h"
#include "tests/game/race/TrackTablesBuilder.h"

using race_test::TrackTablesBuilder;

// Each test here installs its own tables through TrackTablesBuilder, which replaces every table
// the previous test left behind.
class TrackModelTest : public RuntimeTest { };

TEST_F(TrackModelTest, QueriesReadTheLoadersTables)
{
    TrackTablesBuilder(12).install();
    EXPECT_EQ(TrackTables::trackSegmentCount, 12);
    // No forks were added, so install left trackForks null and the search reports -1.
    EXPECT_EQ(TrackModel::findForkEntry(3), -1);
    // A fork table the loader swaps in is the one the next search reads.
    IntArray* forks = IntArray::create(4);
    for (int32_t i = 0; i < 4; ++i)
        forks->set(i, 3 + i);
    TrackTables::trackForks = forks;
    // Segment 3 is field 0 of the only entry, so the search returns entry 0, and forkField<3>(0)
    // reads the fourth value, 3 + 3 = 6.
    EXPECT_EQ(TrackModel::findForkEntry(3), 0);
    EXPECT_EQ(TrackModel::forkField<3>(0), 6);
}

TEST_F(TrackModelTest, WithoutForksEverySearchFindsNothing)
{
    TrackTablesBuilder(12).install();
    for (int32_t s = 0; s < 12; ++s) {
        EXPECT_EQ(TrackModel::findForkEntry(s), -1);
        EXPECT_EQ(TrackModel::findForkEntryByBranch(s), -1);
        EXPECT_EQ(TrackModel::findJoinEntry(s), -1);
        EXPECT_EQ(TrackModel::findJoinEntryByTarget(s), -1);
    }
}

TEST_F(TrackModelTest, ForkAndJoinSearchesTakeTheFirstEntryInTableOrder)
{
    // Entries are four values each, so the second fork call lands at entry index 4, and its join
    // sits at the same index in the join table.
    TrackTablesBuilder b(60);
    // Segment 10 is field 0 of the first fork and field 1 of the second.
    b.fork(10, 11, 12, 16, 15, 19, 20, 0);
    b.fork(30, 10, 31, 35, 34, 38, 39, 7);
    b.install();
    // Seeded with a value no search returns, so the next check shows that a hit writes it.
    TrackModel::lastForkEntry = -7;
    EXPECT_EQ(TrackModel::findForkEntry(10), 0);
    EXPECT_EQ(TrackModel::lastForkEntry, 0);
    EXPECT_EQ(TrackModel::findForkEntry(30), 4);
    EXPECT_EQ(TrackModel::lastForkEntry, 4);
    EXPECT_EQ(TrackModel::findForkEntry(13), -1);
    EXPECT_EQ(TrackModel::lastForkEntry, 4); // a miss keeps the last found index
    // 35 is field 3 of the second fork, 19 is field 1 of the first join and 39 is field 2 of the
    // second join. Each search returns the entry's index, not the field's.
    EXPECT_EQ(TrackModel::findForkEntryByBranch(35), 4);
    EXPECT_EQ(TrackModel::findJoinEntry(19), 0);
    EXPECT_EQ(TrackModel::findJoinEntryByTarget(39), 4);
    // A field read adds the field number to the entry index: forkField<2>(4) reads value 6 of the
    // flat table, 31.
    EXPECT_EQ(TrackModel::forkField<2>(4), 31);
    EXPECT_EQ(TrackModel::forkField<3>(4), 35);
    EXPECT_EQ(TrackModel::joinField<2>(4), 39);
    EXPECT_EQ(TrackModel::joinField<3>(4), 7);
}

TEST_F(TrackModelTest, SegmentTags)
{
    TrackTablesBuilder b(20);
    // Segment 5 gets two pairs and the search returns the first, 77. Segment 8's value 0 gives the
    // same answer as no tag at all, as segment 9 shows.
    b.tag(5, 77).tag(5, 99).tag(8, 0);
    b.install();
    EXPECT_EQ(TrackModel::findSegmentTag(5), 77);
    EXPECT_EQ(TrackModel::findSegmentTag(8), 0);
    EXPECT_EQ(TrackModel::findSegmentTag(9), 0);
    // With no pair table the search still answers 0.
    TrackTables::segmentValuePairs = nullptr;
    EXPECT_EQ(TrackModel::findSegmentTag(5), 0);
}

TEST_F(TrackModelTest, ScaleBySlope)
{
    // Each case expects v - v × slope / 113 with truncating division. For example, 56888 × 22 /
    // 113 = 11075, giving 45813; slope -22 adds 194; slope 113 cancels v; for v = -1000 the
    // quotient -194.69 truncates to -194, giving -806.
    struct Case {
        int32_t slope;
        int32_t v;
        int32_t expected;
    } cases[] = {
        { 0, 45000, 45000 },
        { 22, 56888, 56888 - 56888 * 22 / 113 },
        { -22, 1000, 1000 + 22000 / 113 },
        { 113, 5000, 0 },
        { 22, -1000, -1000 + 22000 / 113 }, // toward zero
    };
    for (const Case& c : cases) {
        // A fresh builder for each case, so only segment 2 carries the case's slope and
        // scaleBySlope(v, 2) reads it.
        TrackTablesBuilder b(4);
        b.slope(2, c.slope);
        b.install();
        EXPECT_EQ(TrackModel::scaleBySlope(c.v, 2), c.expected) << c.slope << " " << c.v;
    }
}

TEST_F(TrackModelTest, MarkZoneEndsClosesRunsBeforeTheLoopsEnd)
{
    TrackTablesBuilder b(14);
    // Zone runs are 3..5, 9 and 12..13, each with 0x4000 and low byte 2. Segment 7 has other high
    // bits but no 0x4000.
    for (int32_t s : { 3, 4, 5, 9, 12, 13 })
        b.flags(s, 0x4000 | 2);
    b.flags(7, 0x3000);
    b.install();
    TrackModel::markZoneEnds();
    // Only 5 and 9 get 0x8000, as the last segments of their runs; the run 12..13 reaches 13, the
    // loop's last segment, and stays open.
    for (int32_t s = 0; s < 14; ++s) {
        bool end = (TrackTables::segmentFlags->get(s) & 0x8000) != 0;
        EXPECT_EQ(end, s == 5 || s == 9) << s;
    }
    // The end bit is added without touching the low byte, so 2 survives.
    EXPECT_EQ(TrackTables::segmentFlags->get(5) & 0xFF, 2);
    TrackModel::markZoneEnds(); // a second pass changes nothing
    // The marked segment 5 keeps 0xC002, and segment 4, inside the run, stays 0x4002.
    EXPECT_EQ(TrackTables::segmentFlags->get(5), 0xC002);
    EXPECT_EQ(TrackTables::segmentFlags->get(4), 0x4002);
}

TEST_F(TrackModelTest, ZoneMarkerIsAKindTenRecordOfTheModel)
{
    TrackTablesBuilder b(4);
    // segmentHasZoneMarker(s) is checked against model s. Model 2 has the kind-10 record {10, 3};
    // model 3's only record has 10 in field 1, which does not count because the kind is field 0.
    b.model(2, { { 6, 10, 0, 0, 100, 1, 1 }, { 10, 3 } });
    b.model(3, { { 6, 10, 0, 0, 100, 1, 1 } });
    b.install();
    EXPECT_TRUE(TrackModel::segmentHasZoneMarker(2));
    EXPECT_FALSE(TrackModel::segmentHasZoneMarker(3));
    // Only ids 2 and 3 exist, so slots 0 and 1 were never set; 40 is past the four slots.
    EXPECT_FALSE(TrackModel::segmentHasZoneMarker(1)); // empty slot
    EXPECT_FALSE(TrackModel::segmentHasZoneMarker(40)); // beyond the table
}

class SceneryRecordTest : public RuntimeTest {
protected:
    // frameTick 204 sets the step of each pass, and a camera off segment 0 keeps
    // animateSceneryRecords from restarting the records.
    void SetUp() override
    {
        RuntimeTest::SetUp();
        GameState::frameTick = 204;
        RaceView::cameraSegment = 5;
    }
    // Fetches record r of model m as installed, so the tests can read its fields after each pass.
    ShortArray* record(int32_t model, int32_t r)
    {
        return static_cast<ShortArray*>(static_cast<ObjectArray*>(TrackTables::elementTemplates->get(model))->get(r));
    }
};

TEST_F(SceneryRecordTest, ResetPutsMoversAtTheirStartBound)
{
    TrackTablesBuilder b(8);
    // Movers (kinds 6 and 7) hold speed, value, minimum, maximum, running flag and end mode in
    // fields 1 to 6. Frame records (kind 8) hold frame count, frame, running flag and mode in
    // fields 1 to 4.
    b.model(0, { { 6, 500, 33, 10, 90, 0, 0 },  // speed > 0: minimum; end mode 0 stops
                 { 7, -500, 33, 10, 90, 0, 1 }, // speed <= 0: maximum; end mode 1 runs
                 { 8, 4, 3, 0, 2 },             // play-once: frame 0, stopped
                 { 8, 4, 3, 0, 3 } });          // cycle: running
    b.install();
    // A nonzero clock shows that the reset zeroes it.
    TrackModel::recordClock = 300;
    TrackModel::resetSceneryRecords();
    EXPECT_EQ(TrackModel::recordClock, 0);
    EXPECT_EQ(record(0, 0)->get(2), 10);
    EXPECT_EQ(record(0, 0)->get(5), 0);
    EXPECT_EQ(record(0, 1)->get(2), 90);
    EXPECT_EQ(record(0, 1)->get(5), 1);
    EXPECT_EQ(record(0, 2)->get(2), 0);
    EXPECT_EQ(record(0, 2)->get(3), 0);
    EXPECT_EQ(record(0, 3)->get(3), 1);
}

TEST_F(SceneryRecordTest, MoversBounceWrapAndStop)
{
    TrackTablesBuilder b(8);
    // value += 204 x speed / 1000 per frame: speed 100 moves 20.
    b.model(1, { { 6, 100, 85, 0, 100, 1, 1 },  // bounce
                 { 6, 100, 85, 0, 100, 1, 3 },  // wrap
                 { 6, 100, 85, 0, 100, 1, 2 },  // stop at the bound
                 { 7, 0, 50, 0, 100, 1, 1 } }); // speed 0 never moves
    b.install();
    // One pass moves each speed-100 record from 85 to 105, past the maximum 100, and the end mode
    // decides the rest. Mode 1 gives 5 and negates the speed, mode 3 gives the minimum 0, and mode
    // 2 holds at 100 and clears field 5.
    TrackModel::animateSceneryRecords();
    EXPECT_EQ(record(1, 0)->get(1), -100);
    EXPECT_EQ(record(1, 0)->get(2), 105 - 100);
    EXPECT_EQ(record(1, 1)->get(2), 0);
    EXPECT_EQ(record(1, 2)->get(2), 100);
    EXPECT_EQ(record(1, 2)->get(5), 0);
    EXPECT_EQ(record(1, 3)->get(2), 50);
    // The bouncing record moves from 5 by -20 to -15, below the minimum, and comes back at 85 with
    // a positive speed. The record held by mode 2 no longer moves.
    TrackModel::animateSceneryRecords();
    EXPECT_EQ(record(1, 0)->get(2), 5 - 20 + 100); // bounced again at the minimum
    EXPECT_EQ(record(1, 0)->get(1), 100);
    EXPECT_EQ(record(1, 2)->get(2), 100); // stopped
}

TEST_F(SceneryRecordTest, FrameRecordsStepWhenTheClockReaches400)
{
    TrackTablesBuilder b(8);
    // The clock gains 204 per pass, so only every second pass reaches 400 and steps the frames.
    b.model(0, { { 8, 4, 2, 1, 3 },    // cycle
                 { 8, 4, 3, 1, 1 },    // ping-pong at the last frame
                 { 8, 4, 2, 1, 2 },    // play once
                 { 8, 0, 0, 1, 3 },    // no frames: skipped
                 { 8, 4, 1, 0, 3 } }); // stopped
    b.install();
    TrackModel::animateSceneryRecords(); // 204: no step yet
    EXPECT_EQ(record(0, 0)->get(2), 2);
    EXPECT_EQ(TrackModel::recordClock, 204);
    // 408 steps once and sets the clock to 0, dropping the 8 over 400.
    TrackModel::animateSceneryRecords(); // 408: one step, clock back to 0
    EXPECT_EQ(TrackModel::recordClock, 0);
    EXPECT_EQ(record(0, 0)->get(2), 3);
    // The ping-pong record at frame 3 of 4 has no next frame, so it stays there and sets field 4
    // to -1, stepping backward after that. The play-once record reaches 3 and clears its running
    // flag.
    EXPECT_EQ(record(0, 1)->get(2), 3);
    EXPECT_EQ(record(0, 1)->get(4), -1);
    EXPECT_EQ(record(0, 2)->get(2), 3);
    EXPECT_EQ(record(0, 2)->get(3), 0);
    EXPECT_EQ(record(0, 3)->get(2), 0);
    EXPECT_EQ(record(0, 4)->get(2), 1);
    // These two passes make the next step: the cycle goes from 3 to 0 and the ping-pong from 3 to
    // 2.
    TrackModel::animateSceneryRecords();
    TrackModel::animateSceneryRecords();
    EXPECT_EQ(record(0, 0)->get(2), 0); // wrapped
    EXPECT_EQ(record(0, 1)->get(2), 2);
}

TEST_F(SceneryRecordTest, CameraOnSegmentZeroRestartsTheRecords)
{
    TrackTablesBuilder b(8);
    b.model(0, { { 6, 100, 60, 0, 100, 1, 0 } });
    b.install();
    // With the camera on segment 0 the pass first resets the records. End mode 0 leaves the mover
    // stopped at its minimum, so the same pass does not move it.
    RaceView::cameraSegment = 0;
    TrackModel::animateSceneryRecords();
    // Reset to the minimum (0, stopped since end mode 0), so it does not move.
    EXPECT_EQ(record(0, 0)->get(2), 0);
    EXPECT_EQ(record(0, 0)->get(5), 0);
}

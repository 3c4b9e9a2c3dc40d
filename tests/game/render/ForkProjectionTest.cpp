// Forks and joins on a fixture loop of 96 segments: fork at 40, left branch 41..50, right branch
// 51..60, join at 61 (both branches lead into it).

#include "game/render/ForkProjection.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderStatics.h"
#include "game/render/SegmentProjection.h"
#include "game/race/RaceView.h"
#include "tests/game/render/RenderFixture.h"

using render_test::TrackBuilder;

class ForkProjectionTest : public RenderTest {
protected:
    // Branches of `length` segments: left 41.., right 41 + length.., joined at 41 + 2 length.
    static TrackBuilder forkTrack(int32_t length = 10)
    {
        TrackBuilder track(96);
        track.forks = { 40, 40, 41, 41 + length };
        track.joins = { 40 + length, 40 + 2 * length, 41 + 2 * length, 41 + 2 * length };
        for (int32_t s = 0; s < 96; ++s) {
            track.curve[s] = (s / 7) % 2 ? 12 : -8;
            track.slope[s] = -22 - 11 * (s % 3);
        }
        for (int32_t s = 41 + length; s <= 40 + 2 * length; ++s)
            track.curve[s] = 30; // the right branch bends away
        return track;
    }

    // The projection passes of a frame: main, second, join repair.
    void projectFrame(int32_t playerSegment, int32_t playerSub)
    {
        makePlayer(playerSegment, playerSub);
        ForkProjection::joinRow = -1;
        RaceCamera::updateCamera();
        SegmentProjection::projectSegments(true, RaceView::cameraSegment, RaceView::cameraHeading, -RaceCamera::cameraX, -RaceView::cameraSubPosition, -RaceView::cameraDistance);
        if (ForkProjection::secondPassPending) {
            SegmentProjection::projectSegments(false, ForkProjection::tracedSegment, ForkProjection::tracedHeading, ForkProjection::tracedX, ForkProjection::tracedZ, ForkProjection::tracedY);
            if (ForkProjection::joinRow >= 0)
                ForkProjection::repairJoin();
        }
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
    }

    static std::vector<int32_t> segments(int32_t first)
    {
        std::vector<int32_t> out;
        for (int32_t r = first; r < first + 14; ++r)
            out.push_back(RenderStatics::rowSegment->get(r));
        return out;
    }
};

TEST_F(ForkProjectionTest, ForkAheadSecondPassSharesThePreForkRowsAndTakesTheRightBranch)
{
    forkTrack().install();
    projectFrame(36, 44); // eye at (35, 0)
    ASSERT_EQ(RaceView::cameraSegment, 35);
    EXPECT_EQ(ForkProjection::secondPassPending, 1);
    EXPECT_EQ(segments(0), (std::vector<int32_t> { 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48 }));
    EXPECT_EQ(segments(15), (std::vector<int32_t> { 35, 36, 37, 38, 39, 40, 51, 52, 53, 54, 55, 56, 57, 58 }));
    for (int32_t r = 0; r <= 6; ++r) {
        EXPECT_EQ(RenderStatics::rowScreenY->get(r + 15), RenderStatics::rowScreenY->get(r)) << r;
        EXPECT_EQ(RenderStatics::rowScreenX->get(r + 15), RenderStatics::rowScreenX->get(r)) << r;
    }
    EXPECT_NE(RenderStatics::rowScreenX->get(13 + 15), RenderStatics::rowScreenX->get(13));
}

TEST_F(ForkProjectionTest, EyeOnTheRightBranchMainPassShowsTheLeftBranch)
{
    // Branches of 20 segments: no join in sight. The eye on the right branch's first segment, 61.
    forkTrack(20).install();
    projectFrame(62, 44);
    ASSERT_EQ(RaceView::cameraSegment, 61);
    EXPECT_EQ(ForkProjection::secondPassPending, 1);
    EXPECT_EQ(int(ForkProjection::tracedOnLeft), 0);
    // The main pass starts at the fork, one segment behind the eye, and takes the left branch;
    // the second pass repeats the fork segment and takes the eye's branch.
    EXPECT_EQ(segments(0)[0], 40);
    EXPECT_EQ(segments(0)[1], 41);
    EXPECT_EQ(segments(15)[0], 40);
    EXPECT_EQ(segments(15)[1], 61);
    // Both branches start where the eye is.
    EXPECT_EQ(RaceView::rowZ->get(1), 0);
    EXPECT_EQ(RaceView::rowZ->get(16), 0);
    EXPECT_EQ(RaceView::rowX->get(1), RaceView::rowX->get(16));
    EXPECT_EQ(RaceView::rowY->get(1), RaceView::rowY->get(16));
}

TEST_F(ForkProjectionTest, JoinInRow12IsRepairedAndRow13IsNot)
{
    forkTrack().install();
    projectFrame(38, 44); // eye (37, 0): segment 50 in row 13
    EXPECT_EQ(RenderStatics::rowSegment->get(13), 50);
    EXPECT_EQ(ForkProjection::joinRow, -1);

    projectFrame(39, 44); // eye (38, 0): segment 50 in row 12
    ASSERT_EQ(RenderStatics::rowSegment->get(12), 50);
    ASSERT_EQ(ForkProjection::joinRow, 12);
    EXPECT_EQ(int(ForkProjection::tracedOnLeft), 1);
    // The right branch, counted back 12 segments from its last one, through the fork.
    EXPECT_EQ(segments(15), (std::vector<int32_t> { 38, 39, 40, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61 }));
    // Both branches end at the join point.
    EXPECT_EQ(RenderStatics::rowScreenX->get(28), RenderStatics::rowScreenX->get(13));
    EXPECT_EQ(RenderStatics::rowScreenY->get(28), RenderStatics::rowScreenY->get(13));
    EXPECT_EQ(RenderStatics::rowScreenWidth->get(28), RenderStatics::rowScreenWidth->get(13));
    EXPECT_EQ(RaceView::rowZ->get(27), RaceView::rowZ->get(13) - 256);
    EXPECT_NE(RenderStatics::rowScale->get(27), 0);
    // The repaired branch is continuous: its near ends climb the screen toward the join.
    for (int32_t r = 20; r < 27; ++r)
        EXPECT_GE(RenderStatics::rowScreenY->get(r), RenderStatics::rowScreenY->get(r + 1)) << r;
}

TEST_F(ForkProjectionTest, ForwardWalkEndsAtTheStartOfTheSegmentAsTheProjectionPlacesIt)
{
    // A straight run whose slope changes with every segment. The walk from the start of the
    // first row's segment to the segment of row k ends where row k starts: each step leaves a
    // segment along that segment's own slope, as the projection's rows do. (A join's second
    // pass starts from such a walk; were it one slope off, the rows past the join would not lie
    // on the main pass's rows, and the track's top line, and with it the sky, would shift while
    // the join is in sight.)
    TrackBuilder track(96);
    for (int32_t s = 0; s < 96; ++s)
        track.slope[static_cast<size_t>(s)] = -10 - 37 * (s % 4);
    track.install();
    projectFrame(21, 44);
    for (int32_t k = 1; k < RenderStatics::kVisibleRows; ++k) {
        SCOPED_TRACE(k);
        ForkProjection::traceTrackPath(RaceView::rowX->get(0), RaceView::rowZ->get(0), RaceView::rowY->get(0), RenderStatics::rowHeading->get(0), RenderStatics::rowSegment->get(0),
                                       RenderStatics::rowSegment->get(k), RaceView::cameraPitch, true);
        EXPECT_EQ(ForkProjection::tracedSegment, RenderStatics::rowSegment->get(k));
        EXPECT_EQ(ForkProjection::tracedHeading, RenderStatics::rowHeading->get(k));
        EXPECT_EQ(ForkProjection::tracedX, RaceView::rowX->get(k));
        EXPECT_EQ(ForkProjection::tracedZ, RaceView::rowZ->get(k));
        EXPECT_EQ(ForkProjection::tracedY, RaceView::rowY->get(k));
    }
}

TEST_F(ForkProjectionTest, BackwardWalkIsTheInverseOfTheForwardWalk)
{
    forkTrack().install();
    RaceView::cameraPitch = 5;
    for (const bool left : { true, false }) {
        SCOPED_TRACE(left);
        const int32_t from = left ? 45 : 55;
        ForkProjection::traceTrackPath(-120, 900, -300, 77, from, 37, RaceView::cameraPitch, left);
        EXPECT_EQ(ForkProjection::tracedSegment, 37);
        EXPECT_EQ(ForkProjection::tracedZ, 900 - 256 * (left ? 8 : 8));
        ForkProjection::traceTrackPath(ForkProjection::tracedX, ForkProjection::tracedZ, ForkProjection::tracedY, ForkProjection::tracedHeading, 37, from, RaceView::cameraPitch, left);
        EXPECT_EQ(ForkProjection::tracedSegment, from);
        EXPECT_EQ(ForkProjection::tracedX, -120);
        EXPECT_EQ(ForkProjection::tracedZ, 900);
        EXPECT_EQ(ForkProjection::tracedY, -300);
        EXPECT_EQ(ForkProjection::tracedHeading, 77);
    }
}

TEST_F(ForkProjectionTest, ForwardWalkLeavesEachBranchByItsOwnJoinField)
{
    // The left branch leads into 61, the right one past it into 62.
    TrackBuilder track = forkTrack();
    track.joins = { 50, 60, 61, 62 };
    track.install();
    struct Case {
        bool left;
        int32_t from;
        int32_t steps; // segments entered on the way to 63
    };
    const Case cases[] = {
        { true, 45, 8 },  // 46..50, 61, 62, 63
        { false, 55, 7 }, // 56..60, 62, 63
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        ForkProjection::traceTrackPath(0, 0, 0, 0, c.from, 63, 0, c.left);
        EXPECT_EQ(ForkProjection::tracedSegment, 63);
        EXPECT_EQ(ForkProjection::tracedZ, 256 * c.steps);
        // The heading turns by the curve of every segment entered.
        int32_t heading = 0;
        for (int32_t s = c.from + 1; s <= 63; ++s) {
            const bool entered = c.left ? (s <= 50 || s >= 61) : s != 61;
            heading += entered ? track.curve[static_cast<size_t>(s)] : 0;
        }
        EXPECT_EQ(ForkProjection::tracedHeading, heading);
    }
}

TEST_F(ForkProjectionTest, MalformedTablesNeverHang)
{
    TrackBuilder track = forkTrack();
    track.joins = { 50, 60, 41, 41 }; // the join leads back into the left branch
    track.install();
    ForkProjection::traceTrackPath(0, 0, 0, 0, 45, 70, 0, true);
    EXPECT_TRUE(logged("Track walk from 45 to 70 did not arrive"));
    projectFrame(46, 44);
    EXPECT_EQ(segments(0), (std::vector<int32_t> { 45, 46, 47, 48, 49, 50, 41, 42, 43, 44, 45, 46, 47, 48 }));
    log.clear();
    // A fork whose branch leads back to the fork segment itself.
    track.forks = { 40, 40, 40, 40 };
    track.install();
    projectFrame(40, 44);
    EXPECT_EQ(segments(0)[13], 40);
}

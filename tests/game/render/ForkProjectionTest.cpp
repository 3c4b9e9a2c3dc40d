// Forks and joins on a fixture loop of 96 segments: fork at 40, left branch 41..50, right branch
// 51..60, join at 61.

#include "tests/game/render/RenderFixture.h"

using R = RenderStatics;
using render_test::TrackBuilder;

class ForkProjectionTest : public RenderTest {
protected:
    // Branches of `length` segments: left 41.., right 41 + length.., joined at 41 + 2 length.
    static TrackBuilder forkTrack(int32_t length = 10)
    {
        TrackBuilder track(96);
        track.forks = { 40, 40, 41, 41 + length };
        track.joins = { 40 + length, 40 + 2 * length, 41 + 2 * length, 0 };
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
        R::joinRow = -1;
        RaceCamera::updateCamera();
        SegmentProjection::projectSegments(true, R::cameraSegment, R::cameraHeading, -R::cameraX, -R::cameraSubPosition, -R::cameraDistance);
        if (R::secondPassPending) {
            SegmentProjection::projectSegments(false, R::tracedSegment, R::tracedHeading, R::tracedX, R::tracedZ, R::tracedY);
            if (R::joinRow >= 0)
                ForkProjection::repairJoin();
        }
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
    }

    static std::vector<int32_t> segments(int32_t first)
    {
        std::vector<int32_t> out;
        for (int32_t r = first; r < first + 14; ++r)
            out.push_back(R::rowSegment->get(r));
        return out;
    }
};

TEST_F(ForkProjectionTest, ForkAheadSecondPassSharesThePreForkRowsAndTakesTheRightBranch)
{
    forkTrack().install();
    projectFrame(36, 44); // eye at (35, 0)
    ASSERT_EQ(R::cameraSegment, 35);
    EXPECT_EQ(R::secondPassPending, 1);
    EXPECT_EQ(segments(0), (std::vector<int32_t> { 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48 }));
    EXPECT_EQ(segments(15), (std::vector<int32_t> { 35, 36, 37, 38, 39, 40, 51, 52, 53, 54, 55, 56, 57, 58 }));
    for (int32_t r = 0; r <= 6; ++r) {
        EXPECT_EQ(R::rowScreenY->get(r + 15), R::rowScreenY->get(r)) << r;
        EXPECT_EQ(R::rowScreenX->get(r + 15), R::rowScreenX->get(r)) << r;
    }
    EXPECT_NE(R::rowScreenX->get(13 + 15), R::rowScreenX->get(13));
}

TEST_F(ForkProjectionTest, EyeOnTheRightBranchMainPassShowsTheLeftBranch)
{
    // Branches of 20 segments: no join in sight. The eye on the right branch's first segment, 61.
    forkTrack(20).install();
    projectFrame(62, 44);
    ASSERT_EQ(R::cameraSegment, 61);
    EXPECT_EQ(R::secondPassPending, 1);
    EXPECT_EQ(int(R::tracedOnLeft), 0);
    // The main pass starts at the fork, one segment behind the eye, and takes the left branch;
    // the second pass repeats the fork segment and takes the eye's branch.
    EXPECT_EQ(segments(0)[0], 40);
    EXPECT_EQ(segments(0)[1], 41);
    EXPECT_EQ(segments(15)[0], 40);
    EXPECT_EQ(segments(15)[1], 61);
    // Both branches start where the eye is.
    EXPECT_EQ(R::rowZ->get(1), 0);
    EXPECT_EQ(R::rowZ->get(16), 0);
    EXPECT_EQ(R::rowX->get(1), R::rowX->get(16));
    EXPECT_EQ(R::rowY->get(1), R::rowY->get(16));
}

TEST_F(ForkProjectionTest, JoinInRow12IsRepairedAndRow13IsNot)
{
    forkTrack().install();
    projectFrame(38, 44); // eye (37, 0): segment 50 in row 13
    EXPECT_EQ(R::rowSegment->get(13), 50);
    EXPECT_EQ(R::joinRow, -1);

    projectFrame(39, 44); // eye (38, 0): segment 50 in row 12
    ASSERT_EQ(R::rowSegment->get(12), 50);
    ASSERT_EQ(R::joinRow, 12);
    EXPECT_EQ(int(R::tracedOnLeft), 1);
    // The right branch, counted back 12 segments from its last one, through the fork.
    EXPECT_EQ(segments(15), (std::vector<int32_t> { 38, 39, 40, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61 }));
    // Both branches end at the join point.
    EXPECT_EQ(R::rowScreenX->get(28), R::rowScreenX->get(13));
    EXPECT_EQ(R::rowScreenY->get(28), R::rowScreenY->get(13));
    EXPECT_EQ(R::rowScreenWidth->get(28), R::rowScreenWidth->get(13));
    EXPECT_EQ(R::rowZ->get(27), R::rowZ->get(13) - 256);
    EXPECT_NE(R::rowScale->get(27), 0);
    // The repaired branch is continuous: its near ends climb the screen toward the join.
    for (int32_t r = 20; r < 27; ++r)
        EXPECT_GE(R::rowScreenY->get(r), R::rowScreenY->get(r + 1)) << r;
}

TEST_F(ForkProjectionTest, BackwardWalkIsTheInverseOfTheForwardWalk)
{
    forkTrack().install();
    R::cameraPitch = 5;
    for (const bool left : { true, false }) {
        SCOPED_TRACE(left);
        const int32_t from = left ? 45 : 55;
        ForkProjection::traceTrackPath(-120, 900, -300, 77, from, 37, R::cameraPitch, left);
        EXPECT_EQ(R::tracedSegment, 37);
        EXPECT_EQ(R::tracedZ, 900 - 256 * (left ? 8 : 8));
        ForkProjection::traceTrackPath(R::tracedX, R::tracedZ, R::tracedY, R::tracedHeading, 37, from, R::cameraPitch, left);
        EXPECT_EQ(R::tracedSegment, from);
        EXPECT_EQ(R::tracedX, -120);
        EXPECT_EQ(R::tracedZ, 900);
        EXPECT_EQ(R::tracedY, -300);
        EXPECT_EQ(R::tracedHeading, 77);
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

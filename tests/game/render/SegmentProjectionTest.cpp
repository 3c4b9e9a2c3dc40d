// The visible-row tables of a straight flat track (depths, scales, widths and their clamps, even
// screen rows, the far end), drops, lifts and side profiles; a curved track's headings.

#include "game/render/RenderMath.h"
#include "game/render/LayerEntities.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderStatics.h"
#include "game/render/SegmentProjection.h"
#include "game/race/RaceView.h"
#include "tests/game/render/RenderFixture.h"

using render_test::Element;
using render_test::TrackBuilder;

class SegmentProjectionTest : public RenderTest {
protected:
    // The player at (5, 144): the eye lands at sub-position 100 of segment 4.
    void project()
    {
        makePlayer(5, 144);
        RaceCamera::updateCamera();
        ASSERT_EQ(RaceView::cameraSegment, 4);
        ASSERT_EQ(RaceView::cameraSubPosition, 100);
        SegmentProjection::projectSegments(true, RaceView::cameraSegment, RaceView::cameraHeading, -RaceCamera::cameraX, -RaceView::cameraSubPosition, -RaceView::cameraDistance);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
    }
};

TEST_F(SegmentProjectionTest, StraightFlatTrackRows)
{
    TrackBuilder(40).install();
    project();
    for (int32_t r = 0; r < 14; ++r) {
        EXPECT_EQ(RenderStatics::rowSegment->get(r), 4 + r);
        EXPECT_EQ(RaceView::rowZ->get(r), -100 + 256 * r);
        EXPECT_EQ(RenderStatics::rowScreenY->get(r) & 1, 0) << r;
    }
    struct Row {
        int32_t row, scale, screenX, screenY, width;
    };
    const Row rows[] = {
        // Row 0 starts behind the eye: cut at depth 40, 6400 wide, limited to 2004 about the eye.
        { 0, 16384, -682, 5460, 2004 },
        { 1, 4201, -501, 1654, 1641 },
        { 13, 203, 280, 404, 79 },
        // The far end of the last segment.
        { 14, 188, 283, 400, 73 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(RenderStatics::rowScale->get(r.row), r.scale);
        EXPECT_EQ(RenderStatics::rowScreenX->get(r.row), r.screenX);
        EXPECT_EQ(RenderStatics::rowScreenY->get(r.row), r.screenY);
        EXPECT_EQ(RenderStatics::rowScreenWidth->get(r.row), r.width);
    }
    // Quarter scales at z0 + 64k, at least depth 40, from the uncut depth -100.
    EXPECT_EQ(RenderStatics::rowQuarterScale->get(0), 16384);
    EXPECT_EQ(RenderStatics::rowQuarterScale->get(1), 16384);
    EXPECT_EQ(RenderStatics::rowQuarterScale->get(2), 16384);
    EXPECT_EQ(RenderStatics::rowQuarterScale->get(3), 7123);
}

TEST_F(SegmentProjectionTest, DistantNarrowRowsAreWidenedAboutTheirCentre)
{
    TrackBuilder track(40);
    track.halfWidth.assign(40, 40);
    track.install();
    project();
    EXPECT_EQ(RenderStatics::rowScreenWidth->get(13), 4);
    EXPECT_EQ(RenderStatics::rowScreenX->get(13), 317);
}

TEST_F(SegmentProjectionTest, TheFarEndIsWidenedButNotLimitedAbove)
{
    // The segment after the last row (17) is very wide: at the far end's scale 188 it spans
    // 2019 pixels, kept whole at the left edge of the last row's segment.
    TrackBuilder track(40);
    track.halfWidth[18] = 22000;
    track.install();
    project();
    EXPECT_EQ(RenderStatics::rowScreenWidth->get(14), 2019);
    EXPECT_EQ(RenderStatics::rowScreenX->get(14), 283);
}

TEST_F(SegmentProjectionTest, RowsBehindTheNearPlaneAreNotVisible)
{
    TrackBuilder(40).install();
    makePlayer(5, 144);
    // A start 300 behind: row 0 ends at depth -44.
    SegmentProjection::projectSegments(true, 4, 0, 0, -300, -1280);
    EXPECT_EQ(RenderStatics::rowScale->get(0), 0);
    EXPECT_EQ(RenderStatics::rowScreenWidth->get(0), 0);
    EXPECT_NE(RenderStatics::rowScale->get(1), 0);
}

TEST_F(SegmentProjectionTest, DropsLiftsAndSideProfiles)
{
    TrackBuilder track(40);
    track.tags = { { 6, -100 } };
    track.elements[5].push_back(Element { 0xC000, 0x1900 });
    track.surfaceProfiles = { { 0, 0 }, { -3, 2 } };
    for (int32_t s = 6; s < 40; ++s)
        track.flags[s] = 1;
    track.install();
    project();
    EXPECT_EQ(RaceView::rowDrop->get(1), 0);
    EXPECT_EQ(RaceView::rowDrop->get(2), -100);
    EXPECT_EQ(RaceView::rowDrop->get(5), -100);
    EXPECT_EQ(RenderStatics::rowDropScreen->get(2), -39);
    EXPECT_EQ(RenderStatics::rowDropScreenNext->get(2), -24);
    // Segment 5 (row 1) is lifted by 0x19 x 4 = 100.
    EXPECT_EQ(RenderStatics::rowScreenY->get(1), 1552);
    EXPECT_EQ(RenderStatics::rowLeftSide->get(1), 0);
    EXPECT_EQ(RenderStatics::rowLeftSide->get(2), -1280 - 30);
    EXPECT_EQ(RenderStatics::rowRightSide->get(2), 50);
}

TEST_F(SegmentProjectionTest, CurveTurnsTheRows)
{
    TrackBuilder track(40);
    for (int32_t s = 0; s < 40; ++s)
        track.curve[s] = 22; // about 4 degrees per segment, to the right
    track.install();
    project();
    // Each row's heading adds the curve of its segment; the centre line drifts one way.
    for (int32_t r = 1; r < 14; ++r)
        EXPECT_EQ(RenderStatics::rowHeading->get(r) - RenderStatics::rowHeading->get(r - 1), 22);
    EXPECT_LT(RaceView::rowX->get(13), RaceView::rowX->get(1));
    EXPECT_EQ(RaceView::rowStepX->get(5), -render::sinFixed(RenderStatics::rowHeading->get(5)));
}

// Placing the eye behind the player (wrapping and fork-aware stepping back), the lean into
// curves, the bounded lateral walk, drops, and the colour and grid helpers.

#include "game/base/GameState.h"
#include "game/race/cEntity.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderStatics.h"
#include "game/race/RaceView.h"
#include "tests/game/render/RecordingGraphics.h"
#include "tests/game/render/RenderFixture.h"

using render_test::TrackBuilder;

class RaceCameraTest : public RenderTest { };

TEST_F(RaceCameraTest, EyeStepsBackOverTheLoopAndOverAForkBranch)
{
    TrackBuilder track(32);
    track.forks = { 10, 10, 11, 21 };
    track.joins = { 20, 30, 31, 0 };
    track.install();
    struct Case {
        const char* name;
        int32_t segment, subPosition, eyeSegment, eyeSub;
    };
    const Case cases[] = {
        { "segment 0 wraps to the last segment", 0, 100, 31, 56 },
        { "first segment of the right branch steps back to the fork", 21, 100, 10, 56 },
        { "two steps back on the left branch", 12, 0, 10, 212 },
        { "inside a segment", 5, 255, 4, 211 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makePlayer(c.segment, c.subPosition);
        RaceCamera::updateCamera();
        EXPECT_EQ(RaceView::cameraSegment, c.eyeSegment);
        EXPECT_EQ(RaceView::cameraSubPosition, c.eyeSub);
    }
}

TEST_F(RaceCameraTest, NothingMovesInTheMenuStates)
{
    TrackBuilder(8).install();
    makePlayer(3, 100);
    RaceView::cameraSegment = 6;
    GameState::gameState = GameState::kStateRaceRetry;
    RaceCamera::updateCamera();
    EXPECT_EQ(RaceView::cameraSegment, 6);
}

TEST_F(RaceCameraTest, LeanEasesTowardTheCurveAheadAndSnapsToZero)
{
    TrackBuilder track(16);
    track.curve[8] = 40;
    track.install();
    GameState::frameTick = 2048; // k = 3072
    cEntity* p = makePlayer(3, 0);
    p->prevSegment = 2; // just entered segment 3: the target is 3 x curve[3 + 5]
    RaceCamera::updateCamera();
    EXPECT_EQ(RaceView::curveLeanTarget, 120);
    EXPECT_EQ(RaceView::curveLean, 90);
    RaceView::curveLeanTarget = 0;
    RaceView::curveLean = 9;
    p->prevSegment = 3;
    RaceCamera::updateCamera();
    EXPECT_EQ(RaceView::curveLean, 0);
    RaceView::curveLean = 40;
    RaceCamera::updateCamera();
    EXPECT_EQ(RaceView::curveLean, 10);
}

TEST_F(RaceCameraTest, BrokenForkTableDoesNotHangTheLateralWalk)
{
    // Leaving segment 5 leads back to 2: the walk from the eye (segment 4) never meets the
    // player's segment 6.
    TrackBuilder track(12);
    track.forks = { 5, 5, 2, 2 };
    track.install();
    makePlayer(6, 0);
    RaceCamera::updateCamera();
    EXPECT_EQ(RaceView::cameraSegment, 4);
    EXPECT_TRUE(logged("Camera walk did not reach the rider's segment"));
}

TEST_F(RaceCameraTest, DropTagLiftsTheEyeOnce)
{
    TrackBuilder track(8);
    track.tags = { { 3, -60 } };
    track.install();
    cEntity* p = makePlayer(4, 100); // eye in segment 3
    p->height = 10;
    RaceView::previousCameraSegment = 2;
    RaceCamera::updateCamera();
    // The rider is lifted by the drop and airborne; a rider on its board stays where it is.
    EXPECT_EQ(p->height, 70);
    EXPECT_TRUE(p->airborne);
    EXPECT_EQ(p->segment, 4);
    EXPECT_EQ(p->subPosition, 100);
    EXPECT_EQ(RaceView::cameraLift, 60);
    RaceView::previousCameraSegment = 3;
    RaceCamera::updateCamera();
    EXPECT_EQ(p->height, 70);
    EXPECT_EQ(RaceView::cameraLift, 60);
    // A fallen rider is also moved on 200 along the track.
    p->fallen = true;
    RaceView::previousCameraSegment = 2;
    RaceCamera::updateCamera();
    EXPECT_EQ(p->segment, 5);
    EXPECT_EQ(p->subPosition, 44);
    EXPECT_EQ(p->height, 130);
    EXPECT_EQ(RaceView::cameraLift, 120);
}

TEST_F(RaceCameraTest, ColourHelpers)
{
    EXPECT_EQ(RaceCamera::mixColour(0x102030, 0x405060, 0), 0x405060);
    EXPECT_EQ(uint32_t(RaceCamera::mixColour(0x102030, 0x405060, 256)), 0x102030u);
    EXPECT_EQ(uint32_t(RaceCamera::mixColour(0x000000, 0x0000FF, 128)), 0xFF00007Fu);
    EXPECT_EQ(uint32_t(RaceCamera::mixColour(0xFF0000, 0x000001, 128)), 0xFF7F0000u);
    EXPECT_EQ(uint32_t(RaceCamera::brightenColour(0x102030, -32)), 0xFF000010u);
    EXPECT_EQ(uint32_t(RaceCamera::brightenColour(0xF0F0F0, 25)), 0xFFFFFFFFu);
}

TEST_F(RaceCameraTest, GridFrameSlot)
{
    RecordingGraphics rec;
    RaceCamera::drawGridFrame(4, 2, 4096, 10, 20, 1);
    ASSERT_EQ(rec.count("drawScaledFrame"), 1u);
    EXPECT_EQ(rec.of("drawScaledFrame")[0].args, (std::vector<int32_t> { 5, 4096, 4096, 10, 20, 1 }));
}

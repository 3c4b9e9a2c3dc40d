// A raised block whose near end lies behind the near plane: its near corners, its height and the
// ground under it are cut where the block meets depth 40, so what is drawn of it starts there.

#include "game/data/TrackTables.h"
#include "game/race/RaceView.h"
#include "game/render/RenderStatics.h"
#include "game/render/SegmentProjection.h"
#include "game/render/SlopeStrips.h"
#include "tests/game/render/RecordingGraphics.h"
#include "tests/game/render/RenderFixture.h"

using render_test::Element;
using render_test::TrackBuilder;

class BlockNearPlaneTest : public RenderTest { };

TEST_F(BlockNearPlaneTest, ABlockReachingBehindTheEyeIsCutAtTheNearPlaneWithItsHeightsThere)
{
    // A wedge of style 1 (walls, a flat top) over -200..200 on a downhill stretch: 64 high at its
    // near end, rising by 64 to 128 at its far end. The rider at its foot, the eye 100 above the
    // track and its row starting 100 behind the eye.
    TrackBuilder track(40);
    for (int32_t s = 0; s < 40; ++s)
        track.slope[static_cast<size_t>(s)] = 8;
    track.elements[4] = { Element { 0xB001, 0x1010, -200, 200 } };
    track.install();
    makePlayer(4, 144, 0);
    SegmentProjection::projectSegments(true, 4, 0, 0, -100, -100);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    TrackTables::blockTexture = shortArray({ 1, 0 });
    TrackTables::blockTopColour = intArray({ 0, 0x9098A8 });
    TrackTables::blockWallColour = intArray({ 0x604020, 0x505868 });

    // The projected rows: the near one behind the plane, the far one beyond it, and the ground
    // falling between them (otherwise the ground's cut would show nothing).
    const int32_t zn = RaceView::rowZ->get(0), zf = RaceView::rowZ->get(1);
    ASSERT_LT(zn, RenderStatics::kNearPlane);
    ASSERT_GT(zf, RenderStatics::kNearPlane);
    const int32_t y0 = RaceView::rowY->get(0), y1 = RaceView::rowY->get(1), drop = RaceView::rowDrop->get(0);
    ASSERT_NE(y0, y1);
    const int32_t x0 = RaceView::rowX->get(0), x1 = RaceView::rowX->get(1);

    // At the plane, (40 - zn) / (zf - zn) of the way from the near row to the far one, every
    // near value is that part of the way to its far value; the screen scale there is f / 40.
    const int32_t cut = RenderStatics::kNearPlane - zn, span = zf - zn;
    const auto along = [&](int32_t nearValue, int32_t farValue) { return nearValue + (farValue - nearValue) * cut / span; };
    const int32_t ground = along(y0 + drop, y1 + drop);
    const int32_t height = along(64, 128);
    const int32_t f = RaceView::focalLength;
    const auto screenX = [&](int32_t x) { return f * x / RenderStatics::kNearPlane + 320; };
    const auto screenY = [&](int32_t y) { return RaceView::horizonY - f * y / RenderStatics::kNearPlane; };
    const int32_t left = screenX(along(x0 - 200, x1 - 200)), right = screenX(along(x0 + 200, x1 + 200));
    const int32_t top = screenY(ground + height), foot = screenY(ground);
    ASSERT_LT(top, foot);

    RecordingGraphics rec;
    SlopeStrips::paintSlopeStrip(0, 0, -200, 200, -1, 1, false);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // The flat top's near edge lies on the cut line, the front face hangs from it to the ground
    // at the cut: the last thing drawn, 25 levels brighter than the walls.
    const auto triangles = rec.of("fillTriangle");
    ASSERT_EQ(triangles.size(), 6u);
    EXPECT_EQ(triangles[4].args[0], left);
    EXPECT_EQ(triangles[4].args[1], top);
    EXPECT_EQ(triangles[5].args[0], right);
    EXPECT_EQ(triangles[5].args[1], top);
    ASSERT_FALSE(rec.calls.empty());
    EXPECT_EQ(rec.calls.back().op, "fillRect");
    EXPECT_EQ(rec.calls.back().args, (std::vector<int32_t> { left, top, right - left, foot - top }));
    EXPECT_EQ(rec.calls[rec.calls.size() - 2].args[0], 0x697181);
}

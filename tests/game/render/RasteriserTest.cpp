// The triangle path (culling, near clip, projection, the screen reject) and the span rasterisers
// (column and row walks, mirror, flip, bands, clip pre-steps, the scratch limit, 64-bit edges).

#include "game/base/GameState.h"
#include "game/render/RaceCamera.h"
#include "game/render/Rasterisers.h"
#include "game/render/RenderStatics.h"
#include "game/race/RaceView.h"
#include "tests/game/render/RecordingGraphics.h"
#include "tests/game/render/RenderFixture.h"


namespace {

// A 2 x 2 tile: 1 2 / 3 4 (as opaque colours 0xFF000001 ...).
constexpr int32_t kTile = 30;
int32_t texel(int32_t v) { return static_cast<int32_t>(0xFF000000u | uint32_t(v)); }

}

class RasteriserTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        setTile(kTile, 2, 2, { texel(1), texel(2), texel(3), texel(4) });
    }
};

TEST_F(RasteriserTest, TriangleCullAndNearClipCases)
{
    struct Case {
        const char* name;
        int32_t z0, z1, z2;
        size_t fills;
    };
    const Case cases[] = {
        { "all at the near plane", 40, 40, 40, 0 },
        { "one at 40, the others in front", 40, 300, 300, 1 },
        { "vertex 0 behind", 10, 300, 300, 2 },
        { "vertex 1 behind", 300, 10, 300, 2 },
        { "vertex 2 behind", 300, 300, 10, 2 },
        { "vertices 0 and 1 behind", 10, 20, 300, 1 },
        { "vertices 1 and 2 behind", 300, 10, 20, 1 },
        { "vertices 0 and 2 behind", 10, 300, 20, 1 },
        { "all behind", 10, 20, 30, 0 },
        { "all beyond the far limit", 3585, 3585, 3585, 0 },
        { "one at the far limit", 3584, 3585, 3585, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingGraphics rec;
        Rasterisers::fillTriangle(-100, c.z0, -50, 100, c.z1, -50, 0, c.z2, 50, 0x123456, true);
        EXPECT_EQ(rec.count("fillTriangle"), c.fills);
        for (const RecordedCall& call : rec.of("setColor"))
            EXPECT_EQ(call.args[0], 0x123456);
    }
}

TEST_F(RasteriserTest, OneVertexBehindSplitsAtDepth40)
{
    // Vertex 0 at (-200, 0, 0) behind; 1 at (200, 400, 0); 2 at (-200, 400, 400). On the near
    // plane: P01 = (-160, 40, 0), P02 = (-200, 40, 40). Split (P01, P02, v2) first, then
    // (P01, v1, v2).
    RecordingGraphics rec;
    Rasterisers::fillTriangle(-200, 0, 0, 200, 400, 0, -200, 400, 400, 0xFF, true);
    const auto fills = rec.of("fillTriangle");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].args, (std::vector<int32_t> { -320, 340, -480, 180, 240, 180 }));
    EXPECT_EQ(fills[1].args, (std::vector<int32_t> { -320, 340, 400, 340, 240, 180 }));
    // The unclipped input is kept as the previous record.
    EXPECT_EQ(RenderStatics::previousTriangle->get(1), 0);
}

TEST_F(RasteriserTest, ProjectionIsNotReusedAcrossAFrame)
{
    RecordingGraphics rec;
    Rasterisers::fillTriangle(0, 100, 0, 100, 100, 0, 0, 100, 100, 1, true);
    RaceView::horizonY = 300; // the next frame's horizon
    Rasterisers::projectionCacheValid = 0;
    Rasterisers::fillTriangle(0, 100, 0, 100, 100, 0, 0, 100, 100, 1, true);
    const auto fills = rec.of("fillTriangle");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].args[1], 340);
    EXPECT_EQ(fills[1].args[1], 300);
}

TEST_F(RasteriserTest, ScreenRejectIsStrict)
{
    RecordingGraphics rec;
    Rasterisers::fillTriangleClipped(640, 0, 640, 10, 640, 20);
    Rasterisers::fillTriangleClipped(641, 0, 642, 10, 700, 20);
    Rasterisers::fillTriangleClipped(-1, 0, -2, 10, -3, 20);
    Rasterisers::fillTriangleClipped(0, 481, 10, 490, 20, 500);
    EXPECT_EQ(rec.count("fillTriangle"), 1u);
}

TEST_F(RasteriserTest, QuadColumnWalk)
{
    // A 4 x 4 square of the 2 x 2 tile. Texture steps are half a texel and sampled rounded:
    // u = 0, 0.5, 1, 1.5 read columns 0, 1, 1, 1 (clamped); v likewise rows 0, 1, 1, 1.
    const std::vector<int32_t> plain = { texel(1), texel(2), texel(2), texel(2), texel(3), texel(4), texel(4), texel(4),
                                         texel(3), texel(4), texel(4), texel(4), texel(3), texel(4), texel(4), texel(4) };
    // Mirrored: u = 1.5, 1, 0.5, 0 read columns 1, 1, 1, 0.
    const std::vector<int32_t> mirrored = { texel(2), texel(2), texel(2), texel(1), texel(4), texel(4), texel(4), texel(3),
                                            texel(4), texel(4), texel(4), texel(3), texel(4), texel(4), texel(4), texel(3) };
    struct Case {
        const char* name;
        int32_t x0, x1, flags;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        { "plain", 10, 14, 0, plain },
        { "columns exchanged", 14, 10, 0, plain },
        { "mirrored", 10, 14, 1, mirrored },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingGraphics rec;
        Rasterisers::rasterizeQuad(kTile, c.x0, 20, c.x1, 20, c.x1, 24, c.x0, 24, c.flags);
        const auto blits = rec.of("drawRGB");
        ASSERT_EQ(blits.size(), 1u);
        EXPECT_EQ(blits[0].args, (std::vector<int32_t> { 0, 4, 10, 20, 4, 4, 1 }));
        EXPECT_EQ(blits[0].pixels, c.expected);
    }
}

TEST_F(RasteriserTest, QuadOutsideItsEdgesIsTransparentAndClipPreStepsTheEdges)
{
    // A quad from x = -2 to 4 whose top falls from y 0 to 6 over the 6 columns (1 per column),
    // bottom at 6: the two columns left of the screen are pre-stepped.
    RecordingGraphics rec;
    Rasterisers::rasterizeQuad(kTile, -2, 0, 4, 6, 4, 6, -2, 6, 0);
    const auto blits = rec.of("drawRGB");
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].args, (std::vector<int32_t> { 0, 4, 0, 0, 4, 6, 1 }));
    // Column c (screen x) has its top at 2 + c: rows above are 0.
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t k = 0; k < 6; ++k)
            EXPECT_EQ(blits[0].pixels[k * 4 + c] == 0, k < 2 + c) << "column " << c << " row " << k;
}

TEST_F(RasteriserTest, ZeroHeightColumnLeavesTheTextureWhereItStood)
{
    // Column 0 has no height; the texture then starts at u = 0 in column 1 (a one-step shift).
    RecordingGraphics rec;
    Rasterisers::rasterizeQuad(kTile, 0, 0, 2, 0, 2, 2, 0, 0, 0);
    // bottom: 0 at column 0 rising by 1 per column to 2 at column 2.
    const auto blits = rec.of("drawRGB");
    ASSERT_EQ(blits.size(), 1u);
    const std::vector<int32_t>& px = blits[0].pixels; // 2 x 2
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[1], texel(1)); // u did not advance over column 0
}

TEST_F(RasteriserTest, TrapezoidRowWalkFlipAndBand)
{
    struct Case {
        const char* name;
        int32_t vStart, vExtent, flags;
        std::vector<int32_t> expected; // 2 x 4 block
    };
    const Case cases[] = {
        // v = 0, 0.5, 1, 1.5 (rounded, clamped) reads rows 0, 1, 1, 1; flipped 1.5 .. 0 reads 1, 1, 1, 0.
        { "whole tile", 0, 4096, 0, { texel(1), texel(2), texel(3), texel(4), texel(3), texel(4), texel(3), texel(4) } },
        { "flipped", 0, 4096, 2, { texel(3), texel(4), texel(3), texel(4), texel(3), texel(4), texel(1), texel(2) } },
        { "lower half band", 2048, 2048, 0, { texel(3), texel(4), texel(3), texel(4), texel(3), texel(4), texel(3), texel(4) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingGraphics rec;
        // bottom-left (5, 14), top-left (5, 10), top-right (7, 10), bottom-right (7, 14).
        Rasterisers::rasterizeTrapezoid(kTile, c.vStart, c.vExtent, 5, 14, 5, 10, 7, 10, 7, 14, c.flags);
        const auto blits = rec.of("drawRGB");
        ASSERT_EQ(blits.size(), 1u);
        EXPECT_EQ(blits[0].args, (std::vector<int32_t> { 0, 2, 5, 10, 2, 4, 1 }));
        EXPECT_EQ(blits[0].pixels, c.expected);
    }
}

TEST_F(RasteriserTest, ScratchLimitAndDegenerateOrMissingInput)
{
    RecordingGraphics rec;
    Rasterisers::rasterizeQuad(kTile, 0, 0, 255, 0, 255, 255, 0, 255, 0);
    EXPECT_EQ(rec.count("drawRGB"), 1u) << "255 x 255 is drawn";
    rec.clear();
    Rasterisers::rasterizeQuad(kTile, 0, 0, 256, 0, 256, 255, 0, 255, 0);
    Rasterisers::rasterizeTrapezoidFull(kTile, 0, 255, 0, 0, 256, 0, 256, 255, 0);
    Rasterisers::rasterizeQuad(kTile, 5, 0, 5, 0, 5, 10, 5, 10, 0);       // no width
    Rasterisers::rasterizeQuad(kTile, 700, 0, 800, 0, 800, 10, 700, 10, 0); // off-screen
    Rasterisers::rasterizeTrapezoidFull(kTile, 0, 10, 0, 10, 10, 10, 10, 10, 0); // no height
    Rasterisers::rasterizeQuad(31, 0, 0, 10, 0, 10, 10, 0, 10, 0);        // empty slot
    Rasterisers::rasterizeQuad(5000, 0, 0, 10, 0, 10, 10, 0, 10, 0);      // outside the tables
    EXPECT_EQ(rec.count("drawRGB"), 0u);
    EXPECT_TRUE(logged("Texture 5000 is outside the tile table"));
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(RasteriserTest, HugeCoordinatesStepIn64Bits)
{
    // A wall just in front of the eye: the left column 100,000 pixels off-screen, its edges a
    // million pixels tall. 32-bit pre-steps would wrap; the block must follow the true edges.
    const int32_t x0 = -100000, x1 = 100, y0 = -1000000, y1 = 0, y2 = 200, y3 = 1000000;
    RecordingGraphics rec;
    Rasterisers::rasterizeQuad(kTile, x0, y0, x1, y1, x1, y2, x0, y3, 0);
    const auto blits = rec.of("drawRGB");
    ASSERT_EQ(blits.size(), 1u);
    ASSERT_EQ(blits[0].args, (std::vector<int32_t> { 0, 100, 0, 0, 100, 480, 1 }));
    // The edges step by their 12-bit slopes (truncated) from the left column: exact in 64 bits.
    const int64_t w = int64_t(x1) - x0;
    const int64_t dTop = ((int64_t(y1) - y0) * 4096) / w, dBottom = ((int64_t(y2) - y3) * 4096) / w;
    for (int32_t c = 0; c < 100; c += 9) {
        const double top = y0 + double(dTop * (c - x0)) / 4096, bottom = y3 + double(dBottom * (c - x0)) / 4096;
        ASSERT_LT(top, 0) << c;
        ASSERT_GT(bottom, 200) << c;
        for (int32_t k = 0; k < 480; k += 7) {
            const int32_t px = blits[0].pixels[k * 100 + c];
            if (k < bottom - 2) {
                EXPECT_NE(px, 0) << c << "," << k;
            } else if (k > bottom + 2) {
                EXPECT_EQ(px, 0) << c << "," << k;
            }
        }
    }
}

TEST_F(RasteriserTest, BlitLandsUnderTheTranslation)
{
    RenderStatics::cameraOffsetX = 0;
    RenderStatics::cameraOffsetY = 0;
    RaceCamera::setCameraTranslation(3, -7);
    javax_microedition_lcdui_Graphics* g = GameState::currentGraphics;
    EXPECT_EQ(g->getTranslateX(), 3);
    EXPECT_EQ(g->getTranslateY(), -7);
    RaceCamera::setCameraTranslation(0, 0);
    EXPECT_EQ(g->getTranslateX(), 0);
    EXPECT_EQ(g->getTranslateY(), 0);
}

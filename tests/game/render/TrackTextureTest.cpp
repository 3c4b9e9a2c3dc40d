// The pre-scaled track texture (width classes, mirrored halves, both textures' placement) and the
// textured rows (class choice and centring, texture alternation, zone rows, second-pass skips,
// the running limit and the row clips).

#include "game/data/TrackTables.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderStatics.h"
#include "game/render/TrackTexture.h"
#include "game/race/RaceView.h"
#include "tests/game/render/RecordingGraphics.h"
#include "tests/game/render/RenderFixture.h"

using render_test::TrackBuilder;

namespace {

// Row r's near edge.
void setRow(int32_t r, int32_t segment, int32_t x, int32_t y, int32_t width)
{
    RenderStatics::rowSegment->set(r, segment);
    RenderStatics::rowScreenX->set(r, x);
    RenderStatics::rowScreenY->set(r, y);
    RenderStatics::rowScreenWidth->set(r, width);
}

}

class TrackTextureTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        TrackBuilder(16).install();
        installSnowTexture();
        // All rows invisible unless a test sets them.
        for (int32_t r = 0; r < 31; ++r)
            RenderStatics::rowScreenWidth->set(r, 0);
    }
};

TEST_F(TrackTextureTest, WidthClassesAndPackedHalves)
{
    IntArray* widths = RenderStatics::trackTextureWidths;
    EXPECT_EQ(widths->get(0), 4);
    EXPECT_EQ(widths->get(6), 100);
    EXPECT_EQ(widths->get(125), 2004);
    EXPECT_EQ(widths->get(126), 0);

    // Class 6 of texture 0: rows 12 and 13, 50 pixels from x = 0, equal to the resampled line.
    IntArray* line = IntArray::create(200);
    const int32_t row = ((256000 / 100) * 21 / 64) % 22;
    TrackTexture::scaleTextureRow(static_cast<IntArray*>(static_cast<ObjectArray*>(RenderStatics::textureSources->get(0))->get(0)), line, 100, row, 2, 0,
                                  0);
    IntArray* stored = IntArray::create(100);
    RenderStatics::trackTextureImage->getRGB(stored, 0, 50, 0, 12, 50, 2);
    for (int32_t i = 0; i < 50; i += 7) {
        // The line is mirrored about its centre; the image holds it in RGB565.
        EXPECT_EQ(line->get(i), line->get(99 - i));
        EXPECT_EQ(stored->get(i) & 0xF8FCF8, line->get(i) & 0xF8FCF8) << i;
        EXPECT_EQ(stored->get(50 + i) & 0xF8FCF8, line->get(100 + i) & 0xF8FCF8) << i;
    }
    // Rows 250 and 251 hold texture 0 of class 125 (1002 pixels from x = 0) and texture 1 of
    // class 0 (2 pixels, right-aligned): together the whole 1004.
    IntArray* probe = IntArray::create(1004 * 2);
    RenderStatics::trackTextureImage->getRGB(probe, 0, 1004, 0, 250, 1004, 2);
    for (int32_t i = 0; i < 1004 * 2; ++i)
        ASSERT_NE(probe->get(i) & 0xFFFFFF, 0) << i;
}

TEST_F(TrackTextureTest, ZeroDepthDivisorIsRefused)
{
    TrackTables::trackSceneParams->set(8, 0);
    RenderStatics::trackTextureWidths = IntArray::create(252);
    TrackTexture::prerenderTrackTexture(0);
    EXPECT_TRUE(logged("Track texture depth divisor is 0"));
    EXPECT_EQ(RenderStatics::trackTextureWidths->get(0), 0);
}

TEST_F(TrackTextureTest, LineTakesTheClassNotWiderAndIsCentred)
{
    // Row 0 of segment 0 from y 400 to 398, 110 pixels wide at x 265: class 6 (100 wide),
    // shifted right by 5.
    setRow(0, 0, 265, 400, 110);
    setRow(1, 1, 265, 398, 110);
    RecordingGraphics rec;
    TrackTexture::paintTrackRows(true);
    const auto regions = rec.of("drawRegion");
    ASSERT_EQ(regions.size(), 4u); // lines 400 and 398, two halves each
    EXPECT_EQ(regions[0].args, (std::vector<int32_t> { 0, 12, 50, 2, 0, 270, 400, 20 }));
    EXPECT_EQ(regions[1].args, (std::vector<int32_t> { 0, 12, 50, 2, 2, 320, 400, 20 }));
    EXPECT_EQ(regions[2].args[6], 398);
    EXPECT_EQ(RaceView::trackTopY, 398);
    EXPECT_EQ(RenderStatics::rowClipLimit->get(0), 480);
    EXPECT_EQ(RenderStatics::rowClipLimit->get(1), 398);
}

TEST_F(TrackTextureTest, TexturesAlternateByTheRowCounterAndZoneRowsOnlyRaiseTheLimit)
{
    // The camera on segment 2: the first row's counter is 2, which uses texture 1 (bit 2 of
    // 0xD4): its class 6 half lies at x 1004 - 50 in rows 2 x (125 - 6).
    RaceView::cameraSegment = 2;
    setRow(0, 2, 265, 400, 110);
    setRow(1, 3, 265, 396, 110);
    setRow(2, 4, 265, 392, 110);
    TrackTables::segmentFlags->set(3, 0x4000);
    RecordingGraphics rec;
    TrackTexture::paintTrackRows(true);
    const auto regions = rec.of("drawRegion");
    ASSERT_EQ(regions.size(), 6u); // 3 lines of row 0; row 1 (zone) draws nothing
    EXPECT_EQ(regions[0].args, (std::vector<int32_t> { 954, 238, 50, 2, 0, 270, 400, 20 }));
    EXPECT_EQ(regions[1].args, (std::vector<int32_t> { 954, 238, 50, 2, 2, 320, 400, 20 }));
    EXPECT_EQ(RenderStatics::rowClipLimit->get(2), 392);
    EXPECT_EQ(RaceView::trackTopY, 392);
}

TEST_F(TrackTextureTest, SecondPassSkipsRowsTheMainPassPainted)
{
    setRow(0, 5, 265, 400, 110);
    setRow(1, 6, 265, 396, 110);
    setRow(15, 5, 265, 400, 110);
    setRow(16, 7, 265, 396, 110);
    for (int32_t r = 17; r < 29; ++r)
        RenderStatics::rowSegment->set(r, 50 + r);
    RecordingGraphics rec;
    TrackTexture::paintTrackRows(false);
    EXPECT_EQ(rec.count("drawRegion"), 0u);
    EXPECT_EQ(RaceView::trackTopY, 396);
}

TEST_F(TrackTextureTest, TextureAndCentringFollowTheRowCounterNotTheSegmentShown)
{
    // A narrower segment 10 on the right branch; the eye 200 right of the centre line.
    TrackBuilder track(16);
    track.halfWidth[10] = 400;
    track.install();
    installSnowTexture();
    for (int32_t r = 0; r < 31; ++r)
        RenderStatics::rowScreenWidth->set(r, 0);
    RaceView::cameraSegment = 0;
    RaceCamera::cameraX = 200;
    // The second pass shares the camera's segment with the main pass (skipped: the counter stays
    // at 0), then shows segment 10. Segment 10 would take texture 1 (bit 2 of 0xD4) and centre by
    // its half-width 400 (200 x -10 / 800 = -2); the counter 0 takes texture 0 and centres by
    // segment 0's 800 (-1): the 110-pixel line of class 6 starts at 265 + 1 + 5.
    setRow(0, 0, 265, 400, 110);
    setRow(1, 1, 265, 396, 110);
    setRow(15, 0, 265, 400, 110);
    setRow(16, 10, 265, 396, 110);
    setRow(17, 11, 265, 392, 110);
    for (int32_t r = 18; r < 29; ++r)
        RenderStatics::rowSegment->set(r, 12);
    RecordingGraphics rec;
    TrackTexture::paintTrackRows(false);
    const auto regions = rec.of("drawRegion");
    ASSERT_FALSE(regions.empty());
    EXPECT_EQ(regions[0].args, (std::vector<int32_t> { 0, 12, 50, 2, 0, 271, 394, 20 }));
}

TEST_F(TrackTextureTest, WidthsOutsideTheClassesTakeTheNearest)
{
    // A row narrowing from 6 to 2 pixels: its last lines fall below class 0.
    setRow(0, 0, 300, 420, 6);
    setRow(1, 1, 302, 410, 2);
    RecordingGraphics rec;
    TrackTexture::paintTrackRows(true);
    EXPECT_GT(rec.count("drawRegion"), 0u);
    for (const RecordedCall& c : rec.of("drawRegion"))
        EXPECT_TRUE(c.args[1] == 0 || c.args[1] == 250) << c;
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

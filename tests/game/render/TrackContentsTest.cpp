// What stands on the track: blocks and ramps (visibility, wall order, flat and textured tops,
// the brightened front face, the ramp's four bands), track models (record kinds, range, flip,
// fog, animated records, missing tiles, a flipped zone wall) and the per-row painter's clips.

#include "game/data/TrackTables.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/render/EntityPainting.h"
#include "game/render/RaceCamera.h"
#include "game/render/RenderDraw.h"
#include "game/render/RenderMath.h"
#include "game/render/Rasterisers.h"
#include "game/render/RenderStatics.h"
#include "game/render/RowPainter.h"
#include "game/render/SegmentProjection.h"
#include "game/render/SlopeStrips.h"
#include "game/render/TrackModels.h"
#include "game/race/RaceView.h"
#include "tests/game/render/RecordingGraphics.h"
#include "tests/game/render/RenderFixture.h"

#include "platform/lcdui/PixelFormat.h"

#include <array>

using render_test::Element;
using render_test::TrackBuilder;

namespace {

ShortArray* record(const std::vector<int32_t>& values) { return shortArray(values); }

// Model 0 made of the records given.
void setModel(const std::vector<ShortArray*>& records)
{
    ObjectArray* list = ObjectArray::create(static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        list->set(static_cast<int32_t>(i), records[i]);
    ObjectArray* templates = ObjectArray::create(1);
    templates->set(0, list);
    TrackTables::elementTemplates = templates;
    TrackTables::elementTemplateSizes = shortArray({ static_cast<int32_t>(records.size()) });
}

}

class TrackContentsTest : public RenderTest {
protected:
    // A straight flat track, one element per test on segment 6 (row 2), the eye 300 above it;
    // both passes projected from the same start so rows 15..28 exist too.
    void projectWith(const std::vector<Element>& elements, int32_t playerLateral = 0)
    {
        TrackBuilder track(40);
        track.elements[6] = elements;
        track.install();
        makePlayer(5, 144, playerLateral);
        SegmentProjection::projectSegments(true, 4, 0, 0, -100, -300);
        SegmentProjection::projectSegments(false, 4, 0, 0, -100, -300);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        TrackTables::blockTexture = shortArray({ 1, 0 });
        TrackTables::blockTopColour = intArray({ 0, 0x9098A8 });
        TrackTables::blockWallColour = intArray({ 0x604020, 0x505868 });
        setTile(27, 2, 2, { -1, -1, -1, -1 });
        setTile(28, 2, 2, { -1, -1, -1, -1 });
    }
};

TEST_F(TrackContentsTest, FlatTopBlockWallsAndFrontFace)
{
    for (const int32_t lateral : { -600, 600 }) {
        SCOPED_TRACE(lateral);
        projectWith({ Element { 0xB001, 0x1000, -200, 200 } }, lateral); // a box 64 high
        RecordingGraphics rec;
        SlopeStrips::paintSlopeStrip(0, 2, -200, 200, -1, 1, false);
        EXPECT_EQ(rec.count("drawRGB"), 0u) << "a flat top touches no texture";
        const auto triangles = rec.of("fillTriangle");
        ASSERT_EQ(triangles.size(), 6u); // two walls and the top, two triangles each
        // With the player left of the block the right wall (x > 320) comes first.
        EXPECT_EQ(triangles[0].args[0] > 320, lateral < -200);
        // The front face last, 25 levels brighter than the walls.
        ASSERT_FALSE(rec.calls.empty());
        EXPECT_EQ(rec.calls.back().op, "fillRect");
        EXPECT_EQ(rec.calls[rec.calls.size() - 2].args[0], 0x697181);
        const auto colours = rec.of("setColor");
        EXPECT_EQ(colours[0].args[0], 0x505868);
        EXPECT_EQ(colours[1].args[0], 0x9098A8);
    }
}

TEST_F(TrackContentsTest, TexturedTopRampBandsAndInvisibleRows)
{
    projectWith({ Element { 0xA000, 0, -200, 200, 10, 30 } });
    RecordingGraphics rec;
    SlopeStrips::paintSlopeStrip(0, 2, -200, 200, 0, 0x4870B0, true);
    EXPECT_EQ(rec.count("drawRGB"), 4u) << "the ramp top is four bands of one tile";
    // In order: the far face (a rectangle and its two outward-leaning triangles), the side walls
    // (two triangles each, the left one first: the player is not left of the ramp), then the top
    // from its near band to its far one. Its base is 0, so it has no front face.
    std::vector<RecordedCall> drawn;
    for (const RecordedCall& c : rec.calls)
        if (c.op != "setColor")
            drawn.push_back(c);
    const std::vector<std::string> order { "fillRect", "fillTriangle", "fillTriangle", "fillTriangle", "fillTriangle",
                                           "fillTriangle", "fillTriangle", "drawRGB", "drawRGB", "drawRGB", "drawRGB" };
    ASSERT_EQ(drawn.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(drawn[i].op, order[i]) << "call " << i;
    const auto& face = drawn[0].args; // x, y, width, height
    const int32_t farLeft = face[0], farRight = face[0] + face[2], yf = face[1], yb = face[1] + face[3];
    EXPECT_LT(yf, yb);
    const auto& leftLean = drawn[1].args;
    const auto& rightLean = drawn[2].args;
    const int32_t wf = farLeft - leftLean[4];
    EXPECT_GT(wf, 0) << "a ramp's far face leans outwards";
    EXPECT_EQ(leftLean, (std::vector<int32_t> { farLeft, yf, farLeft, yb, farLeft - wf, yb }));
    EXPECT_EQ(rightLean, (std::vector<int32_t> { farRight, yf, farRight, yb, farRight + wf, yb }));
    for (int32_t t = 3; t <= 4; ++t)
        EXPECT_LT(drawn[static_cast<size_t>(t)].args[0], 320) << "the left wall first";
    for (int32_t t = 5; t <= 6; ++t)
        EXPECT_GT(drawn[static_cast<size_t>(t)].args[0], 320);
    for (size_t band = 8; band < 11; ++band)
        EXPECT_LT(drawn[band].args[3], drawn[band - 1].args[3]) << "bands from near to far";
    rec.clear();
    SlopeStrips::paintSlopeStrip(0, 2, -200, 200, 1, 0x604020, false);
    EXPECT_EQ(rec.count("drawRGB"), 1u);
    rec.clear();
    SlopeStrips::paintSlopeStrip(0, 27, -200, 200, 1, 0x604020, false); // the far row would be 28
    RaceView::rowZ->set(3, 40);
    SlopeStrips::paintSlopeStrip(0, 2, -200, 200, 1, 0x604020, false); // far end nearer than 41
    EXPECT_TRUE(rec.calls.empty());
}

// A kicker whose near end lies behind the eye: the rider at its foot, the eye 100 above the
// track and the ramp's row starting 100 behind it, so its quarter lines lie at depths -100, -36,
// 28 and 92 and its far end at 156. The tile gives each quarter of the ramp its own colour.
TEST_F(TrackContentsTest, RampReachingBehindTheEyeStartsAtTheNearPlane)
{
    TrackBuilder track(40);
    track.elements[4] = { Element { 0xA000, 0, -200, 200, 10, 10, 1 } }; // no walls
    track.install();
    makePlayer(4, 144, 0);
    SegmentProjection::projectSegments(true, 4, 0, 0, -100, -100);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    ASSERT_LT(RaceView::rowZ->get(0), 0);
    // Tile rows from the far quarter (top) to the near quarter (bottom), four rows each.
    const std::array<uint32_t, 4> quarter { 0xFF2040E0, 0xFF20C040, 0xFFE0A020, 0xFFC02020 };
    std::vector<int32_t> tile;
    for (int32_t row = 0; row < 16; ++row)
        tile.push_back(static_cast<int32_t>(quarter[row / 4]));
    setTile(27, 1, 16, tile);
    RecordingGraphics rec;
    SlopeStrips::paintSlopeStrip(0, 0, -200, 200, 0, 0x4870B0, true);

    IntArray* px = IntArray::create(640 * 480);
    backBuffer->getRGB(px, 0, 640, 0, 0, 640, 480);
    const auto screen = [](uint32_t argb) { return static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(argb & 0xFFFFFF)) & 0xFFFFFF); };
    std::array<int32_t, 4> count {};
    int32_t lowest = -1;
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            const int32_t c = px->get(y * 640 + x) & 0xFFFFFF;
            for (size_t q = 0; q < 4; ++q) {
                if (c == screen(quarter[q])) {
                    ++count[q];
                    lowest = std::max(lowest, y);
                }
            }
        }
    }
    EXPECT_EQ(count[3], 0) << "the near quarter lies wholly behind the eye";
    EXPECT_EQ(count[2], 0) << "so does the second quarter (depths -36 to 28)";
    EXPECT_GT(count[1], 0) << "the third quarter crosses the near plane and is drawn from there";
    EXPECT_GT(count[0], 0);
    // The third quarter rises from 88 to 132 above the track between depths 28 and 92; at depth
    // 40 it stands 96 high, 4 below the eye, which the near plane's scale (4) puts 16 below the
    // horizon.
    EXPECT_LE(lowest, 340 + 16) << "nothing is drawn nearer than the near plane";
}

TEST_F(TrackContentsTest, ModelRangeFlipAndFog)
{
    projectWith({ Element { 0x3000, 0 } });
    // Palette entry 1 of a kind-5 record, then a triangle drawn in the nearest 90 %.
    setModel({ record({ 8, 0, 1, 0, 1 }), record({ 5, 10, 20, 30, 200, 100, 50 }),
               record({ 2, 100, 0, 0, 200, 0, 0, 150, 80, 1, 90 }) });
    struct Case {
        int32_t row;
        bool flip;
        int32_t fog;
        size_t fills;
    };
    const Case cases[] = { { 2, false, 0, 1 }, { 24, false, 0, 1 }, { 25, false, 0, 0 }, { 2, true, 0, 1 }, { 2, false, 128, 1 } };
    std::vector<int32_t> plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Rasterisers::projectionCacheValid = 0;
        RecordingGraphics rec;
        TrackModels::drawTrackSegment(0, c.row, 0, c.flip, c.fog, false);
        const auto fills = rec.of("fillTriangle");
        ASSERT_EQ(fills.size(), c.fills);
        if (fills.empty())
            continue;
        const int32_t colour = rec.of("setColor").back().args[0];
        if (c.fog == 0)
            EXPECT_EQ(colour, 0xC86432);
        else
            EXPECT_EQ(colour, RaceCamera::mixColour(TrackTables::trackTintColour2, 0xC86432, 128) & 0xFFFFFF);
        if (c.row == 2 && !c.flip && c.fog == 0)
            plain = fills[0].args;
        if (c.flip) {
            ASSERT_EQ(plain.size(), 6u);
            for (int32_t v = 0; v < 3; ++v) {
                EXPECT_EQ(fills[0].args[2 * v], 640 - plain[2 * v]) << "mirrored about the centre line";
                EXPECT_EQ(fills[0].args[2 * v + 1], plain[2 * v + 1]);
            }
        }
    }
}

TEST_F(TrackContentsTest, AnimatedRecordsWakeNearerThanRow21)
{
    projectWith({ Element { 0x3000, 0 } });
    ShortArray* shift = record({ 6, 0, 40, 0, 0, 0, 0 });
    ShortArray* height = record({ 7, 0, 30, 0, 0, 0, 1 }); // start flag set: stays asleep
    ShortArray* palette = record({ 8, 0, 0, 0, 0 });
    setModel({ shift, height, palette });
    TrackModels::drawTrackSegment(0, 21, 0, false, 0, false);
    EXPECT_EQ(shift->get(5), 0);
    EXPECT_EQ(palette->get(3), 0);
    TrackModels::drawTrackSegment(0, 20, 0, false, 0, false);
    EXPECT_EQ(shift->get(5), 1);
    EXPECT_EQ(height->get(5), 0);
    EXPECT_EQ(palette->get(3), 1);
}

TEST_F(TrackContentsTest, WallQuadWithAMissingTileIsSkipped)
{
    projectWith({ Element { 0x3000, 0 } });
    // A wall along the left edge from quarter 0 to quarter 2, 200 high: texture 0 (tile 27), then
    // texture 250, whose tile (26) no loader fills.
    const std::vector<int32_t> wall = { 14, -300, 200, -300, 0x2000 | 200, -300, 0x2000, -300, 0, 100 };
    for (const int32_t texture : { 0, 250 }) {
        SCOPED_TRACE(texture);
        setModel({ record({ 12, texture }), record(wall) });
        RecordingGraphics rec;
        TrackModels::drawTrackSegment(0, 2, 0, false, 0, false);
        EXPECT_EQ(rec.count("drawRGB"), texture == 0 ? 1u : 0u);
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
    }
}

TEST_F(TrackContentsTest, RowPainterClipsOthersButNeverThePlayer)
{
    projectWith({});
    giveRidersLooks();
    for (int32_t r = 0; r < 30; ++r) {
        RenderStatics::rowClipLimit->set(r, 350);
        RenderStatics::rowClipLeft->set(r, 0);
        RenderStatics::rowClipWidth->set(r, 640);
    }
    // Row 2 lists an opponent (a 40 x 100 block, x 280..320, y 320..420) and then the player
    // (24 x 60, x 288..312, y 300..360) in front of it; both reach below the row's clip at 350.
    cEntity* player = RaceStatics::player;
    player->screenX = 300;
    player->screenY = 360;
    cEntity* other = makeEntity(cEntity::kOpponent, 6, 50);
    other->screenX = 300;
    other->screenY = 420;
    other->scale = 4096;
    auto* list = static_cast<ObjectArray*>(RenderStatics::rowEntities->get(2));
    list->set(0, other);
    list->set(1, player);
    RenderStatics::rowEntityCount->set(2, 2);
    // An entity in row 12 is never painted without a second pass.
    cEntity* far = makeEntity(cEntity::kOpponent, 16, 50);
    far->screenX = 500;
    far->screenY = 300;
    far->scale = 4096;
    static_cast<ObjectArray*>(RenderStatics::rowEntities->get(12))->set(0, far);
    RenderStatics::rowEntityCount->set(12, 1);
    RowPainter::paintSegments(false);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    const auto pixel = [&](int32_t x, int32_t y) {
        IntArray* px = IntArray::create(1);
        backBuffer->getRGB(px, 0, 1, x, y, 1, 1);
        return px->get(0) & 0xFFFFFF;
    };
    const auto screen = [](uint32_t rgb) { return static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(rgb)) & 0xFFFFFF); };
    EXPECT_EQ(pixel(284, 345), screen(0x2050D0)) << "the opponent above the row's clip";
    EXPECT_EQ(pixel(284, 360), 0) << "the opponent is clipped to its row";
    EXPECT_EQ(pixel(300, 340), screen(0xD02020)) << "the player is painted after the opponent";
    EXPECT_EQ(pixel(300, 355), screen(0xD02020)) << "the player is not clipped to its row";
    EXPECT_EQ(pixel(500, 250), 0) << "row 12 is not painted";
}

namespace {

// The smallest rectangle {left, top, right, bottom} (inclusive) of the back buffer's lines
// fromY..toY holding `rgb` as the screen stores it; left > right when there is none.
std::array<int32_t, 4> boundsOf(javax_microedition_lcdui_Image* image, uint32_t rgb, int32_t fromY = 0, int32_t toY = 479)
{
    const int32_t want = static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(rgb)) & 0xFFFFFF);
    IntArray* px = IntArray::create(640 * 480);
    image->getRGB(px, 0, 640, 0, 0, 640, 480);
    std::array<int32_t, 4> b { 640, 480, -1, -1 };
    for (int32_t y = fromY; y <= toY; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            if ((px->get(y * 640 + x) & 0xFFFFFF) != want)
                continue;
            b[0] = std::min(b[0], x);
            b[1] = std::min(b[1], y);
            b[2] = std::max(b[2], x);
            b[3] = std::max(b[3], y);
        }
    }
    return b;
}

}

TEST_F(TrackContentsTest, PlacedObjectsAreDrawnOverWhatARiderMeets)
{
    // Placement 0: an upright object at -300 (a 10 x 20 red frame whose origin is its foot, in
    // the middle); placement 1: a patch 200 wide at 300 (a green tile). Both on segment 6, row 2.
    projectWith({ Element { 0x1800 | 0 }, Element { 0x1800 | 1 } });
    for (int32_t r = 0; r < 30; ++r) {
        RenderStatics::rowClipLimit->set(r, 480);
        RenderStatics::rowClipLeft->set(r, 0);
        RenderStatics::rowClipWidth->set(r, 640);
    }
    TrackTables::placementX = intArray({ -300, 300 });
    TrackTables::placementKind = intArray({ 0, 1 });
    TrackTables::objectKindWidth = intArray({ 120, 200 });
    TrackTables::objectKindEffect = intArray({ 0, 2 });
    TrackTables::objectKindHeight = intArray({ 0, 0 });
    TrackTables::objectZoom = 60;
    setTile(175, 10, 20, std::vector<int32_t>(200, static_cast<int32_t>(0xFFD02020u)));
    auto* offsets = static_cast<ByteArray*>(CachedFrames::textureSizes->get(175));
    offsets->set(2, -5);
    offsets->set(3, -20);
    setTile(176, 4, 4, std::vector<int32_t>(16, static_cast<int32_t>(0xFF20C040u)));
    RowPainter::paintSegments(false);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);

    const int32_t r = 2;
    const int32_t scale = RenderStatics::rowScale->get(r), z = RaceView::rowZ->get(r);
    const auto screenX = [&](int32_t lateral) { return (((lateral + RaceView::rowX->get(r)) * scale) >> 12) + 320; };
    const int32_t groundY = RaceView::horizonY - ((RaceView::rowY->get(r) * scale) >> 12);
    // Upright: the frame at the placed-object scale of the depth, (300 + zoom) x 100 / 32 over
    // the depth, whatever the kind's width; its offsets put its foot on the placement's ground.
    const auto upright = boundsOf(backBuffer, 0xD02020);
    const int32_t sc = ((360 << 12) * 100 / z) >> 5;
    ASSERT_GT(sc, 4096);
    const auto scaled = [&](int32_t v) { return (v * sc + 2048) >> 12; };
    EXPECT_EQ(upright[2] - upright[0] + 1, scaled(10));
    EXPECT_EQ(upright[3] - upright[1] + 1, scaled(20));
    EXPECT_EQ(upright[0], screenX(-300) + scaled(-5));
    EXPECT_EQ(upright[1], groundY + scaled(-20));
    // The patch: along its near edge it spans 300 - 100 .. 300 + 100.
    const auto patch = boundsOf(backBuffer, 0x20C040);
    EXPECT_NEAR(patch[3], groundY, 2);
    const auto nearEdge = boundsOf(backBuffer, 0x20C040, patch[3] - 1, patch[3]);
    EXPECT_NEAR(nearEdge[0], screenX(200), 2);
    EXPECT_NEAR(nearEdge[2], screenX(400), 2);
}

TEST_F(TrackContentsTest, ATrackObjectDrawsNothing)
{
    // Kinds 0 and 1 have pictures.
    TrackTables::objectKindWidth = intArray({ 120, 120 });
    setTile(175, 10, 20, std::vector<int32_t>(200, static_cast<int32_t>(0xFFD02020u)));
    setTile(176, 10, 20, std::vector<int32_t>(200, static_cast<int32_t>(0xFFD02020u)));
    struct Case {
        const char* name;
        bool active;
        int32_t followTimer;
    };
    const Case cases[] = {
        { "active, with a start value", true, 100 },
        { "active, none", true, -1 },
        { "loose, with a start value", false, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderDraw::setClip(render::graphics(), 0, 0, 640, 480);
        RenderDraw::setColor(render::graphics(), 0);
        RenderDraw::fillRect(render::graphics(), 0, 0, 640, 480);
        cEntity* o = makeEntity(cEntity::kTrackObject, 6, 0);
        o->active = c.active;
        o->followTimer = c.followTimer;
        o->screenX = 320;
        o->screenY = 300;
        o->scale = 4096;
        EntityPainting::paint(o);
        const auto b = boundsOf(backBuffer, 0xD02020);
        EXPECT_GT(b[0], b[2]) << "nothing of the kind's picture";
    }
}

TEST_F(TrackContentsTest, AFlippedZoneWallIsTheMirrorOfTheWallItFlips)
{
    projectWith({});
    setTile(27, 2, 2, std::vector<int32_t>(4, static_cast<int32_t>(0xFF3060C0u)));
    // A wall on the zone's left edge, 200 high, from quarter 0 of row 2 to quarter 0 of row 3:
    // the track is 300 wide at the near end and 600 one zone period on, so the far end (points
    // 1 and 2) follows the edge outwards.
    setModel({ record({ 12, 0 }), record({ 14, 0, 200, 0, 0x4000 | 200, 0, 0x4000, 0, 0, 100 }) });
    RowPainter::zoneEdgeNear = -300;
    RowPainter::zoneEdgeFar = -600;
    const int32_t want = static_cast<int32_t>(lcdui::argbFromRgb565(lcdui::toRgb565(0x3060C0)) & 0xFFFFFF);
    // The wall's {left, right} on every screen line, {640, -1} where it is not.
    const auto spans = [&](bool flip) {
        RenderDraw::setClip(render::graphics(), 0, 0, 640, 480);
        RenderDraw::setColor(render::graphics(), 0);
        RenderDraw::fillRect(render::graphics(), 0, 0, 640, 480);
        Rasterisers::projectionCacheValid = 0;
        TrackModels::drawTrackSegment(0, 2, 0, flip, 0, true);
        IntArray* px = IntArray::create(640 * 480);
        backBuffer->getRGB(px, 0, 640, 0, 0, 640, 480);
        std::vector<std::pair<int32_t, int32_t>> out(480, { 640, -1 });
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if ((px->get(y * 640 + x) & 0xFFFFFF) == want)
                    out[static_cast<size_t>(y)] = { std::min(out[static_cast<size_t>(y)].first, x), x };
        return out;
    };
    const auto plain = spans(false);
    const auto flipped = spans(true);
    RowPainter::zoneEdgeNear = 0;
    RowPainter::zoneEdgeFar = 0;
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // Mirrored about the centre line (x 320 between pixels 319 and 320): on the lines both
    // show, each edge to a pixel; the rasteriser may take a line more or less at either end.
    int32_t lines = 0, top[2] = { 480, 480 }, bottom[2] = { -1, -1 };
    for (int32_t y = 0; y < 480; ++y) {
        const auto [l, r] = plain[static_cast<size_t>(y)];
        const auto [fl, fr] = flipped[static_cast<size_t>(y)];
        if (r >= 0)
            top[0] = std::min(top[0], y), bottom[0] = y;
        if (fr >= 0)
            top[1] = std::min(top[1], y), bottom[1] = y;
        if (r < 0 || fr < 0)
            continue;
        ++lines;
        EXPECT_NEAR(fl, 639 - r, 1) << "line " << y;
        EXPECT_NEAR(fr, 639 - l, 1) << "line " << y;
    }
    EXPECT_NEAR(top[1], top[0], 2);
    EXPECT_NEAR(bottom[1], bottom[0], 2);
    EXPECT_GT(lines, 20) << "the wall is drawn";
}

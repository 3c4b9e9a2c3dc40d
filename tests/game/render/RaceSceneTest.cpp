// Whole race scenes on fixture tracks, compared with golden frames (a straight track, a curve, a
// drop, a fork in sight, the player with five opponents, blocks and a ramp), and the entity row
// lists, the speed lines and the scene's stop on a pending exception.
//
// QM_UPDATE_GOLDEN=1 rewrites tests/game/render/golden/*.png (look at them before committing).

#include "game/core/cGame.h"
#include "tests/game/render/GoldenFrame.h"
#include "tests/game/render/RecordingGraphics.h"
#include "tests/game/render/RenderFixture.h"

#include "runtime/Exceptions.h"

using R = RenderStatics;
using B = RenderBorrowedStatics;
using render_test::Element;
using render_test::TrackBuilder;

class RaceSceneTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        installSnowTexture();
        // The eye as the race holds it once under way: pitched with the slope, eased down to a
        // riding height, the horizon tilted up.
        R::cameraPitch = -50;
        R::cameraDistance = 420;
        R::cameraTilt = -40;
        R::horizonY = 300;
        // Stand-ins for the sky and terrain painters: a sky gradient, snow fields beside the track.
        RaceSceneHooks& hooks = RaceSceneHooks::get();
        hooks.paintSkyBand = [] {
            javax_microedition_lcdui_Graphics* g = FrameDriver::currentGraphics;
            for (int32_t y = 0; y < 480; y += 8) {
                const int32_t t = std::min(255, y * 255 / std::max(1, int32_t(R::horizonY)));
                g->setColor((40 + t / 3) << 16 | (90 + t / 3) << 8 | (170 + t / 4));
                g->fillRect(0, y, 640, 8);
            }
        };
        hooks.drawTerrain = [](bool) {
            javax_microedition_lcdui_Graphics* g = FrameDriver::currentGraphics;
            const int32_t top = R::rowScreenY->get(14) - 6;
            g->setColor(0x6D7F93);
            g->fillRect(0, top - 4, 640, 6);
            g->setColor(0xC8D4E2);
            g->fillRect(0, top, 640, 480 - top);
        };
        hooks.paintHud = [this] { ++hudPaints; };
        // Block styles: 0 textured top (tile 28), 1 flat grey top; ramp tops use tile 27.
        setTile(27, 8, 8, stripes(0xFFE8F0FF, 0xFF7FA8E0));
        setTile(28, 8, 8, stripes(0xFFB08050, 0xFF805030));
        TrackTables::blockTexture = shortArray({ 1, 0 });
        TrackTables::blockTopColour = intArray({ 0, 0x9098A8 });
        TrackTables::blockWallColour = intArray({ 0x604020, 0x505868 });
        B::rampColours = intArray({ 0x4870B0 });
        B::speedLineColours = intArray({ 0xFFFFFF });
        B::speedLines = intArray({ 100, 10, 400, 20, 700, 0, 1300, 40, 1700, 30 });
    }

    static std::vector<int32_t> stripes(int32_t a, int32_t b)
    {
        std::vector<int32_t> px;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                px.push_back(((x + y) / 2) % 2 ? a : b);
        return px;
    }

    static TrackBuilder downhill(int32_t n = 64)
    {
        TrackBuilder track(n);
        for (int32_t s = 0; s < n; ++s)
            track.slope[s] = -40 - 10 * ((s / 5) % 3);
        return track;
    }

    void paint()
    {
        RaceScene::paintRace();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
    }

    int32_t hudPaints = 0;
};

TEST_F(RaceSceneTest, GoldenStraightTrack)
{
    downhill().install();
    makePlayer(10, 144);
    paint();
    EXPECT_TRUE(golden::matches(backBuffer, "scene-straight"));
    EXPECT_EQ(hudPaints, 1);
}

TEST_F(RaceSceneTest, GoldenCurve)
{
    TrackBuilder track = downhill();
    for (int32_t s = 12; s < 40; ++s)
        track.curve[s] = 28;
    track.install();
    makePlayer(10, 144, 120);
    paint();
    EXPECT_TRUE(golden::matches(backBuffer, "scene-curve"));
}

TEST_F(RaceSceneTest, GoldenDrop)
{
    TrackBuilder track = downhill();
    track.tags = { { 15, -200 } };
    track.install();
    makePlayer(10, 144);
    paint();
    EXPECT_TRUE(golden::matches(backBuffer, "scene-drop"));
    // Every row from the tagged segment on is lowered by the drop.
    EXPECT_EQ(R::rowDrop->get(6), -200);
}

TEST_F(RaceSceneTest, GoldenForkInSight)
{
    TrackBuilder track = downhill(96);
    track.forks = { 40, 40, 41, 61 };
    track.joins = { 60, 80, 81, 0 };
    for (int32_t s = 41; s <= 60; ++s)
        track.curve[s] = -26;
    for (int32_t s = 61; s <= 80; ++s)
        track.curve[s] = 26;
    track.install();
    makePlayer(36, 144);
    paint();
    ASSERT_EQ(R::secondPassPending, 1);
    EXPECT_TRUE(golden::matches(backBuffer, "scene-fork"));
}

TEST_F(RaceSceneTest, GoldenPlayerWithFiveOpponentsBlocksAndARamp)
{
    TrackBuilder track = downhill();
    track.elements[14].push_back(Element { 0xB000 | 0, 0x0010, -500, -250 });
    track.elements[17].push_back(Element { 0xB000 | 1, 0x0008, 200, 520 });
    track.elements[20].push_back(Element { 0xA000 | 0, 0, -200, 200, 10, 30, 0 });
    track.install();
    IntArray* player = makePlayer(10, 144, -60);
    player->set(render_test::kSpeed, (130 * 10 << 12) / 36); // 130 km/h: speed lines
    ObjectArray* opponents = ObjectArray::create(5);
    const int32_t placement[5][3] = { { 11, 200, -300 }, { 12, 60, 250 }, { 13, 180, -100 }, { 15, 30, 380 }, { 18, 100, -420 } };
    const int32_t colours[5] = { 0x2050D0, 0x20A040, 0xE0A020, 0x8030B0, 0x20B0C0 };
    for (int32_t i = 0; i < 5; ++i) {
        IntArray* o = makeEntity(1, placement[i][0], placement[i][1], placement[i][2]);
        o->set(render_test::kColour, colours[i]);
        opponents->set(i, o);
    }
    cGame::opponents = opponents;
    RaceProgressStatics::opponentCount = 5;
    cGame::opponentsEnabled = 1;
    paint();
    EXPECT_TRUE(golden::matches(backBuffer, "scene-riders"));
    int32_t listed = 0;
    for (int32_t r = 0; r < 14; ++r)
        listed += R::rowEntityCount->get(r);
    EXPECT_EQ(listed, 6);
}

TEST_F(RaceSceneTest, RowListsAreOrderedFartherFirstAndHoldTen)
{
    downhill().install();
    makePlayer(10, 144);
    RaceScene::paintRaceScene();
    const int32_t row = 3, segment = R::rowSegment->get(row);
    for (int32_t r = 0; r < 30; ++r)
        R::rowEntityCount->set(r, 0);
    IntArray* near = makeEntity(1, segment, 40);
    IntArray* far = makeEntity(1, segment, 200);
    IntArray* same = makeEntity(1, segment, 200);
    IntArray* inactive = makeEntity(1, segment, 100);
    inactive->set(render_test::kActive, 0);
    RaceScene::addEntityToRows(near, true);
    RaceScene::addEntityToRows(far, true);
    RaceScene::addEntityToRows(same, true);
    RaceScene::addEntityToRows(inactive, true);
    auto* list = static_cast<ObjectArray*>(R::rowEntities->get(row));
    ASSERT_EQ(R::rowEntityCount->get(row), 3);
    EXPECT_EQ(list->get(0), far);
    EXPECT_EQ(list->get(1), same);
    EXPECT_EQ(list->get(2), near);
    for (int32_t i = 0; i < 8; ++i)
        RaceScene::addEntityToRows(makeEntity(1, segment, 10 + i), true);
    EXPECT_EQ(R::rowEntityCount->get(row), 10);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(RaceSceneTest, SpeedLinesFrom111KmH)
{
    downhill().install();
    IntArray* player = makePlayer(10, 144);
    for (const int32_t kmh : { 110, 111 }) {
        SCOPED_TRACE(kmh);
        // speed such that ((speed x 36) / 10) >> 12 = kmh
        player->set(render_test::kSpeed, ((kmh << 12) * 10 + 35) / 36);
        RecordingGraphics rec;
        RaceScene::paintRaceScene();
        EXPECT_EQ(rec.count("drawLine"), kmh > 110 ? 5u : 0u);
    }
}

TEST_F(RaceSceneTest, PendingExceptionEndsTheSceneAndSkipsTheHud)
{
    downhill().install();
    makePlayer(10, 144);
    bool weatherPainted = false;
    RaceSceneHooks::get().paintWeather = [&](bool) { weatherPainted = true; };
    RaceSceneHooks::get().paintEntity = [](Object*) { tolv::raiseArrayIndexOutOfBounds(99); };
    RaceScene::paintRace();
    EXPECT_NE(tolv::exceptionPending(), nullptr);
    tolv::clearPendingException();
    EXPECT_FALSE(weatherPainted);
    EXPECT_EQ(hudPaints, 0);
}

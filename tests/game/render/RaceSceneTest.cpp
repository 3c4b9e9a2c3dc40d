// Whole race scenes on fixture tracks, painted by the real sky, terrain, track and rider painters
// and compared with golden frames (a straight track, a curve, a drop, a fork in sight, the player
// with five opponents, blocks and a ramp), a track narrowed to its centre line, and the entity row
// lists, the speed lines and the scene's stop on a pending exception.
//
// QM_UPDATE_GOLDEN=1 rewrites tests/game/render/golden/*.png (look at them before committing).

#include "game/data/SceneSelection.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceConstants.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/race/cEntity.h"
#include "game/render/ForkProjection.h"
#include "game/render/Particles.h"
#include "game/render/RaceCamera.h"
#include "game/render/RaceScene.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/render/TrackTexture.h"
#include "game/race/RaceView.h"
#include "tests/game/render/GoldenFrame.h"
#include "tests/game/render/RecordingGraphics.h"
#include "tests/game/render/RenderFixture.h"

#include "runtime/Exceptions.h"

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
        RaceView::cameraPitch = -50;
        RaceView::cameraDistance = 420;
        RaceView::cameraTilt = -40;
        RaceView::horizonY = 300;
        installPlainScenery();
        // Block styles: 0 textured top (tile 28), 1 flat grey top; ramp tops use tile 27.
        setTile(27, 8, 8, stripes(0xFFE8F0FF, 0xFF7FA8E0));
        setTile(28, 8, 8, stripes(0xFFB08050, 0xFF805030));
        TrackTables::blockTexture = shortArray({ 1, 0 });
        TrackTables::blockTopColour = intArray({ 0, 0x9098A8 });
        TrackTables::blockWallColour = intArray({ 0x604020, 0x505868 });
        SceneLayerStatics::speedLines = intArray({ 100, 10, 400, 20, 700, 0, 1300, 40, 1700, 30 });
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

    // The player, facing left since the last HUD frame: each HUD paint counts the change of
    // direction once (RaceHud::paintHud), which tells whether the HUD was painted.
    cEntity* placePlayer(int32_t segment, int32_t subPosition, int32_t lateral = 0)
    {
        cEntity* p = makePlayer(segment, subPosition, lateral);
        giveRidersLooks();
        p->facingLeft = true;
        return p;
    }

    void paint()
    {
        paintFrameBefore();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        RaceScene::paintRace();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
    }

    static int32_t hudPaints() { return RaceStatics::player->directionChanges; }
};

TEST_F(RaceSceneTest, GoldenStraightTrack)
{
    downhill().install();
    placePlayer(10, 144);
    paint();
    EXPECT_TRUE(golden::matches(backBuffer, "scene-straight"));
    EXPECT_EQ(hudPaints(), 1);
}

TEST_F(RaceSceneTest, GoldenCurve)
{
    TrackBuilder track = downhill();
    for (int32_t s = 12; s < 40; ++s)
        track.curve[s] = 28;
    track.install();
    placePlayer(10, 144, 120);
    paint();
    EXPECT_TRUE(golden::matches(backBuffer, "scene-curve"));
}

TEST_F(RaceSceneTest, GoldenDrop)
{
    TrackBuilder track = downhill();
    track.tags = { { 15, -200 } };
    track.install();
    placePlayer(10, 144);
    paint();
    EXPECT_TRUE(golden::matches(backBuffer, "scene-drop"));
    // Every row from the tagged segment on is lowered by the drop.
    EXPECT_EQ(RaceView::rowDrop->get(6), -200);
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
    placePlayer(36, 144);
    paint();
    ASSERT_EQ(ForkProjection::secondPassPending, 1);
    EXPECT_TRUE(golden::matches(backBuffer, "scene-fork"));
}

TEST_F(RaceSceneTest, SegmentsNarrowedToTheCentreLineArePainted)
{
    // Segments 12..19 of half-width 0 ahead of an eye off the centre line: their rows keep the
    // narrowest width, and nothing divides by their half-width (the texture lines' centring).
    TrackBuilder track = downhill();
    for (int32_t s = 12; s < 20; ++s)
        track.halfWidth[static_cast<size_t>(s)] = 0;
    track.install();
    placePlayer(10, 144, 150);
    paint();
    ASSERT_GT(RaceCamera::cameraX, 100);
    EXPECT_FALSE(logged("ArithmeticException"));
    int32_t narrowed = 0;
    for (int32_t r = 0; r < RenderStatics::kVisibleRows; ++r) {
        const int32_t s = RenderStatics::rowSegment->get(r);
        if (s < 12 || s >= 20 || RenderStatics::rowScale->get(r) == 0)
            continue;
        EXPECT_EQ(RenderStatics::rowScreenWidth->get(r), RenderStatics::kMinRowWidth) << r;
        ++narrowed;
    }
    EXPECT_GE(narrowed, 6);
}

TEST_F(RaceSceneTest, GoldenPlayerWithFiveOpponentsBlocksAndARamp)
{
    TrackBuilder track = downhill();
    track.elements[14].push_back(Element { 0xB000 | 0, 0x0010, -500, -250 });
    track.elements[17].push_back(Element { 0xB000 | 1, 0x0008, 200, 520 });
    track.elements[20].push_back(Element { 0xA000 | 0, 0, -200, 200, 10, 30, 0 });
    track.install();
    cEntity* player = placePlayer(10, 144, -60);
    player->speed = (130 * 10 << 12) / 36; // 130 km/h: speed lines
    ObjectArray* opponents = ObjectArray::create(5);
    // Segment, sub-position, lateral; the look (rider number), the lean and the air column.
    const int32_t placement[5][6] = { { 11, 200, -300, 0, 0, 0 }, { 12, 60, 250, 1, -2, 0 }, { 13, 180, -100, 2, 3, 0 },
                                      { 15, 30, 380, 3, 0, 1 }, { 18, 100, -420, 4, 0, 0 } };
    for (int32_t i = 0; i < 5; ++i) {
        cEntity* o = makeEntity(cEntity::kOpponent, placement[i][0], placement[i][1], placement[i][2]);
        o->aiPhase = placement[i][3];
        o->lean = placement[i][4];
        o->airborne = placement[i][5] != 0;
        opponents->set(i, o);
    }
    RaceStatics::opponents = opponents;
    RaceProgressStatics::opponentCount = 5;
    RaceProgressStatics::opponentsEnabled = 1;
    paint();
    EXPECT_TRUE(golden::matches(backBuffer, "scene-riders"));
    int32_t listed = 0;
    for (int32_t r = 0; r < 14; ++r)
        listed += RenderStatics::rowEntityCount->get(r);
    EXPECT_EQ(listed, 6);
}

TEST_F(RaceSceneTest, RowListsAreOrderedFartherFirstAndHoldTen)
{
    downhill().install();
    makePlayer(10, 144);
    RaceScene::paintRaceScene();
    const int32_t row = 3, segment = RenderStatics::rowSegment->get(row);
    for (int32_t r = 0; r < 30; ++r)
        RenderStatics::rowEntityCount->set(r, 0);
    cEntity* near = makeEntity(cEntity::kOpponent, segment, 40);
    cEntity* far = makeEntity(cEntity::kOpponent, segment, 200);
    cEntity* same = makeEntity(cEntity::kOpponent, segment, 200);
    cEntity* inactive = makeEntity(cEntity::kOpponent, segment, 100);
    inactive->active = false;
    RaceScene::addEntityToRows(near, true);
    RaceScene::addEntityToRows(far, true);
    RaceScene::addEntityToRows(same, true);
    RaceScene::addEntityToRows(inactive, true);
    auto* list = static_cast<ObjectArray*>(RenderStatics::rowEntities->get(row));
    ASSERT_EQ(RenderStatics::rowEntityCount->get(row), 3);
    EXPECT_EQ(list->get(0), static_cast<Object*>(far));
    EXPECT_EQ(list->get(1), static_cast<Object*>(same));
    EXPECT_EQ(list->get(2), static_cast<Object*>(near));
    for (int32_t i = 0; i < 8; ++i)
        RaceScene::addEntityToRows(makeEntity(cEntity::kOpponent, segment, 10 + i), true);
    EXPECT_EQ(RenderStatics::rowEntityCount->get(row), 10);
    EXPECT_EQ(tolv::exceptionPending(), nullptr);
}

TEST_F(RaceSceneTest, SpeedLinesFrom111KmH)
{
    downhill().install();
    cEntity* player = makePlayer(10, 144);
    for (const int32_t kmh : { 110, 111 }) {
        SCOPED_TRACE(kmh);
        // speed such that ((speed x 36) / 10) >> 12 = kmh
        player->speed = ((kmh << 12) * 10 + 35) / 36;
        RecordingGraphics rec;
        RaceScene::paintRaceScene();
        EXPECT_EQ(rec.count("drawLine"), kmh > 110 ? 5u : 0u);
    }
}

TEST_F(RaceSceneTest, SpeedLinesTakeTheColourOfTheLightingVariant)
{
    downhill().install();
    cEntity* player = makePlayer(10, 144);
    player->speed = (130 * 10 << 12) / 36;
    IntArray* colours = GameTables::sceneColours;
    ASSERT_NE(colours, nullptr);
    for (int32_t variant = 0; variant < colours->count(); ++variant) {
        SCOPED_TRACE(variant);
        SceneSelection::trackVariant = variant;
        RecordingGraphics rec;
        RaceScene::paintRaceScene();
        // The colour set last before the first speed line.
        int32_t colour = -1;
        for (const RecordedCall& c : rec.calls) {
            if (c.op == "drawLine")
                break;
            if (c.op == "setColor" && !c.args.empty())
                colour = c.args[0] & 0xFFFFFF;
        }
        EXPECT_EQ(colour, colours->get(variant) & 0xFFFFFF);
        EXPECT_NE(colour, 0) << "speed lines are not black";
    }
}

TEST_F(RaceSceneTest, PendingExceptionEndsTheSceneAndSkipsTheHud)
{
    downhill().install();
    // The rider shows frame 99 of a one-frame animation: painting it raises an index error.
    cEntity* player = placePlayer(10, 144);
    player->frame = 99;
    // Weather that a painted layer would move on to the eye's segment.
    SceneSelection::weatherMode = 1;
    Particles::allocParticles();
    Particles::weatherDensity = 2;
    Particles::weatherLastSegment = -1;
    RaceScene::paintRace();
    EXPECT_NE(tolv::exceptionPending(), nullptr);
    tolv::clearPendingException();
    EXPECT_EQ(Particles::weatherLastSegment, -1) << "the weather was painted";
    EXPECT_EQ(hudPaints(), 0);
}

// On a loop no longer than the eye's 300 units behind the player, the eye steps back round onto
// his own segment, which then shows in more than one row: he is drawn in the row as far ahead of
// the eye as it stepped back, with the eye beside and above him as on a long loop, so the frame is
// the long loop's frame. (Longer loops keep their golden frames.)
TEST_F(RaceSceneTest, ThePlayerIsDrawnOnALoopTheEyeStepsBackRound)
{
    // One segment repeated: every row shows the same ground on any loop of it.
    auto loopOf = [](int32_t n) {
        TrackBuilder track(n);
        for (int32_t s = 0; s < n; ++s) {
            track.slope[static_cast<size_t>(s)] = -40;
            track.curve[static_cast<size_t>(s)] = 6;
        }
        return track;
    };
    // Both track textures alike: the rows alternate them by a segment counter that a short loop
    // keeps at 0.
    auto* pair = static_cast<ObjectArray*>(static_cast<ObjectArray*>(RenderStatics::textureSources.get())->get(0));
    pair->set(1, pair->get(0));
    TrackTexture::prerenderTrackTexture(0);
    TrackTexture::prerenderTrackTexture(1);
    struct Case {
        int32_t n, subPosition;
        int32_t row; // the player's, as many as the eye's steps back
    };
    // The eye 300 behind sub-position 144 is at 100 a segment back; behind 20, at 232 two back.
    const Case cases[] = { { 1, 144, 1 }, { 1, 20, 2 }, { 2, 20, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " segments, sub-position " << c.subPosition);
        loopOf(64).install();
        cEntity* player = placePlayer(0, c.subPosition, 60);
        Entity::bankAngleUnits = 12;
        paint();
        const std::vector<uint32_t> longLoop = golden::pixelsOf(backBuffer);
        const int32_t x = player->screenX, y = player->screenY, scale = player->scale;
        ASSERT_EQ(RenderStatics::rowEntityCount->get(c.row), 1);

        loopOf(c.n).install();
        player = placePlayer(0, c.subPosition, 60);
        Entity::bankAngleUnits = 12;
        paint();
        EXPECT_EQ(RaceCamera::eyeStepsBack, c.row);
        EXPECT_EQ(RenderStatics::rowEntityCount->get(c.row), 1);
        EXPECT_EQ(static_cast<ObjectArray*>(RenderStatics::rowEntities->get(c.row))->get(0), static_cast<Object*>(player));
        for (int32_t r = 0; r < RenderStatics::kVisibleRows; ++r) {
            if (r != c.row) {
                EXPECT_EQ(RenderStatics::rowEntityCount->get(r), 0) << "row " << r;
            }
        }
        EXPECT_EQ(player->screenX, x);
        EXPECT_EQ(player->screenY, y);
        EXPECT_EQ(player->scale, scale);
        EXPECT_TRUE(golden::pixelsOf(backBuffer) == longLoop) << "the frame differs from the long loop's";
    }
}

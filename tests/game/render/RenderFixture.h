#pragma once
// A runtime set up for the race renderer: the cosine table, the 255 x 255 scratch block, the
// visible-row tables, a 640 x 480 back buffer as the game's Graphics, empty tile tables, the
// camera at its race-start values, and a small track builder that fills the track tables
// directly. Race entities are real cEntity riders placed on the track; giveRidersLooks() gives
// the player's rider sprite and the opponents' cached frames plain coloured blocks.

#include "game/base/BuildDef.h"
#include "game/race/RaceStatics.h"
#include "game/render/RaceScene.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/render/TrackTexture.h"
#include "game/base/CoreMaths.h"
#include "game/machine/FrameDriver.h"
#include "game/machine/StateMachine.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceTiming.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/SpriteBlocks.h"
#include "game/base/GameState.h"
#include "game/race/RaceView.h"
#include "game/race/RaceProgressStatics.h"
#include "tests/game/GameDataFixture.h"
#include "tests/game/ManagedArrays.h"
#include "tools/builder/MathTables.h"
#include "tools/formats/SpriteWriter.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Log.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace render_test {

// An element of a track segment.
struct Element {
    int32_t type = 0;
    int32_t value = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t paramA = 0;
    int32_t paramB = 0;
    int32_t word = 0;
};

// A track described segment by segment, written into the track tables by install().
struct TrackBuilder {
    explicit TrackBuilder(int32_t n)
        : curve(n, 0), slope(n, 0), halfWidth(n, 800), flags(n, 0), elements(n)
    {
    }
    std::vector<int32_t> curve, slope, halfWidth, flags;
    std::vector<std::vector<Element>> elements;
    std::vector<int32_t> forks, joins;
    std::vector<std::pair<int32_t, int32_t>> tags;
    std::vector<std::vector<int32_t>> surfaceProfiles { { 0, 0 } };

    void install() const
    {
        const int32_t n = static_cast<int32_t>(curve.size());
        TrackTables::trackSegmentCount = n;
        TrackTables::segmentCurve = intArray(curve);
        TrackTables::segmentSlope = intArray(slope);
        TrackTables::segmentHalfWidth = shortArray(halfWidth);
        TrackTables::segmentFlags = intArray(flags);
        std::vector<int32_t> first, type, value, left, right, a, b, word;
        for (const auto& list : elements) {
            first.push_back(static_cast<int32_t>(type.size()));
            for (const Element& e : list) {
                type.push_back(e.type);
                value.push_back(e.value);
                left.push_back(e.left);
                right.push_back(e.right);
                a.push_back(e.paramA);
                b.push_back(e.paramB);
                word.push_back(e.word);
            }
        }
        first.push_back(static_cast<int32_t>(type.size()));
        TrackTables::segmentFirstElement = shortArray(first);
        TrackTables::elementType = shortArray(type);
        TrackTables::elementValue = shortArray(value);
        TrackTables::elementLeft = shortArray(left);
        TrackTables::elementRight = shortArray(right);
        TrackTables::elementParamA = shortArray(a);
        TrackTables::elementParamB = shortArray(b);
        TrackTables::elementWord = intArray(word);
        TrackTables::trackForks = forks.empty() ? nullptr : intArray(forks);
        TrackTables::trackJoins = joins.empty() ? nullptr : intArray(joins);
        if (tags.empty()) {
            TrackTables::segmentValuePairs = nullptr;
        } else {
            ObjectArray* pairs = ObjectArray::create(static_cast<int32_t>(tags.size()));
            for (size_t i = 0; i < tags.size(); ++i)
                pairs->set(static_cast<int32_t>(i), intArray({ tags[i].first, tags[i].second }));
            TrackTables::segmentValuePairs = pairs;
        }
        ObjectArray* profiles = ObjectArray::create(static_cast<int32_t>(surfaceProfiles.size()));
        for (size_t i = 0; i < surfaceProfiles.size(); ++i)
            profiles->set(static_cast<int32_t>(i), intArray(surfaceProfiles[i]));
        TrackTables::surfaceOffsets = profiles;
    }
};

}

class RenderTest : public RuntimeTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 8 << 20;
        c.movableHeapSize = 16 << 20;
        return c;
    }

    void SetUp() override
    {
        RuntimeTest::SetUp();
        using namespace render_test;
        tolv::setLogSink([this](const std::string& line) { log.push_back(line); });
        // A race a player chose in the main menu, which ends the start-up attract mode.
        RaceProgressStatics::menuAttract = 0;
        CoreMaths::cosTable = intArray(tools::cosineTable(tools::kMinCosineEntries));
        ASprite::useLargeDecodeBuffer();
        allocateRowTables();
        backBuffer = javax_microedition_lcdui_Image::createImage(640, 480);
        GameState::currentGraphics = backBuffer->getGraphics();
        CachedFrames::textureTiles = ObjectArray::create(348);
        CachedFrames::textureSizes = ObjectArray::create(348);
        TrackTables::fogStart = TrackTables::kNoFog;
        RaceView::focalLength = 160;
        RaceView::horizonY = 340;
        RaceView::cameraDistance = 1280;
        RenderStatics::speedPullBack = 0;
        GameState::gameState = GameState::kStateRace;
        entities = ObjectArray::create(16);
        entityCount = 0;
    }

    void TearDown() override
    {
        cEntity::riderSprite = nullptr;
        tolv::setLogSink(nullptr);
        RuntimeTest::TearDown();
    }

    static void allocateRowTables()
    {
        constexpr int32_t R = RenderStatics::kVisibleRows;
        for (auto* t : { &RenderStatics::rowSegment, &RaceView::rowStepX, &RaceView::rowStepZ, &RaceView::rowStepY,
                         &RenderStatics::rowHeading, &RenderStatics::rowClipLimit, &RaceView::rowDrop, &RenderStatics::rowDropScreen,
                         &RenderStatics::rowDropScreenNext, &RenderStatics::rowLeftSide, &RenderStatics::rowRightSide })
            *t = IntArray::create(2 * R + 2);
        for (auto* t : { &RaceView::rowX, &RaceView::rowZ, &RaceView::rowY, &RenderStatics::rowScale, &RenderStatics::rowClipLeft,
                         &RenderStatics::rowClipWidth, &RenderStatics::rowScreenX, &RenderStatics::rowScreenY, &RenderStatics::rowScreenWidth })
            *t = IntArray::create(2 * R + 3);
        RenderStatics::rowQuarterScale = IntArray::create(8 * R + 12);
        RenderStatics::rowEntityCount = ShortArray::create(2 * R + 2);
        ObjectArray* lists = ObjectArray::create(2 * R + 2);
        for (int32_t r = 0; r < 2 * R + 2; ++r)
            lists->set(r, ObjectArray::create(RenderStatics::kRowListLength));
        RenderStatics::rowEntities = lists;
    }

    // A rider of `kind` on the track, active and racing, kept reachable in `entities`.
    static cEntity* makeEntity(int32_t kind, int32_t segment, int32_t subPosition, int32_t lateral = 0)
    {
        cEntity* e = cEntity::create(static_cast<int8_t>(kind));
        e->active = true;
        e->segment = segment;
        e->prevSegment = segment;
        e->subPosition = subPosition;
        e->lateral = lateral;
        e->aiActionLocked = true;
        if (ObjectArray* kept = entities; kept && entityCount < kept->count())
            kept->set(entityCount++, e);
        return e;
    }

    cEntity* makePlayer(int32_t segment, int32_t subPosition, int32_t lateral = 0)
    {
        cEntity* p = makeEntity(cEntity::kPlayer, segment, subPosition, lateral);
        RaceStatics::player = p;
        return p;
    }

    // The riders' looks as plain blocks standing on their points: the player's rider sprite
    // (animation 0, a red block of 24 x 60 with a dark head) and the opponents' cached grid
    // frames (look k of 3, column c: a 40 x 100 block of colours[k] with a dark head, lighter
    // in the air column), which the painter scales by the rider's depth. The player shows
    // animation 0. The painter's history ring is made as the level load makes it.
    void giveRidersLooks(const std::array<uint32_t, 3>& colours = { 0xFF2050D0u, 0xFF20A040u, 0xFFE0A020u })
    {
        using namespace tools::sprite;
        Sprite d;
        auto block = [](int32_t w, int32_t h, uint32_t argb) {
            Module m;
            m.kind = ModuleKind::FillRect;
            m.width = w;
            m.height = h;
            m.colour = argb;
            return m;
        };
        d.modules = { block(24, 60, 0xFFD02020u), block(24, 12, 0xFF202020u) };
        d.frames.push_back({ { { 0, -12, -60, 0 }, { 1, -12, -60, 0 } }, {} });
        d.anims.push_back({ { { 0, 1, 0, 0, 0 } } });
        d.palettes = { { 0xFF000000u }, { 0xFF000000u } };
        ASprite* rider = ASprite::create();
        rider->load(game_test::byteArray(writeSprite(d)), 0, 0xFFFFFF, 1);
        cEntity::riderSprite = rider;
        BuildDef::resetHistory();
        if (cEntity* p = RaceStatics::player)
            p->anim = 0;
        for (int32_t look = 0; look < 3; ++look) {
            for (int32_t column = 0; column < 3; ++column) {
                const uint32_t c = column == 2 ? (colours[look] | 0x404040u) : colours[look];
                constexpr int32_t w = 40, h = 100;
                std::vector<int32_t> px(w * h, static_cast<int32_t>(c));
                for (int32_t x = 0; x < w * 15; ++x)
                    px[x] = static_cast<int32_t>(0xFF202020u);
                setTile(look * 3 + column, w, h, px);
                auto* size = static_cast<ByteArray*>(CachedFrames::textureSizes->get(look * 3 + column));
                size->set(2, -w / 2);
                size->set(3, -h);
            }
        }
    }

    // The sky and terrain painters' colours for a plain day scene: the sky band in one colour over
    // the ground colour (no panorama), snow fields beside the track.
    static void installPlainScenery()
    {
        SceneLayerStatics::skyEnabled = 1;
        RaceTiming::skyModuleHeight = 70;
        RaceTiming::farBandY = 150;
        TrackTables::skyColour = 0x5080C0;
        TrackTables::skyColour2 = 0x8FA3BA;
        TrackTables::surfaceColours = ObjectArray::create(1);
        TrackTables::surfaceColours->set(0, intArray({ 0xC8D4E2, 0xBCC8D8 }));
        TrackTables::trackBorderWidth = 150;
    }

    // The race frame before the one a test looks at: the sky band is clipped by the track's top
    // that the previous frame's rows left, as in a race; the race update then records the eye's
    // segment as seen.
    static void paintFrameBefore()
    {
        RaceScene::paintRaceScene();
        RaceView::previousCameraSegment = RaceView::cameraSegment.get();
    }

    // A tile of w x h ARGB pixels in cached-frame slot `slot`.
    static void setTile(int32_t slot, int32_t w, int32_t h, const std::vector<int32_t>& pixels)
    {
        CachedFrames::textureTiles->set(slot, intArray(pixels));
        ByteArray* size = ByteArray::create(4);
        size->set(0, static_cast<int8_t>(w));
        size->set(1, static_cast<int8_t>(h));
        CachedFrames::textureSizes->set(slot, size);
    }

    // A snow texture pair (22 rows of 87) pre-scaled into the track texture image.
    static void installSnowTexture()
    {
        ObjectArray* pair = ObjectArray::create(2);
        for (int32_t t = 0; t < 2; ++t) {
            std::vector<int32_t> px;
            for (int32_t row = 0; row < 22; ++row) {
                for (int32_t x = 0; x < 87; ++x) {
                    // Bright snow with faint blue grooves along the track and darker edges.
                    int32_t v = 236 + ((x * 7 + row * 13 + t * 5) % 11);
                    if (x % 12 == 3)
                        v -= 26;
                    if (x < 4)
                        v -= 60;
                    const int32_t r = v - 12, g = v - 4, b = std::min(255, v + 10);
                    px.push_back(static_cast<int32_t>(0xFF000000u | uint32_t(r << 16 | g << 8 | b)));
                }
            }
            pair->set(t, intArray(px));
        }
        ObjectArray* sources = ObjectArray::create(1);
        sources->set(0, pair);
        RenderStatics::textureSources = sources;
        RenderStatics::trackTextureImage = javax_microedition_lcdui_Image::createImage(1004, 252);
        RenderStatics::trackTextureWidths = IntArray::create(252);
        TrackTables::trackSceneParams = intArray({ 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0 });
        TrackTables::trackBandCount = 1;
        TrackTexture::prerenderTrackTexture(0);
        TrackTexture::prerenderTrackTexture(1);
    }

    bool logged(const std::string& text) const
    {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    static inline tolv::Static<javax_microedition_lcdui_Image*> backBuffer;
    static inline tolv::Static<ObjectArray*> entities;
    static inline int32_t entityCount = 0;
    std::vector<std::string> log;
};

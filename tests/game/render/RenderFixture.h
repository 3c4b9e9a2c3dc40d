#pragma once
// A runtime set up for the race renderer: the cosine table, the 255 x 255 scratch block, the
// visible-row tables, a 640 x 480 back buffer as the game's Graphics, empty tile tables, the
// camera at its race-start values, and a small track builder that fills the track tables
// directly. Race entities are stand-ins: an int[] per entity holding the fields the renderer
// reads, wired through the scene hooks (readEntity, projectToScreen, paintEntity).

#include "game/core/cGame.h"
#include "game/core/CoreMaths.h"
#include "game/core/FrameDriver.h"
#include "game/core/StateMachine.h"
#include "game/data/TrackTables.h"
#include "game/render/RaceSceneHooks.h"
#include "game/render/RenderShare.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/sprites/SpriteBlocks.h"
#include "tests/game/GameDataFixture.h"
#include "tests/game/ManagedArrays.h"
#include "tools/builder/MathTables.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace render_test {

// Fields of an entity stand-in (an int[] of kFields).
enum EntityField : int32_t {
    kActive,
    kKind,
    kSegment,
    kSubPosition,
    kPrevSegment,
    kLateral,
    kForkBranch,
    kSpeed,
    kSurfaceHeight,
    kGapFall,
    kRacing,
    kBankDegrees,
    kBankUnits,
    kScreenX,
    kScreenY,
    kScreenScale,
    kColour,
    kFields
};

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
        CoreMaths::cosTable = intArray(tools::cosineTable(tools::kMinCosineEntries));
        ASprite::useLargeDecodeBuffer();
        allocateRowTables();
        backBuffer = javax_microedition_lcdui_Image::createImage(640, 480);
        FrameDriver::currentGraphics = backBuffer->getGraphics();
        CachedFrames::textureTiles = ObjectArray::create(348);
        CachedFrames::textureSizes = ObjectArray::create(348);
        TrackTables::fogStart = TrackTables::kNoFog;
        RenderStatics::focalLength = 160;
        RenderStatics::horizonY = 340;
        RenderStatics::cameraDistance = 1280;
        RenderStatics::speedPullBack = 0;
        StateMachine::gameState = 60;
        entities = ObjectArray::create(16);
        entityCount = 0;
        RaceSceneHooks::get() = RaceSceneHooks {};
        wireEntityHooks();
    }

    void TearDown() override
    {
        RaceSceneHooks::get() = RaceSceneHooks {};
        tolv::setLogSink(nullptr);
        RuntimeTest::TearDown();
    }

    static void allocateRowTables()
    {
        constexpr int32_t R = RenderStatics::kVisibleRows;
        for (auto* t : { &RenderStatics::rowSegment, &RenderStatics::rowStepX, &RenderStatics::rowStepZ, &RenderStatics::rowStepY,
                         &RenderStatics::rowHeading, &RenderStatics::rowClipLimit, &RenderStatics::rowDrop, &RenderStatics::rowDropScreen,
                         &RenderStatics::rowDropScreenNext, &RenderStatics::rowLeftSide, &RenderStatics::rowRightSide })
            *t = IntArray::create(2 * R + 2);
        for (auto* t : { &RenderStatics::rowX, &RenderStatics::rowZ, &RenderStatics::rowY, &RenderStatics::rowScale, &RenderStatics::rowClipLeft,
                         &RenderStatics::rowClipWidth, &RenderStatics::rowScreenX, &RenderStatics::rowScreenY, &RenderStatics::rowScreenWidth })
            *t = IntArray::create(2 * R + 3);
        RenderStatics::rowQuarterScale = IntArray::create(8 * R + 12);
        RenderStatics::rowEntityCount = ShortArray::create(2 * R + 2);
        ObjectArray* lists = ObjectArray::create(2 * R + 2);
        for (int32_t r = 0; r < 2 * R + 2; ++r)
            lists->set(r, ObjectArray::create(RenderStatics::kRowListLength));
        RenderStatics::rowEntities = lists;
    }

    // An entity stand-in, kept reachable in `entities`.
    static IntArray* makeEntity(int32_t kind, int32_t segment, int32_t subPosition, int32_t lateral = 0)
    {
        IntArray* e = IntArray::create(render_test::kFields);
        e->set(render_test::kActive, 1);
        e->set(render_test::kKind, kind);
        e->set(render_test::kSegment, segment);
        e->set(render_test::kPrevSegment, segment);
        e->set(render_test::kSubPosition, subPosition);
        e->set(render_test::kLateral, lateral);
        e->set(render_test::kRacing, 1);
        e->set(render_test::kColour, static_cast<int32_t>(0xFFD02020));
        if (ObjectArray* kept = entities; kept && entityCount < kept->count())
            kept->set(entityCount++, e);
        return e;
    }

    IntArray* makePlayer(int32_t segment, int32_t subPosition, int32_t lateral = 0)
    {
        IntArray* p = makeEntity(0, segment, subPosition, lateral);
        // The fixture's riders are int[] records that the renderer reads only through the
        // readEntity hook below, so one stands in the player slot.
        cGame::player = reinterpret_cast<cEntity*>(static_cast<Object*>(p));
        return p;
    }

    static void wireEntityHooks()
    {
        using namespace render_test;
        RaceSceneHooks& hooks = RaceSceneHooks::get();
        hooks.readEntity = [](Object* o, RaceEntityView& v) {
            auto* e = static_cast<IntArray*>(o);
            if (!e || e->count() < kFields)
                return false;
            v.active = e->get(kActive) != 0;
            v.kind = e->get(kKind);
            v.segment = e->get(kSegment);
            v.subPosition = e->get(kSubPosition);
            v.prevSegment = e->get(kPrevSegment);
            v.lateral = e->get(kLateral);
            v.forkBranch = e->get(kForkBranch);
            v.speed = e->get(kSpeed);
            v.surfaceHeight = e->get(kSurfaceHeight);
            v.gapFall = e->get(kGapFall) != 0;
            v.aiActionLocked = e->get(kRacing) != 0;
            v.bankDegrees = e->get(kBankDegrees);
            v.bankAngleUnits = e->get(kBankUnits);
            return true;
        };
        // Visible when the row is: the screen point at the entity's depth along the row.
        hooks.projectToScreen = [](Object* o, int32_t row) {
            auto* e = static_cast<IntArray*>(o);
            IntArray* scale = RenderStatics::rowScale;
            if (!e || scale->get(row) == 0)
                return false;
            const int32_t sub = e->get(kSubPosition);
            const int32_t z = RenderStatics::rowZ->get(row) + sub;
            if (z < RenderStatics::kNearPlane)
                return false;
            const int32_t x = RenderStatics::rowX->get(row) + ((RenderStatics::rowStepX->get(row) * sub) >> 12) + e->get(kLateral);
            const int32_t y = RenderStatics::rowY->get(row) + ((RenderStatics::rowStepY->get(row) * sub) >> 12) + RenderStatics::rowDrop->get(row);
            const int32_t s = (RenderStatics::focalLength << 12) / z;
            e->set(kScreenX, 320 + ((x * s) >> 12));
            e->set(kScreenY, RenderStatics::horizonY - ((y * s) >> 12));
            e->set(kScreenScale, s);
            return true;
        };
        // A rider stand-in: a coloured block standing on its point, sized by the scale.
        hooks.paintEntity = [](Object* o) {
            auto* e = static_cast<IntArray*>(o);
            javax_microedition_lcdui_Graphics* g = FrameDriver::currentGraphics;
            const int32_t s = e->get(kScreenScale);
            const int32_t w = std::max(2, (60 * s) >> 12), h = std::max(3, (150 * s) >> 12);
            g->setColor(e->get(kColour));
            g->fillRect(e->get(kScreenX) - w / 2, e->get(kScreenY) - h, w, h);
            g->setColor(0x202020);
            g->fillRect(e->get(kScreenX) - w / 2, e->get(kScreenY) - h, w, std::max(1, h / 5));
        };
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
        RenderStatics::trackTextureSources = sources;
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

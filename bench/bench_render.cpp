// The race renderer on a fixture track at 640 x 480: the whole track paint of a frame (camera,
// projection passes, textured rows, blocks, a ramp, six cEntity riders drawn as plain blocks,
// speed lines; the sky band is off and the terrain painter's time is taken out of the figure)
// for a straight stretch and with a fork in sight, against one
// full-frame fillRect and the 50 ms device frame; and its hot parts alone (the textured rows,
// a 255 x 255 span quad, the texture pre-scaling).

#include "game/base/BuildDef.h"
#include "game/race/RaceProgressStatics.h"
#include "game/race/RaceStatics.h"
#include "game/render/RaceScene.h"
#include "game/render/Rasterisers.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/render/SkyTerrain.h"
#include "game/render/TrackTexture.h"
#include "game/base/CoreMaths.h"
#include "game/machine/FrameDriver.h"
#include "game/data/TrackTables.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "game/base/GameState.h"
#include "game/race/RaceView.h"
#include "game/machine/StartUp.h"
#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"
#include "runtime/Arrays.h"
#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"
#include "runtime/StaticClass.h"
#include "runtime/String.h"
#include "runtime/StringConstants.h"
#include "tools/builder/MathTables.h"
#include "tools/formats/SpriteWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {


// Copies a std::vector into a new runtime IntArray one element at a time. The size is narrowed to
// int32_t, and the largest vector built in this file, a 40 x 100 rider tile, holds 4,000 values.
IntArray* intArray(const std::vector<int32_t>& v)
{
    IntArray* a = IntArray::create(static_cast<int32_t>(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        a->set(static_cast<int32_t>(i), v[i]);
    return a;
}

// Works like intArray, but narrows each value to int16_t, so values above 32767 wrap around: the
// element type 0xB000 (45056) is stored as -20480, and 0xA000 (40960) as -24576.
ShortArray* shortArray(const std::vector<int32_t>& v)
{
    ShortArray* a = ShortArray::create(static_cast<int32_t>(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        a->set(static_cast<int32_t>(i), static_cast<int16_t>(v[i]));
    return a;
}

// A constant pool of placeholder texts ("c0", "c1", ...) with the runtime's own texts in their
// places, so that the game's start-up tables find every constant they read.
void installPlaceholderPool()
{
    // Only registers a callback here. When it runs, it fills a pool of kMinimumPoolSize texts and
    // reports false if the pool or any text fails to allocate; setPool has already run by then, so
    // the pool stays partly filled.
    StaticClass::setPoolLoader([] {
        ObjectArray* pool = ObjectArray::create(tolv::sc::kMinimumPoolSize);
        if (!pool)
            return false;
        StaticClass::setPool(pool);
        for (int32_t i = 0; i < tolv::sc::kMinimumPoolSize; ++i) {
            // Five indices get the runtime's own texts, and every other index i gets "c" followed
            // by i. For example, index 7 holds "c7" unless it equals one of those five constants.
            const char* own = i == tolv::sc::kEmptyText ? ""
                : i == tolv::sc::kIndexMessage          ? "Array index out of range: "
                : i == tolv::sc::kFloatText             ? "0.0"
                : i == tolv::sc::kTrueText              ? "true"
                : i == tolv::sc::kFalseText             ? "false"
                                                        : nullptr;
            String* text = tolv::newString(own ? std::string(own) : "c" + std::to_string(i));
            if (!text)
                return false;
            text->collectable = 0;
            pool->set(i, text);
        }
        return true;
    });
}

// Builds a whole runtime around a hand-made fixture: a 96-segment track, a track texture made from
// two pixel sets, the row tables, the rider looks and six riders, all written into the game's
// static tables. Every instance writes the same statics, so only the latest instance's fixture is
// in place.
class RenderBench {
public:
    explicit RenderBench(bool fork)
    {
        // Log lines are thrown away while the bench lives; the destructor restores the null sink.
        tolv::setLogSink([](const std::string&) {});
        // The pool loader is installed before Runtime::create, and the destructor removes it
        // again.
        installPlaceholderPool();
        tolv::RuntimeConfig config;
        // 8 << 20 gives 8 MiB for objects, and 32 << 20 gives 32 MiB for the movable heap.
        config.objectsHeapSize = 8 << 20;
        config.movableHeapSize = 32 << 20;
        config.torture = false;
        StartUp::registerGame();
        m_runtime = tolv::Runtime::create(config);
        // Every runtime array in this class, starting with the cosine table, is created only after
        // Runtime::create above.
        CoreMaths::cosTable = intArray(tools::cosineTable(tools::kMinCosineEntries));
        ASprite::useLargeDecodeBuffer();
        allocateRows();
        // graphics() returns this same Graphics, and BM_FullFrameFill fills it.
        m_image = javax_microedition_lcdui_Image::createImage(640, 480);
        GameState::currentGraphics = m_image->getGraphics();
        // Both tables have 348 slots. This class fills slots 0 to 8 in buildRiderLooks and slots
        // 27 and 28 just below.
        CachedFrames::textureTiles = ObjectArray::create(348);
        CachedFrames::textureSizes = ObjectArray::create(348);
        // The tile alternates colour every two entries. For i = 0 and 1, (i / 2) % 2 is 0, which
        // picks the second colour; for i = 2 and 3 it is 1, which picks the first. The size
        // record's first two bytes, 8 and 8, multiply to the 64 entries.
        std::vector<int32_t> tile(64);
        for (int32_t i = 0; i < 64; ++i)
            tile[i] = static_cast<int32_t>((i / 2) % 2 ? 0xFFE8F0FFu : 0xFF7FA8E0u);
        for (int32_t slot : { 27, 28 }) {
            CachedFrames::textureTiles->set(slot, intArray(tile));
            ByteArray* size = ByteArray::create(4);
            size->set(0, 8);
            size->set(1, 8);
            CachedFrames::textureSizes->set(slot, size);
        }
        // fork chooses both the curved track and the riders' start segment: 36 instead of 10.
        buildTrack(fork);
        buildTexture();
        RaceView::focalLength = 160;
        RaceView::cameraPitch = -50;
        RaceView::cameraDistance = 420;
        RaceView::horizonY = 300;
        RenderStatics::speedPullBack = 0;
        SceneLayerStatics::speedLines = intArray({ 100, 10, 400, 20, 700, 0, 1300, 40, 1700, 30 });
        TrackTables::blockTexture = shortArray({ 1, 0 });
        TrackTables::blockTopColour = intArray({ 0, 0x9098A8 });
        TrackTables::blockWallColour = intArray({ 0x604020, 0x505868 });
        TrackTables::fogStart = TrackTables::kNoFog;
        buildRiderLooks();
        // With the fork, the two furthest opponents (36 + 5 and 36 + 8) sit on segments 41 and 44,
        // inside the stretch curved -26. On the straight track, every rider stays between segments
        // 10 and 18.
        buildRiders(fork ? 36 : 10);
    }
    ~RenderBench()
    {
        if (m_runtime)
            m_runtime->close();
        StaticClass::setPoolLoader(nullptr);
        tolv::setLogSink(nullptr);
    }

    javax_microedition_lcdui_Graphics* graphics() { return GameState::currentGraphics; }

    // Whether the set-up ran clean: a fault left pending would make the painters return early,
    // so that the benchmark would time nothing.
    bool ready() const { return m_runtime && !tolv::exceptionPending(); }

private:
    // Allocates eleven row arrays of 30 entries and nine of 31. It adds a 124-entry quarter-scale
    // array and, for each of the 30 rows, an entity count and a 10-slot entity list.
    static void allocateRows()
    {
        // Iterates over pointers to the static members, so one loop assigns each of them.
        for (auto* t : { &RenderStatics::rowSegment, &RaceView::rowStepX, &RaceView::rowStepZ, &RaceView::rowStepY, &RenderStatics::rowHeading, &RenderStatics::rowClipLimit, &RaceView::rowDrop, &RenderStatics::rowDropScreen,
                         &RenderStatics::rowDropScreenNext, &RenderStatics::rowLeftSide, &RenderStatics::rowRightSide })
            *t = IntArray::create(30);
        for (auto* t : { &RaceView::rowX, &RaceView::rowZ, &RaceView::rowY, &RenderStatics::rowScale, &RenderStatics::rowClipLeft, &RenderStatics::rowClipWidth, &RenderStatics::rowScreenX, &RenderStatics::rowScreenY,
                         &RenderStatics::rowScreenWidth })
            *t = IntArray::create(31);
        RenderStatics::rowQuarterScale = IntArray::create(124);
        RenderStatics::rowEntityCount = ShortArray::create(30);
        ObjectArray* lists = ObjectArray::create(30);
        for (int32_t r = 0; r < 30; ++r)
            lists->set(r, ObjectArray::create(10));
        RenderStatics::rowEntities = lists;
    }

    // The fixture track has 96 segments, each with half width 800 and no flags. Only the fork case
    // curves: segments 41 to 60 get -26 and segments 61 to 80 get 26.
    static void buildTrack(bool fork)
    {
        const int32_t n = 96;
        std::vector<int32_t> curve(n), slope(n), half(n, 800), flags(n, 0), first, type, value, left, right, pa, pb, word;
        for (int32_t s = 0; s < n; ++s) {
            // The slope steps every five segments through three values: segments 0 to 4 get -40, 5
            // to 9 get -50, 10 to 14 get -60, and segment 15 starts over at -40.
            slope[s] = -40 - 10 * ((s / 5) % 3);
            curve[s] = fork && s > 40 && s <= 60 ? -26 : (fork && s > 60 && s <= 80 ? 26 : 0);
        }
        for (int32_t s = 0; s < n; ++s) {
            // Segment s owns the elements from first[s] up to, but not including, first[s + 1] in
            // the parallel element arrays.
            first.push_back(static_cast<int32_t>(type.size()));
            auto add = [&](int32_t t, int32_t v, int32_t l, int32_t r, int32_t a, int32_t b) {
                type.push_back(t), value.push_back(v), left.push_back(l), right.push_back(r), pa.push_back(a), pb.push_back(b), word.push_back(0);
            };
            // These three rules add 12 elements of type 0xB000 (s = 4, 12, ...), 12 of type 0xB001
            // (s = 7, 15, ...) and 8 of type 0xA000 (s = 9, 21, ...), 32 in all. The three
            // conditions never hold for the same s, so no segment gets more than one element.
            if (s % 8 == 4)
                add(0xB000, 0x0010, -500, -250, 0, 0);
            if (s % 8 == 7)
                add(0xB001, 0x0008, 200, 520, 0, 0);
            if (s % 12 == 9)
                add(0xA000, 0, -200, 200, 10, 30);
        }
        // This closing entry, 32, bounds the last segment's elements, which gives 97 entries for
        // 96 segments.
        first.push_back(static_cast<int32_t>(type.size()));
        TrackTables::trackSegmentCount = n;
        TrackTables::segmentCurve = intArray(curve);
        TrackTables::segmentSlope = intArray(slope);
        TrackTables::segmentHalfWidth = shortArray(half);
        TrackTables::segmentFlags = intArray(flags);
        TrackTables::segmentFirstElement = shortArray(first);
        TrackTables::elementType = shortArray(type);
        TrackTables::elementValue = shortArray(value);
        TrackTables::elementLeft = shortArray(left);
        TrackTables::elementRight = shortArray(right);
        TrackTables::elementParamA = shortArray(pa);
        TrackTables::elementParamB = shortArray(pb);
        TrackTables::elementWord = intArray(word);
        TrackTables::trackForks = fork ? intArray({ 40, 40, 41, 61 }) : nullptr;
        TrackTables::trackJoins = fork ? intArray({ 60, 80, 81, 0 }) : nullptr;
        // A single surface-offset profile, holding {0, 0}.
        ObjectArray* profiles = ObjectArray::create(1);
        profiles->set(0, intArray({ 0, 0 }));
        TrackTables::surfaceOffsets = profiles;
    }

    // Creates two source pixel sets of 87 x 22 = 1,914 values each and pre-scales them into a 1004
    // x 252 image.
    static void buildTexture()
    {
        ObjectArray* pair = ObjectArray::create(2);
        for (int32_t t = 0; t < 2; ++t) {
            std::vector<int32_t> px;
            for (int32_t i = 0; i < 87 * 22; ++i)
                px.push_back(static_cast<int32_t>(0xFFE0E8F0u - uint32_t(((i * 7 + t) % 11) * 0x010101)));
            pair->set(t, intArray(px));
        }
        ObjectArray* sources = ObjectArray::create(1);
        sources->set(0, pair);
        RenderStatics::textureSources = sources;
        RenderStatics::trackTextureImage = javax_microedition_lcdui_Image::createImage(1004, 252);
        // This array has as many entries as the image has rows.
        RenderStatics::trackTextureWidths = IntArray::create(252);
        TrackTables::trackSceneParams = intArray({ 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0 });
        TrackTables::trackBandCount = 1;
        // Runs for indices 0 and 1, the same work BM_BuildScaledStrips times again in its loop.
        TrackTexture::prerenderTrackTexture(0);
        TrackTexture::prerenderTrackTexture(1);
    }

    // Creates an active rider with aiActionLocked set, whose previous segment equals its current
    // one. The look index is stored in aiPhase.
    static cEntity* rider(int32_t kind, int32_t segment, int32_t sub, int32_t lateral, int32_t look)
    {
        cEntity* e = cEntity::create(static_cast<int8_t>(kind));
        e->active = true;
        e->aiActionLocked = true;
        e->segment = e->prevSegment = segment;
        e->subPosition = sub;
        e->lateral = lateral;
        e->aiPhase = look;
        return e;
    }

    // The player's rider sprite (animation 0: a 24 x 60 block standing on its point) and the
    // opponents' nine cached grid frames (40 x 100 blocks), and the painter's history ring.
    static void buildRiderLooks()
    {
        using namespace tools::sprite;
        Sprite d;
        Module block;
        block.kind = ModuleKind::FillRect;
        block.width = 24;
        block.height = 60;
        block.colour = 0xFFD02020u;
        d.modules = { block };
        // Places module 0 at -12, -60: minus half its 24 width and minus its full 60 height.
        d.frames.push_back({ { { 0, -12, -60, 0 } }, {} });
        d.anims.push_back({ { { 0, 1, 0, 0, 0 } } });
        d.palettes = { { 0xFF000000u }, { 0xFF000000u } };
        const std::vector<uint8_t> bytes = writeSprite(d);
        ByteArray* data = ByteArray::create(static_cast<int32_t>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            data->set(static_cast<int32_t>(i), static_cast<int8_t>(bytes[i]));
        ASprite* sprite = ASprite::create();
        sprite->load(data, 0, 0xFFFFFF, 1);
        cEntity::riderSprite = sprite;
        for (int32_t slot = 0; slot < 9; ++slot) {
            // Gives each group of three slots one colour: slots 0 to 2 use 0xFF2050D0, slots 3 to
            // 5 add 0x203000, and slots 6 to 8 add 0x406000.
            CachedFrames::textureTiles->set(slot, intArray(std::vector<int32_t>(40 * 100, static_cast<int32_t>(0xFF2050D0u + 0x203000u * (slot / 3)))));
            ByteArray* size = ByteArray::create(4);
            size->set(0, 40);
            size->set(1, 100);
            // The last two size bytes, -20 and -100, are minus half the 40 width and minus the 100
            // height, the same pattern as the player module's offset.
            size->set(2, -20);
            size->set(3, -100);
            CachedFrames::textureSizes->set(slot, size);
        }
        BuildDef::resetHistory();
    }

    static void buildRiders(int32_t segment)
    {
        // The player starts at sub-position 144 and lateral -60. Its speed, (130 * 10 << 12) / 36,
        // is 5,324,800 / 36, which integer division truncates to 147,911.
        cEntity* player = rider(cEntity::kPlayer, segment, 144, -60, 0);
        player->anim = 0;
        player->speed = (130 * 10 << 12) / 36;
        RaceStatics::player = player;
        ObjectArray* opponents = ObjectArray::create(5);
        // Each row holds one opponent's segment offset, sub-position and lateral. Opponent i gets
        // look i, from 0 to 4.
        const int32_t place[5][3] = { { 1, 200, -300 }, { 2, 60, 250 }, { 3, 180, -100 }, { 5, 30, 380 }, { 8, 100, -420 } };
        for (int32_t i = 0; i < 5; ++i)
            opponents->set(i, rider(cEntity::kOpponent, segment + place[i][0], place[i][1], place[i][2], i));
        RaceStatics::opponents = opponents;
        // The count of 5 and the enabled flag of 1 match the five entries set above.
        RaceProgressStatics::opponentCount = 5;
        RaceProgressStatics::opponentsEnabled = 1;
    }

    tolv::Runtime* m_runtime = nullptr;
    javax_microedition_lcdui_Image* m_image = nullptr;
};

bool readyOrSkipped(benchmark::State& state, const RenderBench& bench)
{
    if (bench.ready())
        return true;
    state.SkipWithError("the set-up left a fault pending");
    return false;
}

// The scene's time less the terrain painter's, timed right after it on the same rows.
void BM_RaceTrackPaint(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // Arg 0 builds the straight track with riders from segment 10, and Arg 1 builds the fork with
    // riders from segment 36.
    RenderBench bench(state.range(0) != 0);
    if (!readyOrSkipped(state, bench))
        return;
    // Each iteration records the scene time minus the terrain time. For example, a 900 µs scene
    // with 150 µs of terrain records 750 µs.
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        RaceScene::paintRaceScene();
        const Clock::time_point t1 = Clock::now();
        SkyTerrain::drawTerrain(true);
        const Clock::time_point t2 = Clock::now();
        // On a fault, the loop breaks before SetIterationTime, so that iteration's time is never
        // recorded.
        if (tolv::exceptionPending()) {
            state.SkipWithError("the paint left a fault pending");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) - (t2 - t1)).count());
    }
    state.SetLabel(state.range(0) ? "fork in sight" : "straight, 6 riders");
}
BENCHMARK(BM_RaceTrackPaint)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FullFrameFill(benchmark::State& state)
{
    // Fills the fixture's own 640 x 480 image, using the Graphics the constructor made current.
    RenderBench bench(false);
    if (!readyOrSkipped(state, bench))
        return;
    javax_microedition_lcdui_Graphics* g = bench.graphics();
    g->setColor(0x8090A0);
    for (auto _ : state)
        g->fillRect(0, 0, 640, 480);
}
BENCHMARK(BM_FullFrameFill)->Unit(benchmark::kMicrosecond);

void BM_PaintTrackRows(benchmark::State& state)
{
    RenderBench bench(true);
    if (!readyOrSkipped(state, bench))
        return;
    // Paints one full scene first, so the loop repaints the rows that scene left in the row
    // tables.
    RaceScene::paintRaceScene();
    for (auto _ : state) {
        // Both passes, true then false, count as one iteration.
        TrackTexture::paintTrackRows(true);
        TrackTexture::paintTrackRows(false);
    }
}
BENCHMARK(BM_PaintTrackRows)->Unit(benchmark::kMicrosecond);

void BM_RasterizeQuad255(benchmark::State& state)
{
    RenderBench bench(false);
    if (!readyOrSkipped(state, bench))
        return;
    for (auto _ : state)
        Rasterisers::rasterizeQuad(27, 100, 100, 355, 100, 355, 355, 100, 355, 0);
}
BENCHMARK(BM_RasterizeQuad255)->Unit(benchmark::kMicrosecond);

void BM_BuildScaledStrips(benchmark::State& state)
{
    RenderBench bench(false);
    if (!readyOrSkipped(state, bench))
        return;
    // Repeats the constructor's two prerender calls into the same image, so it is timed in
    // milliseconds.
    for (auto _ : state) {
        TrackTexture::prerenderTrackTexture(0);
        TrackTexture::prerenderTrackTexture(1);
    }
}
BENCHMARK(BM_BuildScaledStrips)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();

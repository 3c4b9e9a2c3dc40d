// Race frames of the demo tracks with their own scenery: the track loaded by the game's track
// loader from the demo archive, its track objects flattened into cached frames (shared with the
// object kinds that draw them) and its snow
// textures pre-scaled as the level load does it, in the route's lighting variant, its sky
// panorama over the variant's sky colours and the terrain in the track's colours, painted by the
// real sky, terrain, track and rider painters (the player a plain block rider).
//
// QM_UPDATE_GOLDEN=1 rewrites tests/game/render/golden/demo-*.png (look at them before committing).

#include "tests/game/DemoArchiveFolder.h"
#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/PackReader.h"
#include "game/data/SceneSelection.h"
#include "game/data/SpriteLoading.h"
#include "game/data/TrackEntryLoader.h"
#include "game/data/TrackRaceTables.h"
#include "game/base/LifecycleStatics.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceTiming.h"
#include "game/render/ForkProjection.h"
#include "game/render/RaceScene.h"
#include "game/render/RenderStatics.h"
#include "game/render/SceneLayerStatics.h"
#include "game/render/SkyTerrain.h"
#include "game/render/TrackTexture.h"
#include "game/sprites/ASprite.h"
#include "game/race/RaceView.h"
#include "tests/game/render/GoldenFrame.h"
#include "tests/game/render/RenderFixture.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/io/ResourceInputStream.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>


namespace {

constexpr int32_t kCacheBase = 27; // cache slot of track object 0
constexpr int32_t kGapBanner = 82;
constexpr int32_t kGapBannerSlot = 22;

class DemoSceneryTest : public RenderTest {
protected:
    void SetUp() override
    {
        const std::vector<uint8_t> archive = game_test::makeDemoDataFolder("QmDemoScenery", m_folder);
        RenderTest::SetUp();
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
        const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        for (int32_t n : { tolv::sc::kTrackPack, tolv::sc::kSpritePack, tolv::sc::kTrackObjectPack, tolv::sc::kSubPackSeparator }) {
            String* text = tolv::newString(std::u16string_view(pool[static_cast<size_t>(n)]));
            text->collectable = 0;
            StaticClass::pool()->set(n, text);
        }
        GameTables::initSceneryTables();
        ASprite::gcAfterLoad = false;
        LifecycleStatics::trackSprites = ObjectArray::create(SpriteLoading::kTrackSpriteSlots);
        // The eye as the race holds it once under way (as the scene tests have it).
        RaceView::cameraPitch = -50;
        RaceView::cameraDistance = 420;
        RaceView::cameraTilt = -40;
        RaceView::horizonY = 300;
        SceneLayerStatics::speedLines = intArray({ 100, 10, 400, 20, 700, 0, 1300, 40, 1700, 30 });
        // The sky band: the variant's sky colour down to 220, the panorama from 150, the ground
        // colour from 280.
        SceneLayerStatics::skyEnabled = 1;
        RaceTiming::farBandY = 140;
        RaceTiming::skyModuleHeight = 130;
    }

    void TearDown() override
    {
        SceneLayerStatics::skySprite = nullptr;
        RenderTest::TearDown();
        ProductPaths::setDataFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The level load's share of a race on (track, route) in lighting variant v: the track, its
    // objects in cached frames, the snow textures pre-scaled, the sky panorama.
    void loadRace(int32_t track, int32_t route, int32_t v)
    {
        // A quick race in the chosen variant.
        SceneSelection::fixedConditions = 0;
        Career::careerMode = 0;
        SceneSelection::trackVariant = v;
        SpriteLoading::trackSpriteUsed = BoolArray::create(TrackTables::kTrackSpriteCount);
        TrackEntryLoader::loadTrack(track, route);
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        ASSERT_EQ(SceneSelection::skyVariant, v);
        SpriteLoading::markTrackSpriteUsed(kGapBanner);

        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kTrackObjectPack));
        for (int32_t id = 0; id < TrackTables::kTrackSpriteCount; ++id) {
            if (!SpriteLoading::trackSpriteUsed->get(id))
                continue;
            ASprite* object = SpriteLoading::loadTrackSprite(id, false);
            ASSERT_NE(object, nullptr) << id;
            SpriteLoading::flattenFrameWith(id == kGapBanner ? kGapBannerSlot : kCacheBase + id, object, 0, v);
        }
        PackReader::packClose();
        TrackRaceTables::shareObjectKindFrames();

        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
        ObjectArray* pair = ObjectArray::create(2);
        for (int32_t layer = 0; layer < 2; ++layer) {
            ASprite* texture = SpriteLoading::loadSprite(33 + layer, 1 << v, 0, 0, 0, -1, true, true, false);
            ASSERT_NE(texture, nullptr);
            javax_microedition_lcdui_Image* scratch = javax_microedition_lcdui_Image::createImage(87, 22);
            texture->setPalette(v);
            texture->paintFrame(scratch->getGraphics(), 0, 0, 0, 0, 0, 0);
            IntArray* rgb = IntArray::create(87 * 22);
            scratch->getRGB(rgb, 0, 87, 0, 0, 87, 22);
            if (layer == 0)
                m_snow = golden::pixelsOf(scratch);
            IntArray* source = IntArray::create(87 * 22); // rows bottom-up, as the level load keeps them
            for (int32_t y = 0; y < 22; ++y)
                for (int32_t x = 0; x < 87; ++x)
                    source->set((21 - y) * 87 + x, rgb->get(y * 87 + x));
            pair->set(layer, source);
        }
        SceneLayerStatics::skySprite = SpriteLoading::loadSprite(GameTables::skySpriteIds->get(track), 1 << v, 0, 0, 0, -1, true, true, false);
        PackReader::packClose();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        SkyTerrain::initSkyBand();
        ObjectArray* sources = ObjectArray::create(1);
        sources->set(0, pair);
        RenderStatics::textureSources = sources;
        RenderStatics::trackTextureImage = javax_microedition_lcdui_Image::createImage(1004, 252);
        RenderStatics::trackTextureWidths = IntArray::create(252);
        TrackTexture::prerenderTrackTexture(0);
        TrackTexture::prerenderTrackTexture(1);
    }

    // A race frame as the race paints it: the sky band's height from module 2 of the panorama
    // (as the level load sets it) and its place from the horizon the previous frame left, so
    // the frame is painted twice.
    void paintWithRaceBand()
    {
        RaceTiming::skyModuleHeight = SceneLayerStatics::skySprite->getModuleHeight(2);
        for (int pass = 0; pass < 2; ++pass) {
            RaceTiming::updateBackdropFor(0, 0, 0, RaceView::trackTopY);
            paintFrameBefore();
            RaceScene::paintRace();
        }
    }

    std::filesystem::path m_folder;
    std::vector<uint32_t> m_snow; // layer A of the track texture, 87 x 22, as loaded
};

int32_t luma(uint32_t rgb) { return static_cast<int32_t>((((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114) / 1000); }

// Night Couloir route 0: the segment after its kicker where the two branches part.
constexpr int32_t kNightForkSegment = 46;

struct RaceView4 {
    const char* golden;
    int32_t track, route, variant, segment;
};

// One race frame per track, the four lighting variants among them.
constexpr RaceView4 kTrackFrames[] = {
    { "race-glacier-day", 0, 0, 0, 12 },
    { "race-pine-sunset", 1, 0, 1, 40 },
    { "race-dusk-overcast", 2, 0, 2, 30 },
    { "race-night-night", 3, 0, 3, 20 },
};

}

// Every track in every lighting variant: the sky art reaches from the top of the screen to the
// horizon (the flat sky colour, set to a colour no art uses, is nowhere to be seen), and the
// track's snow clearly differs in lightness from the terrain beside it, so a rider sees where it
// ends: lighter by day and at night, darker in the low sun and the overcast, whose terrain is pale.
TEST_F(DemoSceneryTest, SkyReachesTheHorizonAndTheTrackStandsOutOnEveryTrackAndVariant)
{
    constexpr uint32_t kSentinel = 0xFFFF00FFu;
    for (int32_t track = 0; track < 4; ++track) {
        for (int32_t v = 0; v < 4; ++v) {
            SCOPED_TRACE("track " + std::to_string(track) + " variant " + std::to_string(v));
            loadRace(track, 0, v);
            makePlayer(20, 100);
            giveRidersLooks();
            TrackTables::skyColour = static_cast<int32_t>(kSentinel & 0xFFFFFF);
            paintWithRaceBand();
            ASSERT_EQ(tolv::exceptionPending(), nullptr);
            const std::vector<uint32_t> pixels = golden::pixelsOf(backBuffer);
            int32_t flatSky = 0;
            for (uint32_t p : pixels)
                flatSky += (p | 0xFF000000u) == kSentinel;
            EXPECT_EQ(flatSky, 0);

            // The snow's mean colour, without the edge line, against both sides' terrain colour.
            int64_t sum = 0, n = 0;
            for (int32_t y = 0; y < 22; ++y)
                for (int32_t x = 8; x < 87; ++x, ++n)
                    sum += luma(m_snow[static_cast<size_t>(y * 87 + x)]);
            const int32_t snow = static_cast<int32_t>(sum / n);
            for (int32_t side = 0; side < 2; ++side) {
                const int32_t terrain = v == 0 ? static_cast<IntArray*>(TrackTables::surfaceColours->get(0))->get(side) : GameTables::terrainColours->get(v);
                const int32_t apart = snow - luma(static_cast<uint32_t>(terrain));
                EXPECT_GE(apart < 0 ? -apart : apart, 40) << "side " << side << ": snow " << snow << ", terrain " << std::hex << terrain;
            }
        }
    }
}

// Beside a fork the terrain is kept off the second branch, so the ground colour under the sky
// shows there, flat and hard-edged. One ground colour serves a track in all four lightings, so it
// has to sit between their terrains: within 60 of each in lightness, neither a light patch on the
// night snow nor a dark one by day.
TEST_F(DemoSceneryTest, TheGroundBesideAForkSitsWithTheTerrainInEveryLighting)
{
    for (int32_t track = 0; track < 4; ++track) {
        // The ground colour and the day terrain are the track's own, whatever the lighting.
        loadRace(track, 0, 0);
        const int32_t ground = luma(static_cast<uint32_t>(TrackTables::skyColour2.get()));
        for (int32_t v = 0; v < 4; ++v) {
            SCOPED_TRACE("track " + std::to_string(track) + " variant " + std::to_string(v));
            for (int32_t side = 0; side < 2; ++side) {
                const int32_t terrain = v == 0 ? static_cast<IntArray*>(TrackTables::surfaceColours->get(0))->get(side) : GameTables::terrainColours->get(v);
                const int32_t apart = ground - luma(static_cast<uint32_t>(terrain));
                EXPECT_LE(apart < 0 ? -apart : apart, 60) << "side " << side << ": ground " << std::hex << TrackTables::skyColour2.get() << ", terrain " << terrain;
            }
        }
    }

    // Night Couloir's first route at night, the rider where its branches part: the ground shows.
    loadRace(3, 0, 3);
    makePlayer(kNightForkSegment, 100);
    giveRidersLooks();
    paintWithRaceBand();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    const std::vector<uint32_t> pixels = golden::pixelsOf(backBuffer);
    // The screen keeps fewer bits a channel than the colour: a pixel within 8 of it a channel is it.
    const uint32_t colour = static_cast<uint32_t>(TrackTables::skyColour2.get());
    auto near = [](uint32_t a, uint32_t b, int shift) {
        const int32_t d = static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
        return d >= -8 && d <= 8;
    };
    int32_t ground = 0;
    for (size_t i = 340 * 640; i < pixels.size(); ++i)
        ground += near(pixels[i], colour, 16) && near(pixels[i], colour, 8) && near(pixels[i], colour, 0);
    EXPECT_GT(ground, 2000) << "beside the fork at (600, 370): " << std::hex << pixels[370 * 640 + 600] << ", ground colour " << colour;
    EXPECT_TRUE(golden::matches(backBuffer, "race-night-fork"));
}

// The four tracks' race frames, each in its own lighting variant, with the sky band placed as
// the race places it, each painted over a screen of one colour no art uses.
TEST_F(DemoSceneryTest, GoldenRaceFrameOfEachTrack)
{
    for (const RaceView4& c : kTrackFrames) {
        SCOPED_TRACE(c.golden);
        loadRace(c.track, c.route, c.variant);
        makePlayer(c.segment, 100);
        giveRidersLooks();
        // Every pixel of a race frame is painted: the last frame's picture shows nowhere.
        constexpr uint32_t kLastFrame = 0xFF00FF;
        GameState::currentGraphics->setColor(static_cast<int32_t>(kLastFrame));
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        paintWithRaceBand();
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        const std::vector<uint32_t> pixels = golden::pixelsOf(backBuffer);
        int32_t unpainted = 0, firstRow = -1;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if ((pixels[i] & 0xFFFFFF) == kLastFrame) {
                ++unpainted;
                if (firstRow < 0)
                    firstRow = static_cast<int32_t>(i / 640);
            }
        }
        EXPECT_EQ(unpainted, 0) << "pixels left from the last frame, the first in row " << firstRow;
        EXPECT_TRUE(golden::matches(backBuffer, c.golden));
    }
}

// Glacier Bowl, route 0, by day: the last gate, then fences, a spruce, a rock and pines beside
// the track.
TEST_F(DemoSceneryTest, GoldenGlacierBowlGates)
{
    loadRace(0, 0, 0);
    makePlayer(25, 100);
    giveRidersLooks();
    paintFrameBefore();
    RaceScene::paintRace();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_TRUE(golden::matches(backBuffer, "demo-glacier-gates"));
}

// Pine Ridge, route 0, at sunset: the arch over the lap line with the timing board beside it.
TEST_F(DemoSceneryTest, GoldenPineRidgeArch)
{
    loadRace(1, 0, 1);
    makePlayer(98, 100);
    giveRidersLooks();
    paintFrameBefore();
    RaceScene::paintRace();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_TRUE(golden::matches(backBuffer, "demo-pine-arch"));
}

// Glacier Bowl, route 0, by day: the snowman a rider smashes through, drawn from its object kind's
// frame at the placed-object scale, ahead of the rider on the centre line.
TEST_F(DemoSceneryTest, GoldenGlacierBowlSnowman)
{
    loadRace(0, 0, 0);
    makePlayer(5, 100);
    giveRidersLooks();
    paintFrameBefore();
    RaceScene::paintRace();
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    EXPECT_TRUE(golden::matches(backBuffer, "demo-glacier-snowman"));
}

// Glacier Bowl's fork on route 1: riders leave both branches into the join's third field, while
// the renderer's walk along the right branch goes on into its fourth, one segment further.
TEST_F(DemoSceneryTest, WalkAlongEachBranchLeavesGlacierBowlsJoinByItsOwnField)
{
    loadRace(0, 1, 0);
    IntArray* joins = TrackTables::trackJoins;
    ASSERT_NE(joins, nullptr);
    const int32_t leftLast = joins->get(0), rightLast = joins->get(1), on = joins->get(2);
    ASSERT_EQ(joins->get(3), on + 1);
    struct Case {
        bool left;
        int32_t from;
        int32_t steps; // segments entered on the way to on + 2
    };
    const Case cases[] = {
        { true, leftLast - 3, 6 },  // leftLast - 2 .. leftLast, on, on + 1, on + 2
        { false, rightLast - 3, 5 }, // rightLast - 2 .. rightLast, on + 1, on + 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        ForkProjection::traceTrackPath(0, 0, 0, 0, c.from, on + 2, 0, c.left);
        EXPECT_EQ(ForkProjection::tracedSegment, on + 2);
        EXPECT_EQ(ForkProjection::tracedZ, 256 * c.steps);
    }
}

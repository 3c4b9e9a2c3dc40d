// Race frames of the demo tracks with their own scenery: the track loaded by the game's track
// loader from the demo archive, its track objects flattened into cached frames and its snow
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
#include "game/base/LifecycleStatics.h"
#include "game/data/TrackTables.h"
#include "game/race/RaceTiming.h"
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
        RaceTiming::farBandTop = 130;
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
        SceneSelection::forceDefaultScene = 0;
        Career::careerMode = 0;
        SceneSelection::lightingVariant = v;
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
        RenderStatics::trackTextureSources = sources;
        RenderStatics::trackTextureImage = javax_microedition_lcdui_Image::createImage(1004, 252);
        RenderStatics::trackTextureWidths = IntArray::create(252);
        TrackTexture::prerenderTrackTexture(0);
        TrackTexture::prerenderTrackTexture(1);
    }

    std::filesystem::path m_folder;
};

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

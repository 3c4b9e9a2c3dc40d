// The race scenery of the demo archive, read the way the level load reads it: each track's sky
// panorama in each lighting variant (its band height from module 2, its width from frame 0), the
// two snow textures (the top-left 87 x 22 of frame 0 painted in the variant's palette), and the
// track objects that every route of every track loads (the game's track loader flags them),
// flattened into cached frames in every variant. Contact sheets of all of it are compared with
// committed pictures (QM_UPDATE_GOLDEN=1 rewrites them; look at them before committing) and are
// also written to build/sceneart/ on every run.

#include "game/base/GameTables.h"
#include "game/base/LifecycleStatics.h"
#include "game/data/TrackTables.h"
#include "game/base/PackReader.h"
#include "game/data/SpriteLoading.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/CachedFrames.h"
#include "tests/game/TrackFixture.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/SpriteReader.h"

#include "platform/lcdui/Graphics.h"
#include "platform/lcdui/Image.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

constexpr int32_t kVariants = 4;
constexpr int32_t kTracks = 4;
constexpr int32_t kRoutes = 6;
constexpr int32_t kCacheBase = 27;       // cache slot of track object 0
constexpr int32_t kSky[kTracks] = { 29, 32, 31, 30 };
constexpr uint32_t kBackdrop = 0xFF8494A8; // behind the objects of the sheet

// A picture being composed: ARGB pixels, row by row.
struct Sheet {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> argb;
    Sheet(int32_t w, int32_t h, uint32_t fill) : width(w), height(h), argb(static_cast<size_t>(w * h), fill) {}
    void put(int32_t x, int32_t y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height && (c >> 24) != 0)
            argb[static_cast<size_t>(y * width + x)] = c | 0xFF000000u;
    }
};

int32_t channelGap(uint32_t a, uint32_t b)
{
    int32_t gap = 0;
    for (int shift : { 0, 8, 16 })
        gap = std::max(gap, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
    return gap;
}

class SceneArtDemoTest : public TrackTest {
protected:
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 8 << 20;
        c.movableHeapSize = 32 << 20;
        return c;
    }

    void SetUp() override
    {
        TrackTest::SetUp();
        std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
        const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        writeArchiveBytes(archive);
        const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        for (int32_t n : { tolv::sc::kTrackPack, tolv::sc::kSpritePack, tolv::sc::kTrackObjectPack, tolv::sc::kSubPackSeparator })
            setConstant(n, pool[static_cast<size_t>(n)]);
        GameTables::initSceneryTables();
        ASprite::gcAfterLoad = false;
        ASprite::useLargeDecodeBuffer();
        LifecycleStatics::trackSprites = ObjectArray::create(SpriteLoading::kTrackSpriteSlots);
        CachedFrames::textureTiles = ObjectArray::create(348);
        CachedFrames::textureSizes = ObjectArray::create(348);
        m_sheets = std::filesystem::path(QM_DEMO_ARCHIVE).parent_path().parent_path() / "sceneart";
        std::filesystem::create_directories(m_sheets);
    }

    // Writes the sheet to build/sceneart/NAME.png and compares it with tests/game/golden/NAME.png.
    ::testing::AssertionResult matchesGolden(Sheet sheet, const std::string& name)
    {
        // As the screen holds it: through an Image's 16-bit pixels, as the golden is read back.
        javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(sheet.width, sheet.height);
        IntArray* held = IntArray::create(sheet.width * sheet.height);
        for (size_t i = 0; i < sheet.argb.size(); ++i)
            held->set(static_cast<int32_t>(i), static_cast<int32_t>(sheet.argb[i]));
        screen->getGraphics()->drawRGB(held, 0, sheet.width, 0, 0, sheet.width, sheet.height, false);
        screen->getRGB(held, 0, sheet.width, 0, 0, sheet.width, sheet.height);
        for (size_t i = 0; i < sheet.argb.size(); ++i)
            sheet.argb[i] = static_cast<uint32_t>(held->get(static_cast<int32_t>(i)));
        tools::sprite::Picture picture;
        picture.width = sheet.width;
        picture.height = sheet.height;
        picture.argb = sheet.argb;
        tools::sprite::writePng(picture, (m_sheets / (name + ".png")).c_str());
        const std::filesystem::path golden = std::filesystem::path(QM_CONTENT_DIR).parent_path() / "tests" / "game" / "golden" / (name + ".png");
        if (std::getenv("QM_UPDATE_GOLDEN"))
            tools::sprite::writePng(picture, golden.c_str());
        javax_microedition_lcdui_Image* expected = game_test::imageFromPngFile(golden);
        if (!expected || expected->getWidth() != sheet.width || expected->getHeight() != sheet.height)
            return ::testing::AssertionFailure() << golden << " has another size than " << (m_sheets / (name + ".png"));
        std::vector<int32_t> stored(sheet.argb.size());
        IntArray* rgb = IntArray::create(sheet.width * sheet.height);
        expected->getRGB(rgb, 0, sheet.width, 0, 0, sheet.width, sheet.height);
        size_t differing = 0;
        for (size_t i = 0; i < sheet.argb.size(); ++i)
            differing += static_cast<uint32_t>(rgb->get(static_cast<int32_t>(i))) != sheet.argb[i];
        if (differing)
            return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << "; see " << (m_sheets / (name + ".png"));
        return ::testing::AssertionSuccess();
    }

    // Frame 0 of a sprite painted with palette p, its origin `down` rows from the top, onto an
    // opaque w x h picture of colour `under`.
    static std::vector<uint32_t> paintFrame0(ASprite* sprite, int32_t p, int32_t w, int32_t h, uint32_t under, int32_t down = 0)
    {
        javax_microedition_lcdui_Image* image = javax_microedition_lcdui_Image::createImage(w, h);
        javax_microedition_lcdui_Graphics* g = image->getGraphics();
        g->setColor(static_cast<int32_t>(under & 0xFFFFFF));
        g->fillRect(0, 0, w, h);
        sprite->setPalette(p);
        sprite->paintFrame(g, 0, 0, down, 0, 0, 0);
        IntArray* rgb = IntArray::create(w * h);
        image->getRGB(rgb, 0, w, 0, 0, w, h);
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < w * h; ++i)
            out.push_back(static_cast<uint32_t>(rgb->get(i)));
        return out;
    }

    std::filesystem::path m_sheets;
};

}

TEST_F(SceneArtDemoTest, SkiesAndSnowTexturesInEveryLightingVariant)
{
    constexpr int32_t kHalfW = 500, kHalfH = 250;
    Sheet sheet(1000, 8 * kHalfH + 100, 0xFF000000);
    PackReader::packOpen(constant(tolv::sc::kSpritePack));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    for (int32_t t = 0; t < kTracks; ++t) {
        ASSERT_EQ(GameTables::skySpriteIds->get(t), kSky[t]);
        for (int32_t v = 0; v < kVariants; ++v) {
            SCOPED_TRACE("track " + std::to_string(t) + " variant " + std::to_string(v));
            // As the level load: only the variant's palette built, the source dropped.
            ASprite* sky = SpriteLoading::loadSprite(kSky[t], 1 << v, 0, 0, 0, -1, true, true, false);
            ASSERT_NE(sky, nullptr);
            ASSERT_TRUE(sky->isLoaded());
            EXPECT_EQ(sky->paletteCount, kVariants);
            ASSERT_GE(sky->getModuleCount(), 3);
            const int32_t band = sky->getModuleHeight(2) & 0xFFFF;
            const int32_t width = sky->getFrameWidth(0);
            const int32_t top = sky->getFrameY(0), height = sky->getFrameHeight(0);
            EXPECT_GE(width, 640) << "two copies must cover the screen";
            // The race puts the frame origin `band` rows above the horizon (10 below it): the
            // art ends there, and reaches above the top of the screen for a horizon as low as the
            // screen's foot, so no flat sky colour shows over it.
            EXPECT_EQ(top + height, band);
            EXPECT_GE(height, 480 + 10);
            // The picture is opaque throughout (no sky colour shows through a hole), and its top
            // row is the solid sky colour the painter fills behind it.
            const std::vector<uint32_t> px = paintFrame0(sky, v, width, height, 0xFF00FF, -top);
            EXPECT_EQ(std::count(px.begin(), px.end(), 0xFFFF00FFu), 0);
            const uint32_t solid = static_cast<uint32_t>(static_cast<IntArray*>(GameTables::trackSkyColours->get(t))->get(v));
            EXPECT_LE(channelGap(px[static_cast<size_t>(width / 3)], solid), 12);
            // And it wraps: its left and right columns meet (an edge drawn across the wrap may
            // differ by its smoothing in a row or two, not by a ridge out of line).
            int32_t seamRows = 0;
            for (int32_t y = 0; y < height; ++y)
                seamRows += channelGap(px[static_cast<size_t>(y * width)], px[static_cast<size_t>(y * width + width - 1)]) > 40;
            EXPECT_LE(seamRows, 2);
            const int32_t ox = (v % 2) * kHalfW, oy = (t * 2 + v / 2) * kHalfH;
            for (int32_t y = 0; y < kHalfH && 2 * y < height; ++y)
                for (int32_t x = 0; x < kHalfW; ++x)
                    sheet.put(ox + x, oy + y, px[static_cast<size_t>(2 * y * width + 2 * x)]);
        }
    }
    std::vector<uint32_t> textures[2][kVariants];
    for (int32_t layer = 0; layer < 2; ++layer) {
        for (int32_t v = 0; v < kVariants; ++v) {
            SCOPED_TRACE("texture " + std::to_string(33 + layer) + " variant " + std::to_string(v));
            ASprite* texture = SpriteLoading::loadSprite(33 + layer, 1 << v, 0, 0, 0, -1, true, true, false);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->paletteCount, kVariants);
            ASSERT_GE(texture->getFrameWidth(0), 87);
            ASSERT_GE(texture->getFrameHeight(0), 22);
            const std::vector<uint32_t> px = paintFrame0(texture, v, 87, 22, 0xFF00FF);
            std::set<uint32_t> colours(px.begin(), px.end());
            EXPECT_EQ(colours.count(0xFFFF00FFu), 0u) << "the copied block is opaque";
            EXPECT_GE(colours.size(), 4u) << "grooves and an edge, not a flat colour";
            textures[layer][v] = px;
            for (int32_t y = 0; y < 44; ++y)
                for (int32_t x = 0; x < 174; ++x)
                    sheet.put(v * 250 + 30 + x, 8 * kHalfH + 4 + layer * 48 + y, px[static_cast<size_t>((y / 2) * 87 + x / 2)]);
        }
    }
    PackReader::packClose();
    for (int32_t v = 0; v < kVariants; ++v) {
        EXPECT_NE(textures[0][v], textures[1][v]) << "the two layers tell segments apart";
        if (v > 0) {
            EXPECT_NE(textures[0][v], textures[0][0]) << "variant " << v << " is lit differently";
        }
    }
    EXPECT_TRUE(matchesGolden(sheet, "demo-skies"));
}

TEST_F(SceneArtDemoTest, EveryRaceLoadsGatesTreesAndTheArchAndEachObjectFlattensInEveryVariant)
{
    tolv::LogCapture log;
    std::set<int32_t> all;
    for (int32_t t = 0; t < kTracks; ++t) {
        for (int32_t r = 0; r < kRoutes; ++r) {
            SCOPED_TRACE("track " + std::to_string(t) + " route " + std::to_string(r));
            SpriteLoading::trackSpriteUsed = BoolArray::create(TrackTables::kTrackSpriteCount);
            SpriteLoading::markTrackSpriteUsed(82); // the gap banner, flagged by the level load
            ASSERT_EQ(load(t, r), 0);
            std::set<int32_t> used;
            for (int32_t id = 0; id < TrackTables::kTrackSpriteCount; ++id)
                if (SpriteLoading::trackSpriteUsed->get(id))
                    used.insert(id);
            EXPECT_TRUE(used.count(1) || used.count(12)) << "slalom gates";
            EXPECT_TRUE(used.count(2) || used.count(13)) << "trees";
            EXPECT_TRUE(used.count(3)) << "the arch over the lap line";
            all.insert(used.begin(), used.end());
        }
    }
    EXPECT_GE(all.size(), 12u);

    // Each object as steps 24 to 39 treat it: loaded without images, frame 0 flattened in the
    // palette of the lighting variant.
    int32_t sheetWidth = 8;
    std::vector<std::pair<int32_t, std::vector<std::vector<uint32_t>>>> tiles; // id -> per variant
    std::vector<std::pair<int32_t, int32_t>> sizes;
    PackReader::packOpen(constant(tolv::sc::kTrackObjectPack));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    for (int32_t id : all) {
        SCOPED_TRACE("track object " + std::to_string(id));
        ASprite* object = SpriteLoading::loadTrackSprite(id, false);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->isLoaded());
        EXPECT_GE(object->paletteCount, kVariants);
        std::vector<std::vector<uint32_t>> variants;
        int32_t w = 0, h = 0;
        for (int32_t v = 0; v < kVariants; ++v) {
            SpriteLoading::flattenFrameWith(kCacheBase + id, object, 0, v);
            auto* pixels = static_cast<IntArray*>(CachedFrames::textureTiles->get(kCacheBase + id));
            auto* size = static_cast<ByteArray*>(CachedFrames::textureSizes->get(kCacheBase + id));
            ASSERT_NE(pixels, nullptr) << "variant " << v;
            ASSERT_NE(size, nullptr);
            w = size->get(0) & 0xFF, h = size->get(1) & 0xFF;
            std::vector<uint32_t> px;
            int32_t opaque = 0;
            for (int32_t i = 0; i < pixels->count(); ++i) {
                px.push_back(static_cast<uint32_t>(pixels->get(i)));
                opaque += (px.back() >> 24) != 0;
            }
            EXPECT_GE(opaque * 5, w * h) << "variant " << v << ": a picture, not a speck";
            if (v > 0) {
                EXPECT_NE(px, variants[0]) << "variant " << v << " is lit differently";
            }
            variants.push_back(std::move(px));
            CachedFrames::textureTiles->set(kCacheBase + id, nullptr);
        }
        tiles.push_back({ id, std::move(variants) });
        sizes.push_back({ w, h });
        sheetWidth += w + 8;
    }
    PackReader::packClose();
    EXPECT_FALSE(log.contains("does not fit")) << log.text();
    EXPECT_FALSE(log.contains("is empty")) << log.text();

    Sheet sheet(sheetWidth, kVariants * 208 + 8, kBackdrop);
    int32_t x0 = 8;
    for (size_t k = 0; k < tiles.size(); ++k) {
        const auto [w, h] = sizes[k];
        for (int32_t v = 0; v < kVariants; ++v)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    sheet.put(x0 + x, 8 + v * 208 + (200 - h) + y, tiles[k].second[static_cast<size_t>(v)][static_cast<size_t>(y * w + x)]);
        x0 += w + 8;
    }
    EXPECT_TRUE(matchesGolden(sheet, "demo-track-objects"));
}

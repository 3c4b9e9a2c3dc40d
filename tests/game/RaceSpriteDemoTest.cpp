// The race sprites of the demo archive (sprite pack entries 17, 19 to 21 and 25 to 28) as the
// game's sprite loader reads them: what the race indexes in each, the rider's colour parts
// answering their palette indexes (and the rider preview's, entry 18), the cached frames the
// level load makes of them, and a contact sheet of every frame compared with a committed picture.
// The sheets of every animation are written next to the built archive (sheets/) to look at.

#include "game/base/Util.h"
#include "game/base/LifecycleStatics.h"
#include "game/sprites/ASprite.h"
#include "platform/lcdui/Graphics.h"
#include "game/base/PackReader.h"
#include "game/data/SpriteLoading.h"
#include "game/sprites/CachedFrames.h"
#include "tests/game/DemoArchiveFolder.h"
#include "tests/game/SpriteFixture.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/SpriteReader.h"

#include "runtime/StringConstants.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <set>

namespace {

constexpr uint32_t kSnow = 0xFFE4ECF4;

class RaceSpriteDemoTest : public SpriteTest {
protected:
    // Room for sheets of a hundred frames and their pixels read back.
    tolv::RuntimeConfig config() override
    {
        tolv::RuntimeConfig c;
        c.objectsHeapSize = 8 << 20;
        c.movableHeapSize = 64 << 20;
        return c;
    }

    void SetUp() override
    {
        const std::vector<uint8_t> archive = game_test::makeDemoDataFolder("QmRaceSprites", m_folder);
        SpriteTest::SetUp();
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
        const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        for (int32_t n : { tolv::sc::kSpritePack, tolv::sc::kSubPackSeparator }) {
            String* text = tolv::newString(std::u16string_view(pool[static_cast<size_t>(n)]));
            text->collectable = 0;
            StaticClass::pool()->set(n, text);
        }
    }
    void TearDown() override
    {
        CachedFrames::textureTiles = nullptr;
        CachedFrames::textureSizes = nullptr;
        SpriteTest::TearDown();
        ProductPaths::setDataFolder("");
        std::filesystem::remove_all(m_folder);
    }

    // Sprite pack entries loaded as the level load does: all palettes, no images built.
    std::map<int32_t, ASprite*> loadEntries(std::initializer_list<int32_t> entries)
    {
        std::map<int32_t, ASprite*> out;
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
        EXPECT_EQ(tolv::exceptionPending(), nullptr);
        for (int32_t e : entries) {
            ByteArray* bytes = PackReader::packReadEntry(e);
            EXPECT_NE(bytes, nullptr) << "entry " << e;
            if (!bytes)
                continue;
            ASprite* sprite = ASprite::create();
            keptSprites->set(keptCount++, sprite);
            sprite->load(bytes, 0, 0xFFFFFF, 1);
            EXPECT_TRUE(sprite->isLoaded()) << "entry " << e;
            out[e] = sprite;
        }
        PackReader::packClose();
        return out;
    }

    // The union of the rectangles of every frame, relative to the origin.
    static std::array<int32_t, 4> frameUnion(ASprite* s)
    {
        std::array<int32_t, 4> u { 0, 0, 1, 1 };
        IntArray* rect = IntArray::create(4);
        for (int32_t f = 0; f < s->getFrameCount(); ++f) {
            ASprite::getFrameRect(s, rect, f, 0, 0, 0);
            u = { std::min(u[0], rect->get(0)), std::min(u[1], rect->get(1)), std::max(u[2], rect->get(2)), std::max(u[3], rect->get(3)) };
        }
        return u;
    }

    // Cells of (animation, animation frame) or (-1, frame) painted with the game's painter in rows
    // of `columns`, each cell holding the union of the sprite's frames, on snow.
    static javax_microedition_lcdui_Image* sheet(ASprite* s, const std::vector<std::pair<int32_t, int32_t>>& cells, int32_t columns)
    {
        const auto u = frameUnion(s);
        const int32_t cw = u[2] - u[0] + 4, ch = u[3] - u[1] + 4;
        const int32_t rows = std::max<int32_t>(1, (static_cast<int32_t>(cells.size()) + columns - 1) / columns);
        auto* image = javax_microedition_lcdui_Image::createImage(cw * columns, ch * rows);
        javax_microedition_lcdui_Graphics* g = image->getGraphics();
        g->setColor(int32_t(kSnow));
        g->fillRect(0, 0, cw * columns, ch * rows);
        for (size_t i = 0; i < cells.size(); ++i) {
            const int32_t x = static_cast<int32_t>(i) % columns * cw + 2 - u[0], y = static_cast<int32_t>(i) / columns * ch + 2 - u[1];
            if (cells[i].first < 0)
                s->paintFrame(g, cells[i].second, x, y, 0, 0, 0);
            else
                s->paintAnimFrame(g, cells[i].first, cells[i].second, x, y, 0, 0, 0);
        }
        return image;
    }

    static void writePng(javax_microedition_lcdui_Image* image, const std::filesystem::path& path)
    {
        tools::sprite::Picture out;
        out.width = image->getWidth();
        out.height = image->getHeight();
        for (int32_t v : pixelsOf(image))
            out.argb.push_back(static_cast<uint32_t>(v));
        tools::sprite::writePng(out, path.c_str());
    }

    std::filesystem::path m_folder;
};

}

TEST_F(RaceSpriteDemoTest, EveryRaceEntryHoldsWhatTheRaceReads)
{
    auto sprites = loadEntries({ 17, 19, 20, 21, 25, 26, 27, 28 });
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    struct Minimum {
        int32_t entry, frames, anims, palettes, colours;
    };
    const Minimum minimums[] = {
        { 17, 83, 86, 2, 28 }, // the rider: animations 0..85, frame ids up to 82, colour parts up to index 27
        { 19, 4, 0, 1, 2 },    // 3, 2, 1, GO
        { 20, 1, 0, 1, 2 },    // the balance dial
        { 21, 1, 2, 1, 2 },    // score burst: animations 0 and 1
        { 25, 1, 1, 1, 2 },    // the objective pop-up's animation 0
        { 26, 1, 2, 1, 2 },    // balance warning: animations 0 and 1
        { 27, 1, 2, 1, 2 },    // result banner: animations 0 and 1
        { 28, 43, 0, 1, 2 },   // the shadow: 0..42 by lean, fall, braking, standing, air
    };
    for (const Minimum& m : minimums) {
        ASprite* s = sprites[m.entry];
        ASSERT_NE(s, nullptr) << m.entry;
        EXPECT_GE(s->getFrameCount(), m.frames) << "entry " << m.entry;
        EXPECT_GE(s->getAnimCount(), m.anims) << "entry " << m.entry;
        EXPECT_GE(s->paletteCount, m.palettes) << "entry " << m.entry;
        ASSERT_NE(s->getPalette(0), nullptr) << "entry " << m.entry;
        EXPECT_GE(s->getPalette(0)->count(), m.colours) << "entry " << m.entry;
        // The animation players divide time by frames: none may be empty or last no time.
        for (int32_t a = 0; a < s->getAnimCount(); ++a) {
            ASSERT_GE(s->getAFrameCount(a), 1) << "entry " << m.entry << " animation " << a;
            for (int32_t f = 0; f < s->getAFrameCount(a); ++f)
                EXPECT_GE(s->getAFrameTime(a, f), 1) << "entry " << m.entry << " animation " << a << " frame " << f;
        }
    }
    // The spins' landing is judged by frames 77 and 82 of their animations, near their end.
    ASprite* rider = sprites[17];
    const std::pair<int32_t, int32_t> judged[] = { { 34, 77 }, { 37, 82 } };
    for (auto [anim, frame] : judged) {
        const int32_t n = rider->getAFrameCount(anim);
        ASSERT_GE(n, 5) << "a spin of fewer than 5 frames never counts as landed";
        EXPECT_EQ(rider->getAFrameFrame(anim, n - 2), frame) << "animation " << anim;
    }

    // The level load's cached frames: the opponents' three poses and the countdown.
    CachedFrames::textureTiles = ObjectArray::create(30);
    CachedFrames::textureSizes = ObjectArray::create(30);
    const struct {
        int32_t entry, frame, slot;
    } cached[] = { { 17, 13, 0 }, { 17, 1, 1 }, { 17, 41, 2 }, { 19, 2, 18 }, { 19, 1, 19 }, { 19, 0, 20 }, { 19, 3, 21 } };
    for (const auto& c : cached) {
        CachedFrames::flattenSpriteFrame(c.slot, sprites[c.entry], c.frame, nullptr);
        auto* tile = static_cast<IntArray*>(CachedFrames::textureTiles->get(c.slot));
        ASSERT_NE(tile, nullptr) << "entry " << c.entry << " frame " << c.frame;
        const int32_t opaque = static_cast<int32_t>(
            std::count_if(tile->elements(), tile->elements() + tile->count(), [](int32_t p) { return (static_cast<uint32_t>(p) >> 24) != 0; }));
        EXPECT_GT(opaque, tile->count() / 5) << "entry " << c.entry << " frame " << c.frame << " is mostly empty";
    }
}

// The game recolours the rider by palette index: each colour part must be the body part it names,
// visible in the straight riding pose (frame 13, painted as the player's palette 1).
TEST_F(RaceSpriteDemoTest, RiderColourPartsAreTheBodyPartsTheyName)
{
    ASprite* rider = loadEntries({ 17 })[17];
    ASSERT_NE(rider, nullptr);
    auto paint = [&] {
        auto* image = javax_microedition_lcdui_Image::createImage(160, 160);
        javax_microedition_lcdui_Graphics* g = image->getGraphics();
        g->setColor(int32_t(kSnow));
        g->fillRect(0, 0, 160, 160);
        rider->setPalette(1);
        rider->paintFrame(g, 13, 80, 120, 0, 0, 0);
        return pixelsOf(image);
    };
    const std::vector<int32_t> before = paint();
    struct Part {
        int32_t index;
        const char* what;
        int32_t atLeast; // pixels in the straight pose
    };
    const Part parts[] = {
        { 0, "jacket", 150 }, { 1, "board top", 40 }, { 3, "board base", 8 }, { 6, "near glove", 4 },
        { 17, "goggle strap", 4 }, { 19, "trousers", 60 }, { 23, "jacket stripe", 12 }, { 25, "helmet", 40 },
    };
    IntArray* palette = rider->getPalette(1);
    for (const Part& p : parts) {
        const int32_t old = palette->get(p.index);
        palette->set(p.index, int32_t(0xFFFF00FE)); // a colour the picture does not use
        const std::vector<int32_t> after = paint();
        palette->set(p.index, old);
        int32_t changed = 0;
        for (size_t i = 0; i < before.size(); ++i)
            changed += before[i] != after[i] && after[i] == screen(0xFFFF00FE);
        EXPECT_GE(changed, p.atLeast) << p.what << " (index " << p.index << ")";
    }
    // Index 0 is the jacket, not the transparent colour: the picture's background stays snow.
    EXPECT_EQ(before[0], screen(kSnow));
    EXPECT_EQ(static_cast<uint32_t>(rider->getPalette(1)->get(0)) >> 24, 0xFFu);
}

// The choice screen previews a colour choice by recolouring sprite 18's palette with the game's
// own recolouring: every colour part must recolour the body part it names and nothing else, and
// the picture's background must stay transparent (the jacket part writes palette index 0).
TEST_F(RaceSpriteDemoTest, RiderPreviewRecoloursEachPartAndKeepsItsBackground)
{
    ASprite* preview = loadEntries({ 18 })[18];
    ASSERT_NE(preview, nullptr);
    LifecycleStatics::sprites = ObjectArray::create(SpriteLoading::kSpriteSlots);
    LifecycleStatics::sprites->set(18, preview);
    Util::initColourTables();
    auto paint = [&] {
        auto* image = javax_microedition_lcdui_Image::createImage(160, 160);
        javax_microedition_lcdui_Graphics* g = image->getGraphics();
        g->setColor(int32_t(kSnow));
        g->fillRect(0, 0, 160, 160);
        preview->setPalette(0);
        preview->paintFrame(g, 0, 80, 80, 0, 0, 0);
        return pixelsOf(image);
    };
    // The screen starts from the first choice of every part.
    for (int32_t part = 0; part < Util::kColourParts; ++part)
        SpriteLoading::applyColourChoice(18, part, 0, 0);
    const std::vector<int32_t> before = paint();
    ASSERT_EQ(before[0], screen(kSnow));
    struct Part {
        int32_t part;
        const char* what;
        int32_t atLeast; // pixels of frame 0
    };
    const Part parts[] = { { 0, "board", 600 },   { 1, "jacket", 1000 }, { 2, "trousers", 400 }, { 3, "gloves", 200 },
                           { 4, "goggles", 100 }, { 5, "helmet", 150 },  { 6, "stripe", 100 } };
    for (const Part& p : parts) {
        SpriteLoading::applyColourChoice(18, p.part, 1, 0);
        const std::vector<int32_t> after = paint();
        SpriteLoading::applyColourChoice(18, p.part, 0, 0);
        auto* choices = static_cast<ObjectArray*>(Util::colourOptions->get(p.part));
        ASSERT_NE(choices, nullptr);
        auto* chosen = static_cast<IntArray*>(choices->get(1));
        ASSERT_NE(chosen, nullptr);
        std::set<int32_t> colours;
        for (int32_t k = 0; k < chosen->count(); ++k)
            colours.insert(screen(static_cast<uint32_t>(chosen->get(k))));
        int32_t changed = 0, stray = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i] == after[i])
                continue;
            ++changed;
            stray += colours.count(after[i]) == 0;
        }
        EXPECT_GE(changed, p.atLeast) << p.what;
        EXPECT_EQ(stray, 0) << p.what << ": pixels changed to a colour the choice does not hold";
        EXPECT_EQ(after[0], screen(kSnow)) << p.what << " recolours the background";
    }
}

// Every frame of every race sprite, compared with a committed picture (look at it when it
// changes: QM_UPDATE_GOLDEN=1 rewrites it). The sheets of every animation go to sheets/ beside
// the built archive.
TEST_F(RaceSpriteDemoTest, ContactSheetsOfEveryFrame)
{
    auto sprites = loadEntries({ 17, 19, 20, 21, 25, 26, 27, 28 });
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    sprites[17]->setPalette(1);
    const std::filesystem::path sheets = std::filesystem::path(QM_DEMO_ARCHIVE).parent_path().parent_path() / "sheets";
    std::filesystem::create_directories(sheets);
    std::vector<javax_microedition_lcdui_Image*> parts;
    for (const auto& [entry, sprite] : sprites) {
        std::vector<std::pair<int32_t, int32_t>> frames;
        for (int32_t f = 0; f < sprite->getFrameCount(); ++f)
            frames.push_back({ -1, f });
        const int32_t columns = entry == 17 ? 16 : entry == 28 ? 11 : std::min<int32_t>(sprite->getFrameCount(), entry == 27 ? 2 : 4);
        parts.push_back(sheet(sprite, frames, columns));
        // Every animation, one row each (the rider's in pages).
        constexpr int32_t kPage = 12;
        for (int32_t first = 0; first < std::max(1, sprite->getAnimCount()); first += kPage) {
            std::vector<std::pair<int32_t, int32_t>> cells;
            int32_t widest = 1;
            for (int32_t a = first; a < std::min(first + kPage, sprite->getAnimCount()); ++a)
                widest = std::max(widest, sprite->getAFrameCount(a));
            widest = std::min(widest, 10);
            for (int32_t a = first; a < std::min(first + kPage, sprite->getAnimCount()); ++a)
                for (int32_t f = 0; f < widest; ++f)
                    cells.push_back({ a, std::min(f, sprite->getAFrameCount(a) - 1) });
            if (!cells.empty())
                writePng(sheet(sprite, cells, widest),
                         sheets / ("race-" + std::to_string(entry) + "-anims-" + std::to_string(first / kPage) + ".png"));
        }
    }
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // One picture: the sheets one under another.
    int32_t width = 0, height = 0;
    for (auto* p : parts)
        width = std::max(width, p->getWidth()), height += p->getHeight() + 2;
    auto* picture = javax_microedition_lcdui_Image::createImage(width, height);
    javax_microedition_lcdui_Graphics* g = picture->getGraphics();
    g->setColor(0x404850);
    g->fillRect(0, 0, width, height);
    int32_t y = 0;
    for (auto* p : parts) {
        g->drawImage(p, 0, y, 20);
        y += p->getHeight() + 2;
    }
    const std::vector<int32_t> painted = pixelsOf(picture);
    writePng(picture, sheets / "race-sprites.png");
    const std::filesystem::path golden = std::filesystem::path(QM_CONTENT_DIR).parent_path() / "tests" / "game" / "golden" / "race-sprites.png";
    if (std::getenv("QM_UPDATE_GOLDEN"))
        writePng(picture, golden);
    std::ifstream in(golden, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty()) << golden;
    ByteArray* bytes = game_test::byteArray(png);
    javax_microedition_lcdui_Image* expected = javax_microedition_lcdui_Image::createImage(bytes, 0, bytes->count());
    ASSERT_NE(expected, nullptr);
    const std::vector<int32_t> want = pixelsOf(expected);
    ASSERT_EQ(want.size(), painted.size()) << "the sheet's size changed; look at " << (sheets / "race-sprites.png");
    const auto differ = std::inner_product(want.begin(), want.end(), painted.begin(), size_t(0), std::plus<>(), std::not_equal_to<>());
    EXPECT_EQ(differ, 0u) << "pixels differ from the golden sheet; look at " << (sheets / "race-sprites.png");
}

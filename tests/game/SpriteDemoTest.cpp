// The demo archive's pictures read the way the game reads them: the start-up logo (sprite 0 of
// the sprite pack, its intro animation and the whole logo at the screen centre) and the fonts of
// the font pack with their shared character map.

#include "game/base/PackReader.h"
#include "game/sprites/ASprite.h"
#include "tests/game/DemoArchiveFolder.h"
#include "tests/game/SpriteFixture.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/SpriteReader.h"

#include "runtime/StringConstants.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Loads the demo archive's pictures the way the game does: it builds a data folder from the demo
// archive and installs the string constants that name the sprite and font packs, so PackReader
// finds the packs through StaticClass::stringConstant.
class SpriteDemoTest : public SpriteTest {
protected:
    void SetUp() override
    {
        // An empty result means the demo archive is missing; it is checked only after the base
        // SetUp, so the runtime is started either way.
        const std::vector<uint8_t> archive = game_test::makeDemoDataFolder("QmSpriteDemo", m_folder);
        SpriteTest::SetUp();
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
        const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        // Only these three constants are copied from the archive's constant table into the static
        // pool, at the same indexes the game looks them up by.
        for (int32_t n : { tolv::sc::kSpritePack, tolv::sc::kFontPack, tolv::sc::kSubPackSeparator }) {
            String* text = tolv::newString(std::u16string_view(pool[static_cast<size_t>(n)]));
            text->collectable = 0;
            StaticClass::pool()->set(n, text);
        }
    }
    // The runtime closes first, then the data folder is reset and the folder made in SetUp is
    // deleted.
    void TearDown() override
    {
        SpriteTest::TearDown();
        ProductPaths::setDataFolder("");
        std::filesystem::remove_all(m_folder);
    }
    // Filled in by makeDemoDataFolder and removed in TearDown.
    std::filesystem::path m_folder;
};

}

TEST_F(SpriteDemoTest, BootLogoLoadsAndPaints)
{
    PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // The entry is read before packClose; the sprite is then loaded from these bytes, not from the
    // pack.
    ByteArray* entry = PackReader::packReadEntry(0);
    PackReader::packClose();
    ASSERT_NE(entry, nullptr);
    ASprite* logo = ASprite::create();
    logo->load(entry, 0, 0xFFFFFF, 1);
    ASSERT_TRUE(logo->isLoaded());
    // Animation 0 runs long enough for the boot screen's reveal (from frame 13, 20 pixels a
    // frame on each side of the centre, until 640 pixels are open); animation 1 is one frame.
    ASSERT_EQ(logo->getAnimCount(), 2);
    // 13 frames of waiting plus 640 / 20 = 32 frames of opening gives 45 frames.
    EXPECT_EQ(logo->getAFrameCount(0), 13 + 640 / 20);
    EXPECT_EQ(logo->getAFrameCount(1), 1);
    // Images are built for palette 0; once the source data is freed, painting relies on these
    // built images.
    logo->buildModuleImages(0, 0, -1, -1);
    logo->freeSourceData();

    javax_microedition_lcdui_Image* screen = javax_microedition_lcdui_Image::createImage(640, 480);
    javax_microedition_lcdui_Graphics* g = screen->getGraphics();
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, 640, 480);
    // Animation 1, frame 0, anchored at the screen centre (320, 240).
    logo->paintAnimFrame(g, 1, 0, 320, 240, 0, 0, 0);
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // The logo covers the centre of the screen and stays inside it.
    std::vector<int32_t> px = pixelsOf(screen);
    // The box starts inverted, so any pixel that is not white widens it; on a blank screen right
    // stays -1 and the checks below fail.
    int32_t left = 640, right = -1, top = 480, bottom = -1;
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            if (px[y * 640 + x] != int32_t(0xFFFFFFFF)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // The box must reach past x 240 to 400 and y 180 to 300 around the centre, without touching
    // the left or bottom edge.
    EXPECT_LT(left, 240);
    EXPECT_GT(right, 400);
    EXPECT_LT(top, 180);
    EXPECT_GT(bottom, 300);
    EXPECT_GT(left, 0);
    EXPECT_LT(bottom, 479);
}

// Every demo font in every palette, one line each, compared with a committed picture (look at it
// when it changes: QM_UPDATE_GOLDEN=1 rewrites it).
TEST_F(SpriteDemoTest, FontsDrawEveryPaletteLegibly)
{
    PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kFontPack));
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    // Entry 0 of the font pack is the character map that every font below shares.
    Object* map = PackReader::packReadArrayEntry(0);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->classId, ShortArray::kClassId);
    struct FontEntry {
        int32_t entry;
        int32_t palettes;
        uint32_t background;
    };
    // Pack entry, expected palette count and row background for each font, in the order the rows
    // are drawn.
    const FontEntry entries[] = { { 1, 1, 0xFFE8F0F8 }, { 3, 6, 0xFF5B7FB4 }, { 2, 6, 0xFF5B7FB4 }, { 5, 1, 0xFF7CA0C8 } };
    std::vector<ASprite*> fonts;
    for (const FontEntry& e : entries) {
        ByteArray* bytes = PackReader::packReadEntry(e.entry);
        ASSERT_NE(bytes, nullptr) << "entry " << e.entry;
        ASprite* font = ASprite::create();
        font->load(bytes, 0, 0xFFFFFF, 1);
        ASSERT_TRUE(font->isLoaded()) << "entry " << e.entry;
        ASSERT_EQ(font->paletteCount, e.palettes);
        font->setCharMap(static_cast<ShortArray*>(map));
        for (int32_t p = 0; p < e.palettes; ++p)
            font->buildModuleImages(p, 0, -1, -1);
        font->freeSourceData();
        fonts.push_back(font);
    }
    PackReader::packClose();
    int32_t height = 0;
    for (size_t f = 0; f < fonts.size(); ++f)
        height += entries[f].palettes * (fonts[f]->fontHeight + 4);
    javax_microedition_lcdui_Image* picture = javax_microedition_lcdui_Image::createImage(640, height);
    javax_microedition_lcdui_Graphics* g = picture->getGraphics();
    String* line = tolv::newString(std::u16string_view(u"Quellmark 12,345 1:05.4 \u00DCber Pr\u00E9-Alpes: \u00A1Sal\u00F3n! [A_z] 50%?"));
    int32_t y = 0;
    for (size_t f = 0; f < fonts.size(); ++f) {
        for (int32_t p = 0; p < entries[f].palettes; ++p) {
            g->setColor(int32_t(entries[f].background));
            g->fillRect(0, y, 640, fonts[f]->fontHeight + 4);
            fonts[f]->setPalette(p);
            fonts[f]->drawText(g, line, 4, y + 2, 0, false);
            // Every character of the line is in the map: nothing draws the fallback glyph.
            for (char16_t c : std::u16string_view(line->units(), static_cast<size_t>(line->length())))
                EXPECT_NE(fonts[f]->mapChar(c), 1) << char(c);
            y += fonts[f]->fontHeight + 4;
        }
    }
    ASSERT_EQ(tolv::exceptionPending(), nullptr);
    const std::vector<int32_t> painted = pixelsOf(picture);
    const std::filesystem::path golden = std::filesystem::path(QM_CONTENT_DIR).parent_path() / "tests" / "game" / "golden" / "demo-fonts.png";
    // With the variable set, the golden file is rewritten from this run before it is read, so the
    // comparison below then passes by construction.
    if (std::getenv("QM_UPDATE_GOLDEN")) {
        tools::sprite::Picture out;
        out.width = 640;
        out.height = height;
        out.argb.assign(painted.begin(), painted.end());
        tools::sprite::writePng(out, golden.c_str());
    }
    std::ifstream in(golden, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty()) << golden;
    ByteArray* bytes = game_test::byteArray(png);
    // The PNG is decoded by the runtime's own image loader, and every pixel must match exactly.
    javax_microedition_lcdui_Image* expected = javax_microedition_lcdui_Image::createImage(bytes, 0, bytes->count());
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(pixelsOf(expected), painted);
}

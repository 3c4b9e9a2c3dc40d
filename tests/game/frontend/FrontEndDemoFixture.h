#pragma once
// The front-end screens with the demo archive's sprites, fonts and front-end texts, for tests that
// compare a screen with a committed picture (QM_UPDATE_GOLDEN=1 rewrites them; look at them when
// they change). The game's text helpers are stood in for by a small drawer on the sprite fonts.

#include "tests/game/DemoArchiveFolder.h"
#include "tests/game/frontend/FrontEndFixture.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/lang/Integer.h"
#include "classlib/io/ResourceInputStream.h"
#include "game/core/Career.h"
#include "game/core/PlayerColor.h"
#include "game/data/PackReader.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/SpriteReader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// One-line, page and wrapped text on the sprite fonts, as the screens ask for it.
struct FontDrawer {
    static ASprite* font(int32_t f) { return ScreenFurniture::screenFont(f); }
    static void colours(int32_t f)
    {
        if (ASprite* s = font(f))
            PlayerColor::select(f, s->getCurrentPalette());
    }
    static void text(String* s, int32_t f, int32_t x, int32_t y, int32_t anchor)
    {
        ASprite* sprite = font(f);
        if (!sprite || !s)
            return;
        colours(f);
        sprite->drawText(cGame::currentGraphics, s, x, y, anchor, true);
    }
    static void page(String* s, int32_t f, int32_t x, int32_t y, int32_t anchor)
    {
        ASprite* sprite = font(f);
        if (!sprite || !s)
            return;
        colours(f);
        String* t = s->replace(u'^', u'\n');
        sprite->drawTextPage(cGame::currentGraphics, t, x, y, anchor, 0, t->length());
    }
    static CharArray* wrap(CharArray* c, int32_t f, int32_t width)
    {
        ASprite* sprite = font(f);
        if (!sprite || !c)
            return c;
        String* w = ASprite::wrapTextToString(sprite, String::create(c), width);
        return w ? w->toCharArray() : c;
    }
    static int32_t lines(CharArray* c)
    {
        int32_t n = 1;
        for (int32_t i = 0; c && i < c->count(); ++i)
            n += c->get(i) == u'\n' || c->get(i) == u'^' ? 1 : 0;
        return n;
    }
    static int32_t lineHeight(int32_t f)
    {
        ASprite* sprite = font(f);
        return sprite ? sprite->getFontHeight() + sprite->getLineSpacing() : 0;
    }
    static void install()
    {
        auto& h = TextHooks::hooks();
        h.drawTextFont = text;
        h.drawCharsFont = [](CharArray* c, int32_t f, int32_t x, int32_t y, int32_t a) {
            if (c)
                text(String::create(c), f, x, y, a);
        };
        h.drawWrappedText = page;
        h.wrapForFont = wrap;
        h.countLines = lines;
        h.drawTextWrapped = [](CharArray* c, int32_t f, int32_t x, int32_t y, int32_t w, int32_t a) {
            CharArray* wrapped = wrap(c, f, w);
            if (wrapped)
                page(String::create(wrapped), f, x, y, a);
            return lines(wrapped);
        };
        h.wrapTextLines = [](CharArray* c, int32_t f, int32_t x, int32_t y, int32_t maxLines, int32_t w, int32_t a) {
            CharArray* wrapped = wrap(c, f, w);
            if (!wrapped)
                return static_cast<CharArray*>(nullptr);
            String* s = String::create(wrapped);
            int32_t end = 0;
            for (int32_t n = 0; n < maxLines && end >= 0; ++n)
                end = s->indexOf(u'\n', n == 0 ? 0 : end + 1);
            page(end < 0 ? s : s->substring(0, end), f, x, y, a);
            return static_cast<CharArray*>(nullptr);
        };
        h.drawSlantedText = [](CharArray* c, int32_t f, int32_t x, int32_t y, int32_t a, int32_t step) {
            ASprite* sprite = font(f);
            if (!sprite || !c)
                return;
            colours(f);
            // Horizontal anchors place the whole text; each character is drawn left-anchored.
            sprite->measureText(String::create(c), nullptr);
            int32_t total = ASprite::textWidth;
            if (a & 1)
                x -= total / 2;
            else if (a & 8)
                x -= total;
            int32_t each = (a & ~(1 | 8)) | 4;
            for (int32_t i = 0; i < c->count(); ++i) {
                String* one = String::valueOf(static_cast<char16_t>(c->get(i)));
                sprite->measureText(one, nullptr);
                int32_t advance = ASprite::textWidth;
                sprite->drawText(cGame::currentGraphics, one, x, y, each, true);
                x += advance;
                y += step;
            }
        };
        h.drawIconList = [](CharArray* c, int32_t f, int32_t x, int32_t y, int32_t a) {
            if (!c)
                return;
            String* s = String::create(c);
            int32_t from = 0;
            while (from <= s->length()) {
                int32_t end = s->indexOf(u'^', from);
                String* entry = s->substring(from, end < 0 ? s->length() : end);
                int32_t colon = entry->indexOf(u':', 0);
                if (colon > 0)
                    ScreenFurniture::paintSpriteFrame(7, java_lang_Integer::parseInt(entry->substring(0, colon)), x - 30, y);
                text(entry->substring(colon + 1), f, x, y, a);
                y += 60;
                if (end < 0)
                    break;
                from = end + 1;
            }
        };
    }
};

class FrontEndDemoTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        const std::vector<uint8_t> archive = game_test::makeDemoDataFolder("QmFrontEndDemo", m_folder);
        FrontEndTest::SetUp();
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
        game_test::loadDemoConstants(archive);
        game_test::loadDemoTexts(1);
        ASSERT_GT(TextPack::textCount, 291);
        PlayerColor::staticInit();
        loadSprites();
        loadFonts();
        FontDrawer::install();
        cGame::currentGraphics->setColor(0);
        cGame::currentGraphics->fillRect(0, 0, 640, 480);
    }
    void TearDown() override
    {
        FrontEndTest::TearDown();
        ProductPaths::setDataFolder("");
        std::filesystem::remove_all(m_folder);
    }

    void loadSprites()
    {
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        for (int32_t slot : { 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18 }) {
            ByteArray* bytes = PackReader::packReadEntry(slot);
            ASSERT_NE(bytes, nullptr) << "sprite " << slot;
            ASprite* sprite = ASprite::create();
            keep(sprite);
            sprite->load(bytes, 0, 0xFFFFFF, 1);
            ASSERT_TRUE(sprite->isLoaded()) << "sprite " << slot;
            for (int32_t p = 0; p < sprite->paletteCount; ++p)
                sprite->buildModuleImages(p, 0, -1, -1);
            sprite->freeSourceData();
            if (slot == 16) {
                cGame::softKeySprite = sprite;
                cGame::sprites->set(slot, nullptr);
            } else {
                cGame::sprites->set(slot, sprite);
            }
        }
        PackReader::packClose();
    }
    void loadFonts()
    {
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kFontPack));
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        Object* map = PackReader::packReadArrayEntry(0);
        ASSERT_NE(map, nullptr);
        const std::pair<int32_t, int32_t> slots[] = { { 0, 1 }, { 1, 3 }, { 2, 2 } };
        for (auto [slot, entry] : slots) {
            ByteArray* bytes = PackReader::packReadEntry(entry);
            ASSERT_NE(bytes, nullptr);
            ASprite* font = ASprite::create();
            keep(font);
            font->load(bytes, 0, 0xFFFFFF, 1);
            font->setCharMap(static_cast<ShortArray*>(map));
            for (int32_t p = 0; p < font->paletteCount; ++p)
                font->buildModuleImages(p, 0, -1, -1);
            font->freeSourceData();
            cGame::fonts->set(slot, font);
        }
        PackReader::packClose();
    }

    // Compares the back buffer with the committed picture tests/game/golden/<name>.png.
    void expectGolden(const char* name)
    {
        ASSERT_EQ(tolv::exceptionPending(), nullptr);
        const std::vector<int32_t> painted = pixelsOf(m_backBuffer);
        const std::filesystem::path golden =
            std::filesystem::path(QM_CONTENT_DIR).parent_path() / "tests" / "game" / "golden" / (std::string(name) + ".png");
        if (std::getenv("QM_UPDATE_GOLDEN")) {
            tools::sprite::Picture out;
            out.width = 640;
            out.height = 480;
            out.argb.assign(painted.begin(), painted.end());
            tools::sprite::writePng(out, golden.c_str());
        }
        std::ifstream in(golden, std::ios::binary);
        const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(png.empty()) << golden;
        ByteArray* bytes = game_test::byteArray(png);
        javax_microedition_lcdui_Image* expected = javax_microedition_lcdui_Image::createImage(bytes, 0, bytes->count());
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(pixelsOf(expected), painted) << name;
    }

    std::filesystem::path m_folder;
};

// The front-end screens drawn with the demo archive's sprites, fonts and front-end texts, each
// compared with a committed picture (look at them when they change: QM_UPDATE_GOLDEN=1 rewrites
// them): the title, the main menu, options, help, credits, a loading screen and the sound
// question. The game's text helpers are stood in for by a small drawer on the sprite fonts.

#include "tests/game/frontend/FrontEndFixture.h"

#include "classlib/io/ProductPaths.h"
#include "classlib/lang/Integer.h"
#include "classlib/io/ResourceInputStream.h"
#include "game/core/Career.h"
#include "game/core/PlayerColor.h"
#include "game/core/TableBuilders.h"
#include "game/data/PackReader.h"
#include "game/race/Objective.h"
#include "tools/BarReader.h"
#include "tools/ConstantPool.h"
#include "tools/SpriteReader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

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
        std::string pattern = (std::filesystem::temp_directory_path() / "QmFrontEndDemo-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ProductPaths::setDataFolder(m_folder.string());
        FrontEndTest::SetUp();
        std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
        const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        std::ofstream(m_folder / ProductPaths::kArchiveName, std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
        javax_microedition_io_ResourceInputStream::archiveFile = nullptr;
        const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        for (size_t n = 0; n < pool.size() && n < static_cast<size_t>(StaticClass::pool()->count()); ++n) {
            String* text = tolv::newString(std::u16string_view(pool[n]));
            text->collectable = 0;
            StaticClass::pool()->set(static_cast<int32_t>(n), text);
        }
        TextPack::textCache = nullptr;
        TextPack::textCount = 0;
        TextPack::textEncoding = StaticClass::stringConstant(tolv::sc::kTextEncoding);
        TextPack::loadTextPackEntry(1);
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
        for (int32_t slot : { 1, 2, 3, 4, 5, 7, 8, 9, 13, 15, 16, 18 }) {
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

}

TEST_F(FrontEndDemoTest, TitleScreen)
{
    cGame::paintSpriteFrame(2, 0, 0, 480);
    cGame::paintSpriteFrame(3, 0, 0, 0);
    cGame::selectFontPalette(1, 2);
    TextHooks::drawCharsFont(ScreenFurniture::textChars(2), 1, 320, 455, 33);
    expectGolden("front-title");
}

TEST_F(FrontEndDemoTest, MainMenu)
{
    Career::completedObjectives = 7;
    cGame::setState(cGame::kStateMainMenu);
    cGame::runMainMenu(cGame::mainMenuInput());
    press(480, 148);
    cGame::runMainMenu(cGame::mainMenuInput());
    expectGolden("front-main-menu");
}

TEST_F(FrontEndDemoTest, Options)
{
    Util::saveLength = 1237;
    SaveRecord::saveBuffer = ByteArray::create(1237);
    SaveRecord::defaultSave = ByteArray::create(1267);
    SaveRecord::saveBuffer->set(5, 1);
    cGame::effectsOn = 1;
    cGame::setState(cGame::kStateOptions);
    cGame::updateOptions();
    cGame::paintOptions();
    expectGolden("front-options");
}

TEST_F(FrontEndDemoTest, Help)
{
    cGame::setState(cGame::kStateHelp);
    cGame::stateChanged = 0;
    cGame::stateEntered = 1;
    cGame::handleMenuTouch();
    cGame::stateEntered = 0;
    // Page 7: the controls, in icon lines.
    for (int i = 0; i < 6; ++i) {
        release(565, 53);
        cGame::handleMenuTouch();
    }
    noPointer();
    cGame::paintDescription();
    expectGolden("front-help");
}

TEST_F(FrontEndDemoTest, Credits)
{
    cGame::setState(cGame::kStateCredits);
    cGame::screen17Value = 250;
    cGame::screen17Text = tolv::newString(std::u16string_view(u"1.0"))->toCharArray();
    cGame::paintScreen17();
    expectGolden("front-credits");
}

TEST_F(FrontEndDemoTest, Loading)
{
    cGame::gameState = cGame::kStateFrontEndLoad;
    cGame::returnState = cGame::kStateMainMenu;
    cGame::loadingTitle = tolv::newString(std::u16string_view(u"Loading"))->toCharArray();
    // The race set-up wraps the description with the front-end texts; the level load then has
    // the race texts, whose tips it shows.
    cGame::gameState = 48;
    cGame::loadDescription(0);
    TextPack::loadTextPackEntry(2);
    cGame::nextLoadingTip();
    cGame::gameState = cGame::kStateLevelLoad;
    cGame::currentGraphics->setColor(0);
    cGame::currentGraphics->fillRect(0, 0, 640, 480);
    cGame::paintLoadingBackground(0, 452);
    cGame::paintLoadingBar(0, 452, 120, 348);
    expectGolden("front-loading");
}

TEST_F(FrontEndDemoTest, SoundQuestion)
{
    cGame::gameState = cGame::kStateSoundQuestion;
    cGame::openMessageBox(ScreenFurniture::textChars(79), 0, -1);
    for (int i = 0; i < 8; ++i) {
        cGame::currentGraphics->setColor(0);
        cGame::currentGraphics->fillRect(0, 0, 640, 480);
        cGame::paintMessageScreen();
    }
    expectGolden("front-sound-question");
}

// The results screen and its pages, with the race texts the level load leaves loaded.
class ResultsDemoTest : public FrontEndDemoTest {
protected:
    void SetUp() override
    {
        FrontEndDemoTest::SetUp();
        TextPack::loadTextPackEntry(2);
        Career::initCareerTables();
        Career::resetHighScores();
        Career::resetMenuValues();
        cGame::menuSelections = IntArray::create(10);
        cGame::gameState = cGame::kStateResults;
        cGame::selectedTrack = 0;
        cGame::selectedEventIndex = 0;
        cGame::pageShake = 0;
    }
    void paintFrames(int32_t from, int32_t to)
    {
        for (int32_t t = from; t <= to; ++t) {
            cGame::currentGraphics->setColor(0);
            cGame::currentGraphics->fillRect(0, 0, 640, 480);
            cGame::paintResultsScreen();
        }
    }
};

TEST_F(ResultsDemoTest, ScoreBreakdown)
{
    Career::scoreRows = game_tables::rows({ { 129, 8420, 0, 0 }, { 130, 1275, 10, 1 }, { 131, 4320, 1000, 2 }, { 132, -350, 0, 0 } });
    Career::raceScore = 13675;
    cGame::subState = 5;
    Career::pageAnimCounter = 90;
    paintFrames(0, 0);
    expectGolden("results-breakdown");
}

TEST_F(ResultsDemoTest, ObjectivePage)
{
    // Three score objectives of the first group; the easiest won before, the middle one in this
    // race, its medal stamped.
    ObjectArray* list = ObjectArray::create(12);
    Career::objectives = list;
    Career::objectiveNewFlags = BoolArray::create(12);
    const int32_t targets[3] = { 22000, 15000, 10000 };
    for (int32_t i = 0; i < 12; ++i) {
        Objective* o = Objective::create(0, 3, targets[i % 3], 1, 200, false, i % 3, 0);
        o->title = ScreenFurniture::textChars(201);
        o->shown = 1;
        list->set(i, o);
    }
    for (int32_t i : { 1, 2 }) {
        static_cast<Objective*>(list->get(i))->achieved = 1;
        static_cast<Objective*>(list->get(i))->done = 1;
    }
    Career::objectiveNewFlags->set(1, 1);
    cGame::objectiveValue = 17450;
    Career::tallyTotal = 14;
    cGame::totalShown = 14;
    Career::pageFirstObjective = 0;
    Career::pageAnimCounter = 0;
    cGame::subState = 6;
    cGame::resultsPage = 0;
    paintFrames(0, 80);
    expectGolden("results-objectives");
}

TEST_F(ResultsDemoTest, UnlockCard)
{
    Career::tallyBase = 0;
    Career::completedObjectives = 7;
    cGame::subState = 6;
    cGame::resultsPage = 4;
    Career::pageAnimCounter = 0;
    paintFrames(0, 20);
    expectGolden("results-unlock");
}

TEST_F(ResultsDemoTest, HighScoreNameEntry)
{
    Career::raceScore = 3600;
    Career::lastName = ByteArray::fill({ 'S', 'K', '?' });
    cGame::placeScore();
    cGame::nameCursor = 2;
    cGame::subState = 6;
    cGame::resultsPage = 7;
    paintFrames(0, 20);
    expectGolden("results-highscores");
}

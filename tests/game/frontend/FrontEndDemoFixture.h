#pragma once
// The front-end screens with the demo archive's sprites, fonts and front-end texts, for tests that
// compare a screen with a committed picture (QM_UPDATE_GOLDEN=1 rewrites them; look at them when
// they change). The screens draw their texts with the game's text helpers on the demo fonts.

#include "tests/game/DemoArchiveFolder.h"
#include "tests/game/frontend/FrontEndFixture.h"

#include "classlib/io/ProductPaths.h"
#include "game/frontend/HelpScreen.h"
#include "classlib/io/ResourceInputStream.h"
#include "game/base/Career.h"
#include "game/base/PlayerColor.h"
#include "game/base/PackReader.h"
#include "game/base/GameState.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/TextPack.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/ResultsStatics.h"
#include "game/frontend/ResultsScreen.h"
#include "game/data/SceneSelection.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SoftKeys.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"
#include "tools/formats/SpriteReader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

class FrontEndDemoTest : public FrontEndTest {
protected:
    // The help screen entered, on its first page.
    static void openHelp()
    {
        GameState::setState(GameState::kStateHelp);
        GameState::stateChanged = 0;
        GameState::stateEntered = 1;
        HelpScreen::handleMenuTouch();
        GameState::stateEntered = 0;
    }

    // The main menu's first frame, with the promotion's two items shown (it has something to
    // offer and a direct link) or hidden, the promotion's item not yet visited and the career's
    // count badge at 7. FrontEndStatics::mainMenuPoints then holds the points it laid out.
    void openMainMenu(bool promotion)
    {
        setPromotion(promotion, promotion);
        SaveRecord::promoMenuVisited = 0;
        Career::completedObjectives = 7;
        GameState::setState(GameState::kStateMainMenu);
        MainMenu::runMainMenu(MainMenu::mainMenuInput());
    }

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
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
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
                SoftKeys::hudSprite = sprite;
                LifecycleStatics::sprites->set(slot, nullptr);
            } else {
                LifecycleStatics::sprites->set(slot, sprite);
            }
        }
        PackReader::packClose();
    }
    // The fonts of the demo archive; `keepSource` keeps each one's palettes and source data
    // (the layout checks read the letters' colour).
    void loadFonts(bool keepSource = false)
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
            if (!keepSource)
                font->freeSourceData();
            LifecycleStatics::fonts->set(slot, font);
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
        LifecycleStatics::menuSelections = IntArray::create(10);
        GameState::gameState = GameState::kStateResults;
        SceneSelection::selectedTrack = 0;
        SceneSelection::selectedEventSlot = 0;
        ResultsStatics::pageShake = 0;
    }
    void paintFrames(int32_t from, int32_t to)
    {
        for (int32_t t = from; t <= to; ++t) {
            GameState::currentGraphics->setColor(0);
            GameState::currentGraphics->fillRect(0, 0, 640, 480);
            ResultsScreen::paintResultsScreen();
        }
    }
};

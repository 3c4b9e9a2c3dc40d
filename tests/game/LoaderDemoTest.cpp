// The loaders on the demo archive the build makes: the boot's loads (sprites 0 and 1, the
// start-up tables, text table 0, font 2 with six palettes, the loading hints) and then the whole
// front-end load, as the game reaches its first menu.

#include "tests/game/LoaderFixture.h"

#include "game/base/CoreMaths.h"
#include "game/base/GameTables.h"
#include "game/machine/StateMachine.h"
#include "game/base/GameState.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/PackReader.h"
#include "game/base/TextPack.h"
#include "game/data/SpriteLoading.h"
#include "game/data/StartupLoads.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/machine/LoadStepMachines.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SoftKeys.h"
#include "tools/formats/BarReader.h"
#include "tools/formats/ConstantPool.h"

#include <fstream>
#include <iterator>

namespace {

// Whether any module of the sprite has an image built for palette p.
bool builtFor(ASprite* sprite, int32_t p)
{
    // Checks the modules in order and stops at the first one with a cached image for palette p; a
    // sprite with no modules gives false.
    for (int32_t m = 0; m < sprite->getModuleCount(); ++m)
        if (sprite->getModuleCache(m, p))
            return true;
    return false;
}

class LoaderDemoTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        std::ifstream in(QM_DEMO_ARCHIVE, std::ios::binary);
        const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A fatal failure here ends SetUp, and gtest then skips the test body, so a missing
        // archive reports one clear message.
        ASSERT_FALSE(archive.empty()) << QM_DEMO_ARCHIVE << " has not been built";
        writeArchiveBytes(archive);
        // Pool entries are indexed by constant number; copying them replaces the pack names
        // LoaderTest::SetUp set with the ones the demo archive was built with.
        const auto pool = tools::readConstants(tools::readArchiveEntry(archive, "/constants.bin"));
        for (int32_t n : { tolv::sc::kStartupPack, tolv::sc::kTextPack, tolv::sc::kSoundPack, tolv::sc::kSpritePack, tolv::sc::kFontPack,
                           tolv::sc::kSubPackSeparator, game_test::kTextEncoding })
            setConstant(n, pool[static_cast<size_t>(n)]);
        TextPack::textEncoding = constant(game_test::kTextEncoding);
        HalvixPlayer::staticInit();
        HalvixPlayer::init(22);
        GameTables::initTextTables();
        GameState::previousState = GameState::kStateLogo;
        GameState::returnState = GameState::kStateSoundQuestion;
    }
};

}

// Boots as the game does, in order: sprite slots 0 and 1, the start-up tables, text entry 0, font
// 2 with palettes 0 to 5, then the text table; then steps the front-end load to its end and checks
// what the menus read.
TEST_F(LoaderDemoTest, BootLoadsThenTheFrontEndLoadFillsEverySlotTheMenusRead)
{
    tolv::LogCapture log;
    // Boot state 1: the logo and the loading bar, built and dropped.
    PackReader::packOpen(constant(tolv::sc::kSpritePack));
    SpriteLoading::loadSpriteSlot(0, true);
    SpriteLoading::loadSpriteSlot(1, true);
    PackReader::packClose();
    // Boot state 2's steps 2 to 10.
    StartupLoads::loadStartup(0, -1, -1);
    TextPack::loadTextPackEntry(0);
    PackReader::packOpen(constant(tolv::sc::kFontPack));
    SpriteLoading::loadFont(2, 2);
    SpriteLoading::buildFont(2, 0, 5);
    PackReader::packClose();
    // Step 14.
    StartupLoads::loadTextTable();
    // A load that fails leaves an exception pending, so this one check covers every load above.
    ASSERT_EQ(tolv::exceptionPending(), nullptr);

    for (int32_t s : { 0, 1 }) {
        ASSERT_NE(slot(s), nullptr);
        EXPECT_TRUE(slot(s)->isLoaded()) << s;
        EXPECT_TRUE(builtFor(slot(s), 0)) << s;
    }
    EXPECT_GE(slot(0)->getAFrameCount(0), 13);
    // Cosine 1.0 is stored as 4096, and index 512 must hold the table's zero.
    EXPECT_EQ(CoreMaths::cosTable->get(0), 4096);
    EXPECT_EQ(CoreMaths::cosTable->get(512), 0);
    EXPECT_EQ(CoreMaths::sqrtTable->count(), 256);
    EXPECT_NE(CoreMaths::atanTable.get(), nullptr);
    ASprite* font2 = SpriteLoading::fontAt(2);
    ASSERT_NE(font2, nullptr);
    for (int32_t p = 0; p <= 5; ++p)
        EXPECT_TRUE(builtFor(font2, p)) << p;
    // The test expects the font's palette data to be gone once all six palettes are built.
    EXPECT_EQ(font2->palettes, nullptr);
    // Entry 0 of the hints is itself an array whose element 0 is the first hint; both casts are
    // unchecked.
    String* hint = static_cast<String*>(static_cast<ObjectArray*>(GameTables::loadingHints->get(0))->get(0));
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->toUtf8().empty());

    // The front end.
    GameState::loadStep = 0;
    int32_t calls = 0;
    // The step machine returns true when the load is done; the 100-call cap ends the loop if it
    // never does.
    while (!LoadStepMachines::loadFrontEndStep() && calls < 100) {
        // The step number in the message shows which step left the exception.
        ASSERT_EQ(tolv::exceptionPending(), nullptr) << "step " << GameState::loadStep;
        ++calls;
    }
    EXPECT_EQ(GameState::loadStep, 22);
    // Slots 0, 6, 16 and 17 are left out of this check.
    for (int32_t s : { 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18 }) {
        ASSERT_NE(slot(s), nullptr) << s;
        EXPECT_TRUE(slot(s)->isLoaded()) << s;
        EXPECT_GE(slot(s)->getFrameCount(), 1) << s;
    }
    ASSERT_NE(SoftKeys::hudSprite.get(), nullptr);
    EXPECT_TRUE(builtFor(SoftKeys::hudSprite, 0));
    // Slot 8 must also have images for palette 1, its highlighted look.
    EXPECT_TRUE(builtFor(slot(8), 1)) << "the highlighted button";
    for (int32_t f : { 0, 1, 2 })
        EXPECT_NE(SpriteLoading::fontAt(f), nullptr) << f;
    // Pointer identity shows the front-end load reused the boot's font 2.
    EXPECT_EQ(SpriteLoading::fontAt(2), font2) << "font 2 is not loaded twice";
    for (int32_t id : { 0, 1, 8, 9, 10, 11, 13, 14 })
        EXPECT_NE(HalvixPlayer::soundData->get(id), nullptr) << "sound " << id;
    // These log checks catch failures that left no pending exception.
    EXPECT_FALSE(log.contains("NullPointer")) << log.text();
    EXPECT_FALSE(log.contains("refused")) << log.text();
}

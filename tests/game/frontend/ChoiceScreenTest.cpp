// The choice screen: arrows that skip empty categories, the preview of available items only,
// taking an item, locked items, a tapped category, and the two-frame latch of a change.

#include "tests/game/frontend/FrontEndFixture.h"

#include "game/base/Career.h"
#include "game/data/SpriteLoading.h"
#include "game/base/GameState.h"
#include "game/base/TouchInput.h"
#include "game/base/Util.h"
#include "game/frontend/ChoiceScreen.h"
#include "game/frontend/FrontEndStatics.h"

namespace {

class ChoiceScreenTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        // Categories 1 and 2 empty; 0: available, new, locked; 3..5: two available items.
        const std::vector<std::vector<int32_t>> items = {
            { 1, 0, 2, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0 }, { 1, 0, 1, 0 }, { 1, 0, 1, 0 }, { 1, 0, 1, 0 },
        };
        ObjectArray* table = ObjectArray::create(6);
        for (size_t c = 0; c < items.size(); ++c) {
            IntArray* row = IntArray::create(static_cast<int32_t>(items[c].size()));
            for (size_t i = 0; i < items[c].size(); ++i)
                row->set(static_cast<int32_t>(i), items[c][i]);
            table->set(static_cast<int32_t>(c), row);
        }
        Career::choiceItems = table;
        Career::riderChoices = IntArray::create(7);
        Career::riderChoices->set(3, 1);
        Util::initColourTables();
        installRiderPreview();
        GameState::setState(GameState::kStateChoice);
        markPreviewPalette();
    }

    // The rider preview (sprite 18): a 4 x 4 picture over one palette of 32 colours, which the
    // screen recolours with the choice it shows.
    void installRiderPreview()
    {
        tools::sprite::Sprite rider;
        tools::sprite::Module picture;
        picture.width = 4;
        picture.height = 4;
        for (int32_t i = 0; i < 16; ++i)
            picture.pixels.push_back(static_cast<uint8_t>(1 + i));
        rider.modules.push_back(picture);
        rider.frames.push_back(frameOf(0));
        rider.anims.push_back({ { { 0, 1, 0, 0, 0 } } });
        rider.palettes.push_back(std::vector<uint32_t>(32, 0xFF000000u));
        rider.encoding = tools::sprite::kRunOrLiteral;
        slot(18, load(rider));
        ASSERT_NE(SpriteLoading::spriteAt(18)->getPalette(0), nullptr);
    }
    // Colour i of the preview's palette := kMarked + i, which no colour choice has.
    static constexpr int32_t kMarked = static_cast<int32_t>(0xFF123400u);
    static void markPreviewPalette()
    {
        IntArray* colours = SpriteLoading::spriteAt(18)->getPalette(0);
        for (int32_t i = 0; i < colours->count(); ++i)
            colours->set(i, kMarked + i);
    }
    static std::vector<int32_t> previewPalette() { return ints(SpriteLoading::spriteAt(18)->getPalette(0)); }
    // The marked palette with the colours of item `item` of category `category` in place.
    static std::vector<int32_t> markedWith(int32_t category, int32_t item)
    {
        std::vector<int32_t> colours;
        for (int32_t i = 0; i < SpriteLoading::spriteAt(18)->getPalette(0)->count(); ++i)
            colours.push_back(kMarked + i);
        auto* chosen = static_cast<IntArray*>(static_cast<ObjectArray*>(Util::colourOptions->get(category))->get(item));
        const int32_t first = Util::colourFirstIndex->get(category);
        for (int32_t k = 0; k < Util::colourCount->get(category); ++k)
            colours[static_cast<size_t>(first + k)] = chosen->get(k);
        return colours;
    }
    // One frame as the state machine runs it, and the frame after a change (which only clears
    // the latch).
    void frame()
    {
        ChoiceScreen::updateChoiceScreen();
        TouchInput::clearPointers();
        if (GameState::gameState == GameState::kStateChoice)
            ChoiceScreen::paintChoiceScreen();
    }
    void tap(int32_t x, int32_t y)
    {
        release(x, y);
        frame();
        frame();
    }
    static constexpr int32_t kPrevCategory[2] = { 45, 90 };
    static constexpr int32_t kNextCategory[2] = { 600, 60 };
    static constexpr int32_t kUp[2] = { 420, 150 };
    static constexpr int32_t kDown[2] = { 420, 320 };
};

}

TEST_F(ChoiceScreenTest, CategoryArrowsSkipEmptyCategoriesAndShowTheTakenItem)
{
    tap(kNextCategory[0], kNextCategory[1]);
    EXPECT_EQ(FrontEndStatics::choiceCategory, 3);
    EXPECT_EQ(FrontEndStatics::choiceIndex, 1) << "the taken item of category 3";
    EXPECT_EQ(cues(), std::vector<int32_t> { 11 });
    tap(kPrevCategory[0], kPrevCategory[1]);
    EXPECT_EQ(FrontEndStatics::choiceCategory, 0);
    EXPECT_EQ(FrontEndStatics::choiceIndex, 0);
    // Nothing below category 0: it stays.
    tap(kPrevCategory[0], kPrevCategory[1]);
    EXPECT_EQ(FrontEndStatics::choiceCategory, 0);
}

TEST_F(ChoiceScreenTest, ChangeTakesTwoFrames)
{
    release(kDown[0], kDown[1]);
    ChoiceScreen::updateChoiceScreen();
    EXPECT_EQ(FrontEndStatics::choiceIndex, 1);
    EXPECT_EQ(ChoiceScreen::choiceRepaintPending, 1);
    blankScreen();
    ChoiceScreen::paintChoiceScreen();
    EXPECT_TRUE(texts().empty()) << "the frame of the change paints nothing";
    TouchInput::clearPointers();
    release(kDown[0], kDown[1]);
    ChoiceScreen::updateChoiceScreen();
    EXPECT_EQ(FrontEndStatics::choiceIndex, 1) << "the next frame ignores input";
    EXPECT_EQ(ChoiceScreen::choiceRepaintPending, 0);
    ChoiceScreen::paintChoiceScreen();
    EXPECT_EQ(drawsOf("2/3").size(), 1u);
}

TEST_F(ChoiceScreenTest, LockedItemsAreBrowsedNotPreviewedNorTaken)
{
    tap(kDown[0], kDown[1]);
    tap(kDown[0], kDown[1]);
    EXPECT_EQ(FrontEndStatics::choiceIndex, 2);
    // Item 1 (available) was previewed, item 2 (locked) not.
    EXPECT_EQ(previewPalette(), markedWith(0, 1));
    EXPECT_NE(markedWith(0, 1), markedWith(0, 2));
    tap(kDown[0], kDown[1]);
    EXPECT_EQ(FrontEndStatics::choiceIndex, 2) << "not past the last item";
    commands.clear();
    blankScreen();
    ChoiceScreen::paintChoiceScreen();
    EXPECT_EQ(pixel(1, 479), screen(0xFF000000)) << "no take button for a locked item";
    release(45, 440);
    frame();
    EXPECT_EQ(cues(), std::vector<int32_t> { 13 });
    EXPECT_EQ(Career::riderChoices->get(0), 0);
    EXPECT_EQ(saves(), 0);
}

TEST_F(ChoiceScreenTest, TakingANewItemMakesItAvailableAndSaves)
{
    tap(kDown[0], kDown[1]);
    EXPECT_TRUE(ChoiceScreen::categoryHasState2(0));
    commands.clear();
    release(45, 440);
    frame();
    EXPECT_EQ(Career::riderChoices->get(0), 1);
    EXPECT_EQ(ChoiceScreen::getItemState(0, 1), 1);
    EXPECT_FALSE(ChoiceScreen::categoryHasState2(0));
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(cues(), std::vector<int32_t> { 14 });
    // A busy effects channel swallows the cue.
    keepEffectsChannelBusy();
    commands.clear();
    frame();
    tap(kUp[0], kUp[1]);
    EXPECT_EQ(FrontEndStatics::choiceIndex, 0);
    EXPECT_TRUE(cues().empty());
}

TEST_F(ChoiceScreenTest, TappedCategoryShowsItsTakenItem)
{
    // Browse item 2 of category 0, then tap category 5's icon (box at (438, 32)): category 5 has
    // two items, so the browsed index must not carry over.
    tap(kDown[0], kDown[1]);
    tap(kDown[0], kDown[1]);
    markPreviewPalette();
    tap(468, 62);
    EXPECT_EQ(FrontEndStatics::choiceCategory, 5);
    EXPECT_EQ(FrontEndStatics::choiceIndex, 0);
    EXPECT_EQ(previewPalette(), markedWith(5, 0)) << "category 5's taken item is shown";
    // An empty category can be tapped too.
    tap(227, 83);
    EXPECT_EQ(FrontEndStatics::choiceCategory, 1);
    EXPECT_EQ(FrontEndStatics::choiceIndex, 0);
}

TEST_F(ChoiceScreenTest, BackKeySavesAndLeaves)
{
    release(600, 440);
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateMainMenu);
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(cues(), std::vector<int32_t> { 10 });
}

// Loading screens: the bar's fill and percentage, the tip flag, the tip advancing at half a
// level load and cycling through all tips.

#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/LifecycleStatics.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/LoadingScreen.h"
#include "game/frontend/ScreenFurniture.h"
#include "tests/game/frontend/FrontEndFixture.h"

namespace {

// Each test starts in the front-end load state with the main menu to return to, so the bar paints
// as a front-end load.
class LoadingScreenTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        GameState::gameState = GameState::kStateFrontEndLoad;
        GameState::returnState = GameState::kStateMainMenu;
    }
    // The red fill's right edge on row y + 1 (no bar sprite loaded), -1 when nothing is filled.
    int32_t fillEnd(int32_t y)
    {
        // Keeps the last red x on the row, so a gap inside the fill would still count as filled up
        // to the far end.
        int32_t end = -1;
        for (int32_t x = 0; x < 640; ++x)
            if (pixel(x, y + 1) == screen(0xFFFF0000))
                end = x;
        return end;
    }
};

}

TEST_F(LoadingScreenTest, BarFillsByPercentAndShowsIt)
{
    struct Case {
        int32_t done;
        int32_t total;
        int32_t end; // last filled x
        std::string percent;
    };
    // 11 of 22 fills to x 204 and 22 of 22 to x 409; a total of 0 draws no fill and shows "0".
    const Case table[] = { { 22, 22, 409, "100" }, { 11, 22, 204, "50" }, { 1, 3, 134, "33" }, { 0, 22, -1, "0" }, { 3, 0, -1, "0" } };
    for (const Case& c : table) {
        // Clearing to black first keeps the previous case's red from being counted.
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        blankScreen();
        // Reset so that the check below proves this paint set it.
        LifecycleStatics::skipFrameSleep = 0;
        LoadingScreen::paintLoadingBar(0, 452, c.done, c.total);
        EXPECT_EQ(fillEnd(452), c.end) << c.done << "/" << c.total;
        auto percent = drawsOf(c.percent);
        ASSERT_EQ(percent.size(), 1u) << c.percent;
        // The percentage's right edge stays at 494 whatever its digit count.
        EXPECT_EQ(percent[0].right(), 494) << "right-anchored";
        EXPECT_EQ(percent[0].font, ScreenFurniture::kTextFont);
        EXPECT_EQ(LifecycleStatics::skipFrameSleep, 1);
    }
    // The outline with open corners.
    EXPECT_EQ(pixel(87, 452), screen(0xFF669999));
    // Black one pixel left of the outline's top row shows the corner left open.
    EXPECT_EQ(pixel(86, 452), screen(0xFF000000));
    EXPECT_EQ(pixel(496, 460), screen(0xFF669999));
}

TEST_F(LoadingScreenTest, TipAdvancesAtHalfALevelLoadAndCycles)
{
    GameState::gameState = GameState::kStateLevelLoad;
    LoadingScreen::loadingTipIndex = 0;
    LoadingScreen::tipShown = 1;
    // A paint at step 0 marks the tip unshown for the new load.
    LoadingScreen::paintLoadingBar(0, 452, 0, 348);
    EXPECT_EQ(LoadingScreen::tipShown, 0) << "step 0 starts a new load";
    // 173 of 348 is just under half, so the tip stays; 174 is exactly half and advances it to
    // index 1.
    LoadingScreen::paintLoadingBar(0, 452, 173, 348);
    EXPECT_EQ(LoadingScreen::tipShown, 0);
    EXPECT_EQ(LoadingScreen::loadingTipIndex, 0);
    LoadingScreen::paintLoadingBar(0, 452, 174, 348);
    EXPECT_EQ(LoadingScreen::tipShown, 1);
    EXPECT_EQ(LoadingScreen::loadingTipIndex, 1);
    EXPECT_EQ(utf8(LoadingScreen::tipTitle), "T62");
    // From then on the race hint replaces the tip.
    blankScreen();
    // With the tip already shown, a later step draws the race hint in its place.
    LoadingScreen::paintLoadingBar(0, 452, 200, 348);
    EXPECT_EQ(drawsOf("T60").size(), 1u);
    EXPECT_EQ(drawsOf("T62").size(), 0u);

    // Seven tips, then the first again.
    std::vector<std::string> titles;
    // Seven advances from index 1 bring the index back to 1, so the titles cycle every seven.
    for (int i = 0; i < 7; ++i) {
        LoadingScreen::nextLoadingTip();
        titles.push_back(utf8(LoadingScreen::tipTitle));
    }
    EXPECT_EQ(titles, (std::vector<std::string> { "T64", "T64", "T64", "T64", "T69", "T71", "T62" }));
    EXPECT_EQ(LoadingScreen::loadingTipIndex, 1);
}

TEST_F(LoadingScreenTest, TipTitleAndIconListAboveTheBar)
{
    // With no title set, no menu-font text should be drawn.
    LoadingScreen::tipTitle = nullptr;
    // Text 44 stands in as the icon list, so it draws as "T44".
    GameTables::descriptionLines = ScreenFurniture::textChars(44);
    LoadingScreen::paintLoadingBar(0, 452, 1, 22);
    for (const TextDraw& d : texts())
        EXPECT_NE(d.font, ScreenFurniture::kMenuFont) << "no title before the first tip";
    auto list = drawsOf("T44");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].font, ScreenFurniture::kTextFont);
    EXPECT_EQ(list[0].x, 237);
    EXPECT_EQ(list[0].y, 169);
    // The sound question's load and the reload states show no tip.
    blankScreen();
    // Returning to the sound question, the same paint shows no tip list.
    GameState::returnState = GameState::kStateSoundQuestion;
    LoadingScreen::paintLoadingBar(0, 452, 1, 22);
    EXPECT_TRUE(drawsOf("T44").empty());
}

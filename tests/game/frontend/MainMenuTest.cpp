// The main menu: item positions from the layout markers, hidden promotion items, taps that
// choose on release the item selected while the stylus was down, the steps to the chosen screen, and the exit item.

#include "tests/game/frontend/FrontEndFixture.h"

#include "game/base/Career.h"
#include "game/data/SceneSelection.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/MainMenu.h"
#include "game/machine/StateMachine.h"
#include "game/race/RaceProgressStatics.h"

namespace {

class MainMenuTest : public FrontEndTest {
protected:
    // Runs a frame of the current state's handler (state 13 while the menu is open), as the
    // state machine does, and ends the frame as the frame driver does.
    void frame()
    {
        StateMachine::runHandler(GameState::gameState);
        GameState::stateChanged = 0;
    }
    // Opens the menu (step 0 paints and places the items) and taps visible position p.
    void tapPosition(int32_t p)
    {
        GameState::setState(GameState::kStateMainMenu);
        frame();
        press(kItemX, itemY(p));
        frame();
        noPointer();
        release(kItemX, itemY(p));
        frame();
        noPointer();
    }
};

}

TEST_F(MainMenuTest, TapsMapToItemsWithAndWithoutThePromotionItems)
{
    struct Case {
        bool promo;
        bool link;
        int32_t position;
        int32_t item;
    };
    const Case table[] = {
        { true, true, 3, 3 },   { true, true, 4, 4 },   { true, true, 8, 8 },
        { false, false, 3, 5 }, { false, false, 6, 8 }, { false, false, 0, 0 }, // both hidden
        { true, false, 4, 5 },  { true, false, 3, 3 },                           // only item 4 hidden
        { false, true, 3, 4 },  { false, true, 4, 5 },                           // only item 3 hidden
    };
    for (const Case& c : table) {
        setPromotion(c.promo, c.link);
        tapPosition(c.position);
        EXPECT_EQ(MainMenu::menuChosen, c.item) << "promo " << c.promo << " link " << c.link << " position " << c.position;
    }
}

TEST_F(MainMenuTest, HiddenItemsTakeNoPositionAndPromotionLabelsUsePalette5)
{
    setPromotion(false, false);
    GameState::setState(GameState::kStateMainMenu);
    frame();
    // Labels 4, 5, 6, 9, 11, 10, 12 on the first seven markers; 7 and 8 are not drawn.
    const int32_t labels[] = { 4, 5, 6, 9, 11, 10, 12 };
    for (int32_t p = 0; p < 7; ++p) {
        auto found = drawsOf("T" + std::to_string(labels[p]));
        ASSERT_EQ(found.size(), 1u) << labels[p];
        EXPECT_EQ(found[0].centreX(), kItemX);
        EXPECT_EQ(found[0].y, itemY(p));
    }
    EXPECT_TRUE(drawsOf("T7").empty());
    EXPECT_TRUE(drawsOf("T8").empty());
    EXPECT_EQ(GameState::subState, 1);
    // The row buttons stand behind the labels, 3 pixels left of the point.
    EXPECT_EQ(pixel(kItemX - 3 - 89, itemY(0)), screen(kButtonColour));
}

TEST_F(MainMenuTest, TapRunsTheChosenScreenAfterOneIntermediateFrame)
{
    // Options is item 5: with both promotion items shown, position 5.
    setPromotion(true, true);
    GameState::setState(GameState::kStateMainMenu);
    frame();
    press(kItemX, itemY(5));
    frame();
    EXPECT_EQ(GameState::stateCounter, 5);
    EXPECT_EQ(GameState::itemTouched, 1);
    EXPECT_EQ(GameState::subState, 1) << "a press alone chooses nothing";
    noPointer();
    release(kItemX, itemY(5));
    frame();
    noPointer();
    EXPECT_EQ(GameState::subState, 2);
    EXPECT_EQ(cues(), std::vector<int32_t> { 9 });
    frame();
    EXPECT_EQ(GameState::subState, 3);
    EXPECT_EQ(GameState::gameState, GameState::kStateMainMenu);
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateOptions);
    EXPECT_EQ(GameState::previousState, GameState::kStateMainMenu);
}

TEST_F(MainMenuTest, ReleaseChoosesTheItemSelectedWhileTheStylusWasDown)
{
    GameState::setState(GameState::kStateMainMenu);
    frame();
    // A press on item 1 selected it earlier; the release on item 2 chooses item 1.
    press(kItemX, itemY(1));
    frame();
    noPointer();
    frame();
    release(kItemX, itemY(2));
    frame();
    EXPECT_EQ(MainMenu::menuChosen, 1);
    EXPECT_EQ(GameState::stateCounter, 1);

    // A release with no press since the menu opened chooses the item the menu opened with.
    GameState::setState(GameState::kStateMainMenu);
    frame();
    release(kItemX, itemY(2));
    frame();
    EXPECT_EQ(MainMenu::menuChosen, 0);
}

TEST_F(MainMenuTest, DragLiftedOutsideAllBoxesChoosesNothing)
{
    GameState::setState(GameState::kStateMainMenu);
    frame();
    press(kItemX, itemY(0));
    frame();
    press(kItemX, itemY(1));
    frame();
    EXPECT_EQ(GameState::stateCounter, 1);
    noPointer();
    release(kItemX + 200, itemY(1));
    frame();
    EXPECT_EQ(GameState::subState, 1);
    EXPECT_TRUE(cues().empty());
}

TEST_F(MainMenuTest, ExitGoesToTheConfirmationWithoutSetState)
{
    setPromotion(true, true);
    GameState::gameState = GameState::kStateTitle;
    GameState::setState(GameState::kStateMainMenu);
    frame();
    press(kItemX, itemY(8));
    frame();
    noPointer();
    release(kItemX, itemY(8));
    EXPECT_FALSE(MainMenu::mainMenuInput());
    EXPECT_EQ(GameState::gameState, GameState::kStateExitConfirm);
    EXPECT_EQ(GameState::previousState, GameState::kStateTitle) << "the previous state is not updated";
    EXPECT_EQ(GameState::subState, 1) << "the step stays";
    EXPECT_EQ(GameState::stateChanged, 1);
    EXPECT_EQ(GameState::itemTouched, 0);
    EXPECT_EQ(cues(), std::vector<int32_t> { 9 });
}

TEST_F(MainMenuTest, QuickRaceAndCareerStopTheMusicAndOpenTheTrackMap)
{
    struct Case {
        int32_t position;
        int8_t career;
        std::vector<int32_t> randoms;
        int8_t fixed;
        int32_t variant;
        std::vector<int32_t> flags;
    };
    const Case table[] = {
        { 0, 0, { 80, 1, 1, 0, 1, 0 }, 0, 2, { 1, 0, 1, 0 } },
        { 0, 0, { 80, 0, 0, 0, 0, 1 }, 0, 3, { 0, 0, 0, 1 } },
        { 0, 0, { 74, 1, 1, 1, 1, 1 }, 0, 1, { 1, 1, 1, 1 } },
        { 0, 0, { 10, 0, 0, 0, 0, 0 }, 0, 0, { 0, 0, 0, 0 } },
        { 0, 0, { 99, 1, 1, 1, 1, 1 }, 1, 0, { 0, 0, 0, 0 } }, // fixed conditions
        { 1, 1, {}, 0, -1, {} },
    };
    for (const Case& c : table) {
        commands.clear();
        std::vector<std::pair<int32_t, int32_t>> draws;
        for (size_t i = 0; i < c.randoms.size(); ++i)
            draws.push_back({ i == 0 ? 100 : 2, c.randoms[i] });
        seedDraws(draws);
        SceneSelection::fixedConditions = c.fixed;
        SceneSelection::trackVariant = -1;
        for (int32_t i = 0; i < 4; ++i)
            GameTables::trackFlags->set(i, 7);
        setPromotion(true, true);
        RaceProgressStatics::menuAttract = 1;
        GameState::setState(GameState::kStateMainMenu);
        frame();
        EXPECT_EQ(RaceProgressStatics::menuAttract, 1) << "the menu alone keeps the attract mode";
        press(kItemX, itemY(c.position));
        frame();
        noPointer();
        release(kItemX, itemY(c.position));
        frame();
        noPointer();
        frame();
        frame();
        EXPECT_EQ(GameState::gameState, GameState::kStateTrackMap);
        EXPECT_EQ(Career::careerMode, c.career);
        EXPECT_EQ(RaceProgressStatics::menuAttract, 0) << "a choice ends the attract mode";
        ASSERT_GE(commands.size(), 2u);
        EXPECT_EQ(commands.back().channel, 0);
        EXPECT_EQ(commands.back().kind, HalvixPlayer::Stop);
        if (c.career)
            continue;
        EXPECT_EQ(SceneSelection::trackVariant, c.variant);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(GameTables::trackFlags->get(i), c.flags[static_cast<size_t>(i)]);
    }
}

TEST_F(MainMenuTest, CareerBadgeShowsTheCompletedCount)
{
    Career::completedObjectives = 0;
    GameState::setState(GameState::kStateMainMenu);
    frame();
    EXPECT_TRUE(drawsOf("x0").empty());
    Career::completedObjectives = 12;
    blankScreen();
    frame();
    auto badge = drawsOf("x12");
    ASSERT_EQ(badge.size(), 1u);
    EXPECT_EQ(badge[0].font, 0);
    EXPECT_EQ(badge[0].y, itemY(1) - 1);
}

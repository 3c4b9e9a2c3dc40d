// Help pages with their counter and paging boxes, the icon text box, the credits scroll and its
// end, and the description text of the loading tips.

#include "tests/game/frontend/FrontEndFixture.h"

#include "game/base/SaveRecord.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/SoundSettings.h"
#include "game/base/Util.h"
#include "game/base/TouchInput.h"
#include "game/frontend/CreditsScreen.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/HelpScreen.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/frontend/TextBoxes.h"

namespace {

class HelpTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        GameState::setState(GameState::kStateHelp);
        GameState::stateEntered = 1;
        GameState::stateChanged = 0;
    }
    void frame()
    {
        HelpScreen::handleMenuTouch();
        HelpScreen::paintDescription();
        TouchInput::clearPointers();
        GameState::stateEntered = GameState::stateChanged;
        GameState::stateChanged = 0;
    }
};

}

TEST_F(HelpTest, PagesTurnWithTheArrowBoxesAndShowTheirCounter)
{
    frame();
    EXPECT_EQ(GameState::stateCounter, 0);
    EXPECT_EQ(HelpScreen::helpPageCount, 12);
    EXPECT_EQ(HelpScreen::helpFirstText, 7);
    ASSERT_EQ(drawsOf("1/12").size(), 1u);
    EXPECT_EQ(drawsOf("1/12")[0].centreX(), 320);
    EXPECT_EQ(drawsOf("T51").size(), 1u);
    // The previous box does nothing on page 0.
    release(71, 83);
    frame();
    EXPECT_EQ(GameState::stateCounter, 0);
    EXPECT_TRUE(cues().empty());
    for (int32_t page = 1; page < 12; ++page) {
        release(565, 53);
        frame();
        EXPECT_EQ(GameState::stateCounter, page);
    }
    release(565, 53);
    frame();
    EXPECT_EQ(GameState::stateCounter, 11) << "no page after the last";
    EXPECT_EQ(cues().size(), 11u);
    blankScreen();
    frame();
    EXPECT_EQ(drawsOf("12/12").size(), 1u);
    EXPECT_EQ(drawsOf("T74").size(), 1u);
    release(71 + 44, 83 + 44);
    frame();
    EXPECT_EQ(GameState::stateCounter, 10);
    // Pages 6 to 9 share one heading on the picture: text 67 in the menu's help, 64 in the
    // race's. The heading is the last centred text above the page counter (the race's help
    // centres its title above it too).
    for (int32_t state : { GameState::kStateHelp, GameState::kStateRaceHelp }) {
        GameState::gameState = state;
        const std::string heading = state == GameState::kStateHelp ? "T67" : "T64";
        for (int32_t page : { 6, 7, 8, 9 }) {
            SCOPED_TRACE("state " + std::to_string(state) + ", page " + std::to_string(page));
            GameState::stateCounter = page;
            blankScreen();
            HelpScreen::paintDescription();
            std::vector<TextDraw> centred;
            for (const TextDraw& d : texts())
                if (std::abs(d.centreX() - 320) <= 4)
                    centred.push_back(d);
            ASSERT_GE(centred.size(), 2u);
            EXPECT_EQ(centred[centred.size() - 2].text, heading);
            EXPECT_EQ(centred.back().text, std::to_string(page + 1) + "/12");
        }
    }
}

TEST_F(HelpTest, BackKeyLeavesToTheMenuOrBackToThePausedRace)
{
    // The frame of the back key is counted in the state it enters.
    release(600, 440);
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateMainMenu);
    EXPECT_EQ(GameState::stateTicks, 1);
    EXPECT_EQ(GameState::stateCounter, 0);
    EXPECT_EQ(cues(), std::vector<int32_t> { 10 });
    GameState::gameState = GameState::kStatePauseMenu;
    GameState::setState(GameState::kStateRaceHelp);
    release(600, 440);
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStatePauseMenu);
    EXPECT_EQ(GameState::stateTicks, 1);
    EXPECT_EQ(cues(), (std::vector<int32_t> { 10, 10 }));
}

TEST_F(HelpTest, IconTextBoxPlacesIconsAndText)
{
    // Icons are 30 x 20 (frame 25 of sprite 7): a line is 30 high, icons 40 apart.
    setText(52, u"12, 7@Two icons^4@One icon^Plain after");
    frame();
    auto first = drawsOf("Two icons");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].x, 20 + 30 * 2);
    EXPECT_EQ(first[0].y, 200);
    auto second = drawsOf("One icon");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].x, 20 + 30);
    EXPECT_EQ(second[0].y, 230);
    auto plain = drawsOf("Plain after");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].x, 20);
    EXPECT_EQ(plain[0].y, 260 - 10);
    // The two icons of the first line: grey squares at 20 + 30 / 4 and 40 further.
    EXPECT_EQ(pixel(28, 201), screen(0xFF808080));
    EXPECT_EQ(pixel(68, 201), screen(0xFF808080));

    // A text without icons is one draw at (20, y - H / 2).
    blankScreen();
    TextBoxes::drawIconTextBox(53, 170, 580);
    ASSERT_EQ(drawsOf("T53").size(), 1u);
    EXPECT_EQ(drawsOf("T53")[0].y, 160);
}

TEST_F(FrontEndTest, CreditsScrollFasterWhileHeldAndRestart)
{
    // The fonts have no height: every line stands at the scroll position, the last one drawn
    // over the others, and only the window between y 110 and 392 shows them.
    auto lineAt = [this](int32_t y) {
        for (const TextDraw& d : texts())
            if (d.font == ScreenFurniture::kMenuFont && d.y == y && d.centreX() == 320 && d.text.rfind("T1", 0) == 0)
                return true;
        return false;
    };
    GameState::setState(GameState::kStateCredits);
    FrontEndStatics::creditsScroll = 300;
    CreditsScreen::paintScreen17();
    EXPECT_EQ(FrontEndStatics::creditsScroll, 298);
    EXPECT_TRUE(lineAt(300));
    press(300, 300);
    blankScreen();
    CreditsScreen::paintScreen17();
    EXPECT_EQ(FrontEndStatics::creditsScroll, 294);
    EXPECT_TRUE(lineAt(298));
    noPointer();
    // Once the lines are above the top the credits start again.
    FrontEndStatics::creditsScroll = -1;
    CreditsScreen::paintScreen17();
    EXPECT_EQ(FrontEndStatics::creditsScroll, 392);
    EXPECT_EQ(GameState::gameState, GameState::kStateCredits);
}

TEST_F(FrontEndTest, CreditsAtTheEndOfTheCareerRunOnceAndAreSaved)
{
    GameState::setState(GameState::kStateCredits);
    SaveRecord::screen17Pending = 1;
    SaveRecord::screen17Shown = 0;
    FrontEndStatics::creditsScroll = 392;
    CreditsScreen::paintScreen17();
    EXPECT_EQ(pixel(639, 479), screen(0xFF000000)) << "no back button";
    FrontEndStatics::creditsScroll = -1;
    CreditsScreen::paintScreen17();
    EXPECT_EQ(SaveRecord::screen17Shown, 1);
    EXPECT_EQ(SaveRecord::screen17Pending, 0);
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(GameState::gameState, GameState::kStateMainMenu);
    EXPECT_EQ(cues(), std::vector<int32_t> { 10 });

    setPromotion(true, false);
    GameState::setState(GameState::kStateCredits);
    SaveRecord::screen17Pending = 1;
    SaveRecord::screen17Shown = 0;
    FrontEndStatics::creditsScroll = -1;
    CreditsScreen::paintScreen17();
    EXPECT_EQ(GameState::gameState, GameState::kStatePromoTeaser);
}

TEST_F(FrontEndTest, DescriptionTextDependsOnTheState)
{
    GameState::gameState = GameState::kStateRaceSetup;
    TextBoxes::loadDescription(1);
    EXPECT_EQ(utf8(static_cast<CharArray*>(GameTables::descriptionLines.get())), "T45");
    GameState::gameState = GameState::kStateRaceHelp;
    TextBoxes::loadDescription(1);
    EXPECT_EQ(utf8(static_cast<CharArray*>(GameTables::descriptionLines.get())), "T47");
}

TEST_F(FrontEndTest, ObjectivePagesShowTheirPagingArrows)
{
    struct Case {
        int32_t page;
        int32_t state;
        bool up;
        bool down;
    };
    // Page 2 (objectives 9 to 11) is the last: no down arrow there.
    const Case table[] = {
        { 0, 42, false, false }, { 0, 58, false, true }, { 1, 58, true, true },
        { 1, 42, false, true },  { 2, 42, true, false }, { 2, 58, true, false },
    };
    for (const Case& c : table) {
        GameState::currentGraphics->setColor(0);
        GameState::currentGraphics->fillRect(0, 0, 640, 480);
        GameState::gameState = c.state;
        FrontEndStatics::objectivePage = c.page;
        TextBoxes::paintTextBoxArrows();
        // Animations 12 and 14 of the test sprite show its frame 0.
        EXPECT_EQ(pixel(321, 206) == screen(iconColour(0)), c.up) << c.page << " in " << c.state;
        EXPECT_EQ(pixel(321, 324) == screen(iconColour(0)), c.down) << c.page << " in " << c.state;
        if (c.page > 0) {
            EXPECT_EQ(TextBoxes::firstObjectiveRow, c.page == 1 ? 6 : 9);
        }
    }
}

TEST_F(FrontEndTest, AnObjectivePageArrowIsShownWhereATapOnItTurnsThePage)
{
    // On the race's objectives pop-up and on the event screen's objective pages, each page the
    // list has: an arrow is drawn exactly when a tap on it leads to another page, so the last
    // page shows no down arrow and the event screen's first objective page no up arrow.
    for (int32_t state : { GameState::kStateObjectivesPopup, GameState::kStateSelection }) {
        for (int32_t page = 0; page <= 2; ++page) {
            if (state == GameState::kStateSelection && page == 0)
                continue; // the event page: its box is the event's, not the objectives'
            const struct {
                const char* arrow;
                int32_t x, y;        // a pixel of the arrow's frame
                int32_t tapX, tapY;  // a tap on it
            } arrows[] = { { "up", 321, 206, 320, 185 }, { "down", 321, 324, 320, 340 } };
            for (const auto& a : arrows) {
                SCOPED_TRACE(std::string(a.arrow) + " arrow, page " + std::to_string(page) + " in state " + std::to_string(state));
                GameState::gameState = state;
                FrontEndStatics::objectivePage = page;
                blankScreen();
                noPointer();
                TextBoxes::paintTextBoxArrows();
                const bool shown = pixel(a.x, a.y) == screen(iconColour(0));
                press(a.tapX, a.tapY);
                release(a.tapX, a.tapY);
                ScreenFurniture::touchPageArrows();
                EXPECT_EQ(shown, FrontEndStatics::objectivePage != page);
                noPointer();
            }
        }
    }
}

TEST_F(FrontEndTest, PageArrowTapsTurnThePageOnTheArrowsEdgesAndPlayThePageSound)
{
    // Every queued command, with its priority, volume and loops.
    std::vector<std::vector<int32_t>> queued;
    HalvixPlayer::setQueueObserver([&queued](int32_t channel, const int32_t* c) { queued.push_back({ channel, c[0], c[1], c[2], c[3], c[4] }); });
    const int32_t popup = GameState::kStateObjectivesPopup, selection = GameState::kStateSelection;
    struct Case {
        int32_t state, page;
        int32_t x, y; // the released pointer
        int32_t turnedTo;
        bool sound;
    };
    // The up arrow is 274 < x < 370, 166 <= y < 207; the down arrow 274 < x < 370, 322 < y < 364,
    // and on the pop-up's first page the box (274, 322, 96, 42) counts the same way.
    const Case table[] = {
        { popup, 1, 320, 166, 0, true },   { popup, 1, 320, 165, 1, false }, { popup, 1, 320, 206, 0, true },
        { popup, 1, 320, 207, 1, false },  { popup, 1, 274, 185, 1, false }, { popup, 1, 275, 185, 0, true },
        { popup, 1, 369, 185, 0, true },   { popup, 1, 370, 185, 1, false }, { popup, 2, 320, 166, 1, true },
        { popup, 1, 320, 322, 1, false },  { popup, 1, 320, 323, 2, true },  { popup, 1, 320, 363, 2, true },
        { popup, 1, 320, 364, 1, false },  { popup, 1, 274, 340, 1, false }, { popup, 1, 369, 340, 2, true },
        { popup, 2, 320, 340, 2, true },   // the last page: the tap is taken, the page stays
        { popup, 0, 320, 185, 0, false },  { popup, 0, 320, 322, 0, false }, { popup, 0, 320, 323, 1, true },
        { popup, 0, 320, 363, 1, true },   { popup, 0, 320, 364, 0, false }, { popup, 0, 274, 340, 0, false },
        { popup, 0, 275, 340, 1, true },
        // The selection screen: up always shows page 1, down page 2; its page 0 has no arrows.
        { selection, 2, 320, 166, 1, true }, { selection, 1, 320, 166, 1, true }, { selection, 1, 320, 165, 1, false },
        { selection, 1, 320, 323, 2, true }, { selection, 2, 320, 363, 2, true }, { selection, 0, 320, 340, 0, false },
        { selection, 0, 320, 185, 0, false },
    };
    for (const Case& c : table) {
        SCOPED_TRACE("state " + std::to_string(c.state) + ", page " + std::to_string(c.page) + ", tap at " + std::to_string(c.x) + ","
                     + std::to_string(c.y));
        GameState::gameState = c.state;
        FrontEndStatics::objectivePage = c.page;
        queued.clear();
        press(c.x, c.y);
        ScreenFurniture::touchPageArrows();
        EXPECT_EQ(FrontEndStatics::objectivePage, c.page) << "the stylus is still down";
        release(c.x, c.y);
        ScreenFurniture::touchPageArrows();
        EXPECT_EQ(FrontEndStatics::objectivePage, c.turnedTo);
        const std::vector<std::vector<int32_t>> sound { { 1, HalvixPlayer::Play, 11, 2, 100, 1 } };
        EXPECT_EQ(queued, c.sound ? sound : std::vector<std::vector<int32_t>> {});
        noPointer();
    }

    // The page sound takes the first priority while it is the music's sound, and a muted
    // effects channel turns the page without it.
    GameState::gameState = popup;
    SoundSettings::musicSoundId = 11;
    FrontEndStatics::objectivePage = 1;
    queued.clear();
    release(320, 340);
    ScreenFurniture::touchPageArrows();
    EXPECT_EQ(queued, (std::vector<std::vector<int32_t>> { { 1, HalvixPlayer::Play, 11, 1, 100, 1 } }));
    SoundSettings::musicSoundId = 0;
    Util::channelVolume->set(1, 0);
    queued.clear();
    release(320, 185);
    ScreenFurniture::touchPageArrows();
    EXPECT_EQ(FrontEndStatics::objectivePage, 1);
    EXPECT_TRUE(queued.empty());
    HalvixPlayer::setQueueObserver(nullptr);
}

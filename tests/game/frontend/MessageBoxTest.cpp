// Message boxes: the default selection, press and release, a release without a press, notices, the boxed
// form's three lines and its fixed touch rows, and the full screen's seven silent frames.

#include "game/base/GameState.h"
#include "game/base/SaveRecord.h"
#include "game/base/Util.h"
#include "game/machine/StateMachine.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/MessageBox.h"
#include "game/frontend/ScreenFurniture.h"
#include "tests/game/frontend/FrontEndFixture.h"

namespace {

class MessageBoxTest : public FrontEndTest {
protected:
    void open(int32_t type, int32_t defaultButton)
    {
        MessageBox::openMessageBox(ScreenFurniture::textChars(80), type, defaultButton);
        GameState::itemTouched = 0;
    }
    // First and second rows of the boxed form outside state 11.
    static constexpr int32_t kYesY = 250;
    static constexpr int32_t kNoY = 315;
};

}

TEST_F(MessageBoxTest, DefaultPreselectsAButton)
{
    open(0, 1);
    EXPECT_EQ(FrontEndStatics::messageSelection, 0);
    EXPECT_EQ(GameState::messageResult, 0);
    for (int32_t other : { -1, 0, 2 }) {
        open(0, other);
        EXPECT_EQ(FrontEndStatics::messageSelection, 1) << other;
    }
}

TEST_F(MessageBoxTest, PressSelectsAndReleaseAnswers)
{
    open(0, -1);
    press(320, kYesY);
    MessageBox::paintMessageBox(80, 100);
    EXPECT_EQ(FrontEndStatics::messageSelection, 0);
    EXPECT_EQ(GameState::messageResult, 0);
    EXPECT_EQ(GameState::itemTouched, 1);
    noPointer();
    release(320, kYesY);
    MessageBox::paintMessageBox(80, 100);
    EXPECT_EQ(GameState::messageResult, 1);
    EXPECT_EQ(cues(), std::vector<int32_t> { 9 });

    open(0, 1);
    press(320, kNoY);
    MessageBox::paintMessageBox(80, 100);
    noPointer();
    release(320, kNoY);
    MessageBox::paintMessageBox(80, 100);
    EXPECT_EQ(GameState::messageResult, -1);
}

TEST_F(MessageBoxTest, TheAnswerIsTheButtonSelectedWhileTheStylusWasDown)
{
    // A release on a row with no press before it answers for the preselected button, whichever
    // row it falls on; a press on one row and a release on the other answers for the pressed one.
    struct Case {
        const char* name;
        int32_t defaultButton;
        int32_t pressRow; // -1: none
        int32_t releaseRow;
        int32_t answer;
    };
    const Case cases[] = {
        { "release alone on yes, no preselected", -1, -1, 0, -1 },
        { "release alone on no, yes preselected", 1, -1, 1, 1 },
        { "pressed on yes, released on no", -1, 0, 1, 1 },
        { "pressed on no, released on yes", 1, 1, 0, -1 },
    };
    for (bool fullScreen : { false, true }) {
        // Rows of the boxed form at 230 and 295, of the full screen at 245 and 320.
        const int32_t rowY[2] = { fullScreen ? 270 : kYesY, fullScreen ? 345 : kNoY };
        auto paint = [fullScreen] {
            if (fullScreen)
                MessageBox::paintMessageScreen();
            else
                MessageBox::paintMessageBox(80, 100);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fullScreen ? ", full screen" : ", boxed"));
            noPointer();
            open(0, c.defaultButton);
            for (int i = 0; i < 8; ++i)
                paint();
            if (c.pressRow >= 0) {
                press(320, rowY[c.pressRow]);
                paint();
                EXPECT_EQ(FrontEndStatics::messageSelection, c.pressRow);
                noPointer();
            }
            release(320, rowY[c.releaseRow]);
            paint();
            EXPECT_EQ(GameState::messageResult, c.answer);
        }
    }
}

TEST_F(MessageBoxTest, ReleaseOutsideTheRowsAnswersNothing)
{
    open(0, 1);
    press(320, kYesY);
    MessageBox::paintMessageBox(80, 100);
    noPointer();
    release(100, kYesY);
    MessageBox::paintMessageBox(80, 100);
    EXPECT_EQ(GameState::messageResult, 0);
}

TEST_F(MessageBoxTest, NoticeHasNoButtonsButATouchAnswersIt)
{
    open(1, 1);
    MessageBox::paintMessageBox(80, 100);
    EXPECT_TRUE(drawsOf("T77").empty());
    EXPECT_EQ(pixel(320, 265), screen(0xFF000000));
    press(320, kNoY);
    MessageBox::paintMessageBox(80, 100);
    noPointer();
    release(320, kNoY);
    MessageBox::paintMessageBox(80, 100);
    EXPECT_EQ(GameState::messageResult, -1);
}

TEST_F(MessageBoxTest, BoxedFormShowsThreeLinesAndButtonsThatFollowItsTop)
{
    open(0, 1);
    MessageBox::paintMessageBox(80, 100);
    auto text = drawsOf("T80");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].y, 155);
    EXPECT_EQ(text[0].centreX(), 320);
    auto yes = drawsOf("T77");
    auto no = drawsOf("T76");
    ASSERT_EQ(yes.size(), 1u);
    ASSERT_EQ(no.size(), 1u);
    EXPECT_EQ(yes[0].y, 265);
    EXPECT_EQ(no[0].y, 333);
    EXPECT_EQ(pixel(320, 265), screen(kButtonColour));
    // In a race state the buttons read texts 42 and 40.
    blankScreen();
    GameState::gameState = GameState::kStateRace;
    MessageBox::paintMessageBox(80, 100);
    EXPECT_EQ(drawsOf("T42").size(), 1u);
    EXPECT_EQ(drawsOf("T40").size(), 1u);
    // Held on the second row: that button highlighted, the first one not.
    GameState::gameState = GameState::kStateMainMenu;
    press(320, kNoY);
    MessageBox::paintMessageBox(80, 100);
    MessageBox::paintMessageBox(80, 100);
    EXPECT_EQ(pixel(320, 333), screen(kButtonHighlight));
    EXPECT_EQ(pixel(320, 265), screen(kButtonColour));

    // At most three lines of a longer text. The fixture's fonts put every line on the row of the
    // first, each over the one before, so the last line drawn is the one that shows.
    setText(80, u"A1\nA2\nA3\nA4");
    open(0, 1);
    blankScreen();
    MessageBox::paintMessageBox(80, 100);
    EXPECT_EQ(drawsOf("A3").size(), 1u);
    EXPECT_TRUE(drawsOf("A4").empty());
}

TEST_F(MessageBoxTest, ExitConfirmationRowsStartAt270WhereverTheBoxIs)
{
    GameState::gameState = GameState::kStateExitConfirm;
    open(0, 1);
    release(320, 250);
    MessageBox::paintMessageBox(80, 0);
    EXPECT_EQ(GameState::messageResult, 0) << "250 is above the rows of state 11";
    release(320, 290);
    MessageBox::paintMessageBox(80, 0);
    EXPECT_EQ(GameState::messageResult, 1);
}

TEST_F(MessageBoxTest, FullScreenShowsNothingForSevenFramesAndIgnoresTouchesMeanwhile)
{
    open(0, 1);
    for (int i = 1; i <= 7; ++i) {
        release(320, 270);
        MessageBox::paintMessageScreen();
        EXPECT_EQ(GameState::messageResult, 0) << i;
    }
    EXPECT_TRUE(drawsOf("T80").empty());
    noPointer();
    MessageBox::paintMessageScreen();
    auto text = drawsOf("T80");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].centreX(), 320);
    EXPECT_EQ(text[0].y, 180);
    EXPECT_EQ(drawsOf("T77")[0].y, 270);
    EXPECT_EQ(drawsOf("T76")[0].y, 345);
    press(320, 345);
    MessageBox::paintMessageScreen();
    noPointer();
    release(320, 345);
    MessageBox::paintMessageScreen();
    EXPECT_EQ(GameState::messageResult, -1);
    EXPECT_TRUE(cues().empty()) << "the full-screen form plays no cue";
}

TEST_F(MessageBoxTest, TheSoundQuestionsAnswerSetsBothSwitchesAndIsKeptTwice)
{
    struct Case {
        int32_t answer;
        int8_t on;
        int32_t volume;
    };
    for (const Case& c : { Case { 1, 1, 100 }, Case { -1, 0, 0 } }) {
        SCOPED_TRACE(c.answer);
        GameState::setState(GameState::kStateSoundQuestion);
        GameState::stateEntered = 0;
        SaveRecord::setAllSound(!c.on);
        SaveRecord::savedSettingA = 7;
        SaveRecord::savedSettingB = 7;
        GameState::messageResult = c.answer;
        StateMachine::runHandler(GameState::gameState);
        EXPECT_EQ(SaveRecord::effectsOn, c.on);
        EXPECT_EQ(SaveRecord::musicOn, c.on);
        EXPECT_EQ(SaveRecord::savedSettingA, c.answer);
        EXPECT_EQ(SaveRecord::savedSettingB, c.answer);
        EXPECT_EQ(Util::channelVolume->get(0), c.volume);
        EXPECT_EQ(Util::channelVolume->get(1), c.volume);
        EXPECT_EQ(GameState::gameState, GameState::kStateTitle);
    }
}

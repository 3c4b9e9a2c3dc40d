// The options screen: three or four rows by the progress, toggles that save at once, the music
// choice cycling through random, the pause menu's mapping, and the back key.

#include "tests/game/frontend/FrontEndFixture.h"

#include "game/base/SoundSettings.h"
#include "game/base/GameState.h"
#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/SaveRecord.h"
#include "game/base/TouchInput.h"
#include "game/base/Util.h"
#include "game/frontend/OptionsScreen.h"
#include "classlib/util/Random.h"

namespace {

// Puts the game in the options state with both sound switches on, music track 0, a zeroed save
// buffer of the save length and a random generator with a fixed seed, so the random music choice
// and the progress check come out the same on every run.
class OptionsTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        Util::saveLength = 1237;
        SaveRecord::saveBuffer = ByteArray::create(1237);
        SaveRecord::defaultSave = ByteArray::create(1267);
        Util::random = java_util_Random::create(7);
        GameState::setState(GameState::kStateOptions);
        SaveRecord::effectsOn = 1;
        SaveRecord::musicOn = 1;
        SaveRecord::musicTrack = 0;
    }
    // One frame: update, then paint, then the pointers are cleared so a press or release counts
    // for one frame only; the change flag of this frame becomes the entered flag of the next and
    // is then reset.
    void frame()
    {
        OptionsScreen::updateOptions();
        OptionsScreen::paintOptions();
        TouchInput::clearPointers();
        GameState::stateEntered = GameState::stateChanged;
        GameState::stateChanged = 0;
    }
    // Row i's touch box is (132 + 32 i, 112 + 50 i, 225, 40).
    void tapRow(int32_t i)
    {
        // Press and release get a frame each, since a row is selected while the stylus is down and
        // answered on the release. For row 3 the point (236, 280) lies inside the box (228, 262,
        // 225, 40).
        press(140 + 32 * i, 130 + 50 * i);
        frame();
        release(140 + 32 * i, 130 + 50 * i);
        frame();
    }
    int32_t rowsDrawn()
    {
        // Counts flat texts (slope 0) whose name starts with "T2" but not with "T19".
        int32_t n = 0;
        for (const TextDraw& d : texts())
            n += d.slope == 0 && d.text.rfind("T19", 0) != 0 && d.text.rfind("T2", 0) == 0 ? 1 : 0;
        return n;
    }
};

}

TEST_F(OptionsTest, ResetRowIsOfferedOnlyWithProgress)
{
    // With an all-zero save buffer there is no progress, so only three rows are laid out.
    frame();
    EXPECT_EQ(GameTables::progressExists, 0);
    EXPECT_EQ(OptionsScreen::optionRowCount(), 3);
    EXPECT_TRUE(drawsOf("T23").empty());
    ASSERT_EQ(drawsOf("T19T28").size(), 1u);
    EXPECT_EQ(drawsOf("T19T28")[0].centreX(), 250);
    EXPECT_EQ(drawsOf("T20T28")[0].y, 180);
    EXPECT_EQ(drawsOf("T29T30").size(), 1u);
    // A tap on the fourth row's place does nothing while it is not shown.
    tapRow(3);
    EXPECT_EQ(GameState::gameState, GameState::kStateOptions);

    // A changed sound byte already counts as progress.
    SaveRecord::saveBuffer->set(3, 1);
    // The state is entered again before the next frame, and the changed byte then brings the
    // fourth row.
    GameState::setState(GameState::kStateOptions);
    blankScreen();
    frame();
    EXPECT_EQ(OptionsScreen::optionRowCount(), 4);
    ASSERT_EQ(drawsOf("T23").size(), 1u);
    // The fourth row is drawn three steps of 32 pixels right of the first, matching its touch box.
    EXPECT_EQ(drawsOf("T23")[0].centreX(), 250 + 96);
    tapRow(3);
    EXPECT_EQ(GameState::gameState, GameState::kStateResetConfirm);
    EXPECT_EQ(saves(), 0) << "the reset row saves nothing";
}

TEST_F(OptionsTest, TogglesSaveAndCueByTheNewSetting)
{
    frame();
    tapRow(0);
    EXPECT_EQ(SaveRecord::effectsOn, 0);
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(Util::channelVolume->get(1), 0) << "the settings are applied: the effects channel is off";
    EXPECT_TRUE(cues().empty()) << "turning effects off plays nothing";
    EXPECT_EQ(GameState::subState, 1) << "the tapped row bounces";
    tapRow(0);
    EXPECT_EQ(SaveRecord::effectsOn, 1);
    EXPECT_EQ(saves(), 2);
    EXPECT_EQ(cues(), std::vector<int32_t> { 9 });

    // Only the commands of the music toggle are kept for the checks below.
    commands.clear();
    tapRow(1);
    EXPECT_EQ(SaveRecord::musicOn, 0);
    ASSERT_FALSE(commands.empty());
    // Turning the music off ends with a stop on channel 0, the music channel.
    EXPECT_EQ(commands.back().channel, 0);
    EXPECT_EQ(commands.back().kind, HalvixPlayer::Stop);
    EXPECT_EQ(saves(), 3);
}

TEST_F(OptionsTest, TheRowSelectedWhileTheStylusWasDownIsTaken)
{
    frame();
    // Pressed on the music row, lifted over the effects row: the music is switched.
    press(140 + 32, 130 + 50);
    frame();
    release(140, 130);
    frame();
    EXPECT_EQ(SaveRecord::musicOn, 0);
    EXPECT_EQ(SaveRecord::effectsOn, 1);
    // A release alone takes the row selected before it, the music row again.
    release(140, 130);
    frame();
    EXPECT_EQ(SaveRecord::musicOn, 1);
    EXPECT_EQ(SaveRecord::effectsOn, 1);
}

TEST_F(OptionsTest, MusicChoiceCyclesThroughRandom)
{
    frame();
    // The music sound id follows the track as track + 2: tracks 1, 2 and 3 give ids 3, 4 and 5.
    const int32_t expectedIds[] = { 3, 4, 5 };
    for (int32_t id : expectedIds) {
        tapRow(2);
        EXPECT_EQ(SoundSettings::musicSoundId, id);
    }
    EXPECT_EQ(SaveRecord::musicTrack, 3);
    // The id is cleared first, so the range check shows that the random choice set a new one.
    SoundSettings::musicSoundId = -1;
    tapRow(2);
    EXPECT_EQ(SaveRecord::musicTrack, 4);
    EXPECT_GE(SoundSettings::musicSoundId, 2) << "random music";
    EXPECT_LE(SoundSettings::musicSoundId, 5);
    blankScreen();
    frame();
    // Track 4, the random choice, gives the third row the label "T29T34".
    EXPECT_EQ(drawsOf("T29T34").size(), 1u);
    tapRow(2);
    EXPECT_EQ(SaveRecord::musicTrack, 0);
    EXPECT_EQ(SoundSettings::musicSoundId, 2);
    // Each of the five taps saved once.
    EXPECT_EQ(saves(), 5);
}

TEST_F(OptionsTest, PauseMenuRowsMapPastTheMusicChoice)
{
    // In the race options state rows 2 and 3 switch the two flags instead of the music track,
    // which stays 0; of the four calls, two end in a save.
    GameState::gameState = GameState::kStateRaceOptions;
    GameTables::optionFlag3 = 1;
    GameTables::optionFlag4 = 1;
    SaveRecord::musicTrack = 0;
    OptionsScreen::applyOption(2, true);
    EXPECT_EQ(GameTables::optionFlag3, 0);
    OptionsScreen::applyOption(3, true);
    EXPECT_EQ(GameTables::optionFlag4, 0);
    EXPECT_EQ(SaveRecord::musicTrack, 0);
    OptionsScreen::applyOption(6, true);
    OptionsScreen::applyOption(-1, false);
    EXPECT_EQ(saves(), 2);
    // Music turned on outside the options screen plays the cue on the music channel.
    SaveRecord::musicOn = 0;
    commands.clear();
    OptionsScreen::applyOption(1, true);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].channel, 0);
    EXPECT_EQ(commands[0].sound, 9);
}

TEST_F(OptionsTest, BackKeySavesAndReturnsToTheMainMenu)
{
    frame();
    // A release alone at (600, 440), on no row, is taken as the back key.
    release(600, 440);
    frame();
    EXPECT_EQ(GameState::gameState, GameState::kStateMainMenu);
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(cues(), std::vector<int32_t> { 10 });
}

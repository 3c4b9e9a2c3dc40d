/*
 * Runs the options screen and applies option changes for both this screen and the pause menu.
 * updateOptions hit-tests the slanted rows, keeps the row pressed in GameState::stateCounter, and
 * on release hands it to applyOption. It also starts a short bounce, counted in
 * GameState::subState, that paintOptions shows. applyOption maps the row to an operation, changes
 * the setting and saves it; the reset row leads to a confirmation state instead. checkSaveChanged
 * sets GameTables::progressExists, which decides whether the reset row is offered.
 */
#include "game/frontend/OptionsScreen.h"

#include "game/base/GameTables.h"
#include "game/base/HalvixPlayer.h"
#include "game/base/SaveRecord.h"
#include "game/base/SoundSettings.h"
#include "game/base/Util.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/TouchInput.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"

#include <algorithm>

namespace {

constexpr int32_t kOptionsTitleText = 9;
constexpr int32_t kOnText = 28;
constexpr int32_t kOffText = 24;

// A null side yields the other array, and a failed allocation yields a unchanged.
CharArray* joinChars(CharArray* a, CharArray* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    int32_t n = a->count();
    int32_t m = b->count();
    CharArray* out = CharArray::create(n + m);
    if (!out)
        return a;
    for (int32_t i = 0; i < n; ++i)
        out->set(i, a->get(i));
    for (int32_t i = 0; i < m; ++i)
        out->set(n + i, b->get(i));
    return out;
}

}

int32_t OptionsScreen::optionRowCount()
{
    return GameTables::progressExists ? 4 : 3;
}

void OptionsScreen::checkSaveChanged()
{
    // Cleared first, so a missing buffer or a save with no differing byte leaves no progress to
    // reset.
    GameTables::recordProgressExists(false);
    ByteArray* save = SaveRecord::saveBuffer;
    ByteArray* reference = SaveRecord::defaultSave;
    if (!save || !reference)
        return;
    int32_t length = Util::saveLength;
    // Both images are read only as far as they reach.
    int32_t end = std::min({ length, save->count(), reference->count() });
    // Bytes 0 and 1 are not compared.
    for (int32_t i = 2; i < end; ++i) {
        if (save->get(i) != reference->get(i)) {
            GameTables::recordProgressExists(true);
            return;
        }
    }
}

void OptionsScreen::updateOptions()
{
    // After a tap subState counts from 1 to 5 and then back to 0; while it is nonzero,
    // paintOptions bounces the selected row.
    if (GameState::subState != 0) {
        GameState::setSubState(GameState::subState + 1);
        if (GameState::subState > 5)
            GameState::setSubState(0);
    }
    // On entering the screen: refresh whether progress exists, stop music that is switched off,
    // and reset the selected row to 0.
    if (GameState::stateChanged || GameState::stateEntered) {
        checkSaveChanged();
        if (SaveRecord::musicOn == 0)
            HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
        GameState::setStateCounter(0);
    }
    // The hit rows stagger like the painted ones, 32 px right and 50 px down each, and their count
    // follows optionRowCount.
    int32_t hit = TouchInput::hitTestGrid(132, 112, 225, 40, 32, 50, optionRowCount(), 0, 0);
    if (hit >= 0) {
        GameState::setItemTouched(true);
        if (BoolArray* levels = LifecycleStatics::menuHighlight; levels && levels->count() > 0)
            levels->set(0, true);
        if (TouchInput::pointerReleasedFlag) {
            // The row taken is the one selected while the stylus was down.
            GameState::setSubState(1);
            applyOption(GameState::stateCounter, false);
        } else {
            GameState::setStateCounter(hit);
        }
    }
    // A release in zone 14 saves and returns to the main menu with the back cue.
    if (TouchInput::isPointerInZone(14) && TouchInput::pointerReleasedFlag) {
        ScreenFurniture::saveGame();
        GameState::setState(GameState::kStateMainMenu);
        GameState::setSubState(0);
        ScreenFurniture::playCue(ScreenFurniture::kCueBack);
    }
}

void OptionsScreen::applyOption(int32_t option, bool fromPause)
{
    // The pause menu's rows 2 and 3 become the race flags 3 and 4. On the options screen, row 3
    // becomes the reset (5) while progress exists. Example: pause row 3 toggles flag 4.
    if (fromPause) {
        if (option == 2)
            option = 3;
        else if (option == 3)
            option = 4;
    } else if (option == 3 && GameTables::progressExists) {
        option = 5;
    }
    // An out-of-range option does nothing and saves nothing.
    if (option < 0 || option > 5)
        return;
    switch (option) {
    case 0:
        SaveRecord::toggleEffects();
        SoundSettings::applySoundSettings();
        if (SaveRecord::effectsOn)
            ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
        break;
    case 1:
        SaveRecord::toggleMusic();
        SoundSettings::applySoundSettings();
        if (!SaveRecord::musicOn) {
            HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
        } else if (GameState::gameState != GameState::kStateOptions) {
            IntArray* volumes = Util::channelVolume;
            if (volumes && volumes->count() > 0 && volumes->get(0) != 0)
                HalvixPlayer::queueCommand(0, HalvixPlayer::Play, ScreenFurniture::kCueChoose, SoundSettings::musicSoundId == ScreenFurniture::kCueChoose ? 1 : 2, 100, 1);
        }
        break;
    case 2:
        // Cycles through kMusicChoices tracks. The last choice, 4, picks music at random; any
        // other track n selects race music n + 2.
        SaveRecord::nextMusicTrack(kMusicChoices);
        if (SaveRecord::musicTrack == kMusicChoices - 1)
            Util::pickRandomMusic();
        else
            SoundSettings::chooseRaceMusic(SaveRecord::musicTrack + 2);
        if (SaveRecord::effectsOn)
            ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
        break;
    case 3:
        if (SaveRecord::effectsOn)
            ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
        GameTables::toggleOptionFlag3();
        break;
    case 4:
        if (SaveRecord::effectsOn)
            ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
        GameTables::toggleOptionFlag4();
        break;
    default:
        if (SaveRecord::effectsOn)
            ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
        // Reset is confirmed in another state, so this return skips the save.
        GameState::setState(GameState::kStateResetConfirm);
        return;
    }
    // Every other option is saved at once.
    ScreenFurniture::saveGame();
}

void OptionsScreen::paintOptions()
{
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!g)
        return;
    g->setClip(0, 0, 640, 480);
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 0, 0, 0);
    ScreenFurniture::paintTitle(kOptionsTitleText);
    int32_t rows = optionRowCount();
    for (int32_t i = 0; i < rows; ++i) {
        int32_t y = 130 + 50 * i;
        int32_t x = 250 + 32 * i;
        if (i == GameState::stateCounter && GameState::subState != 0)
            x += ScreenFurniture::rowBounce(GameState::stateTicks);
        // The row label, with on/off or the music track name appended for rows 0 to 2; the reset
        // row shows its label alone.
        CharArray* text = ScreenFurniture::textChars(game_tables::valueAt(GameTables::optionTexts, i, -1));
        if (i == 0)
            text = joinChars(text, ScreenFurniture::textChars(SaveRecord::effectsOn ? kOnText : kOffText));
        else if (i == 1)
            text = joinChars(text, ScreenFurniture::textChars(SaveRecord::musicOn ? kOnText : kOffText));
        else if (i == 2)
            text = joinChars(text, ScreenFurniture::textChars(game_tables::valueAt(GameTables::musicList, SaveRecord::musicTrack, -1)));
        bool selected = GameState::itemTouched && i == GameState::stateCounter;
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, selected ? 1 : 2);
        ScreenFurniture::paintSpriteFrame(kButtonSprite, selected ? 3 : 2, x - 3, y);
        GameText::drawCharsFont(text, ScreenFurniture::kMenuFont, x, y, 3);
    }
    // Background frame 1 is drawn over the rows.
    ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 1, 0, 0);
    ScreenFurniture::paintSoftKeys(-1, 2, false);
}

// The handlers of the loading and unloading states: the front-end load (8), the race unloads
// (9, 50), the reloads (40, 41), the race entries and set-up (45, 46, 48), the level load (49)
// and the way out of the pause menu (51).

#include "game/base/HalvixPlayer.h"
#include "game/machine/StateMachine.h"

#include "game/base/Util.h"
#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SoundSettings.h"
#include "game/base/TouchInput.h"
#include "game/machine/LevelLoad.h"
#include "game/data/LoadStatics.h"
#include "game/machine/LoadStepMachines.h"
#include "game/base/PackReader.h"
#include "game/machine/RaceUnload.h"
#include "game/data/SceneSelection.h"
#include "game/frontend/LoadingScreen.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/frontend/TextBoxes.h"
#include "game/race/RaceStatics.h"
#include "game/sprites/GameText.h"
#include "game/race/RaceSetup.h"
#include "game/base/GameState.h"
#include "game/base/TableBuilders.h"

#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

namespace {

constexpr int32_t kLoadingBarY = 452;
constexpr int32_t kLevelProgressMax = 348;
// The first text of the event names; an event's name is this plus its type.
constexpr int32_t kEventNameTexts = 121;

int32_t eventRecordAt(int32_t index)
{
    ByteArray* record = LifecycleStatics::eventRecord;
    return tolv::nullCheck(record) ? record->get(index) : 0;
}

// The loading texts of the level load: its title and the event's name.
void paintLevelLoadTexts()
{
    GameText::selectFontPalette(ScreenFurniture::kMenuFont, 3);
    // The title rises to the right, each character a pixel higher than the one before.
    GameText::drawSlantedText(Util::getStringChars(22), ScreenFurniture::kMenuFont, 16, 16, 20, -1);
    int32_t event = SceneSelection::selectedEvent();
    int32_t type = game_tables::cellAt(Career::events, event, 3);
    GameText::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    GameText::drawCharsFont(Util::getStringChars(kEventNameTexts + type), ScreenFurniture::kMenuFont, 30, 65, 20);
}

}

void StateMachine::handleFrontEndLoad()
{
    if (GameState::subState == 0) {
        nextLoadingHint();
        ScreenFurniture::clearScreen();
        GameState::setLoadStep(0);
        LoadStatics::setLoadSubStep(0);
        GameState::setSubState(2);
        return;
    }
    if (GameState::redrawAll) {
        // A redraw restarts the load, except the one a resume asks for.
        if (!GameState::resumedThisFrame) {
            GameState::setLoadStep(0);
            LoadStatics::setLoadSubStep(0);
        }
        GameState::redrawDone();
    }
    loadProgressMax = 22;
    ScreenFurniture::clearScreen();
    LoadingScreen::paintLoadingBar(0, kLoadingBarY, GameState::loadStep, loadProgressMax);
    bool done = LoadStepMachines::loadFrontEndStep();
    if (tolv::exceptionPending() || !done)
        return;
    KeyInput::releaseAllKeys();
    GameState::returnToSavedState();
}

void StateMachine::handleRaceUnload()
{
    GameState::setLoadStep(0);
    if (GameState::returnState != GameState::kStateLevelLoad)
        ScreenFurniture::clearScreen();
    if (GameState::subState == 0) {
        GameState::setSubState(1);
        return;
    }
    RaceUnload::unloadRace();
    if (tolv::exceptionPending())
        return;
    GameState::returnToSavedState();
}

void StateMachine::handleReload(int32_t state)
{
    loadProgressMax = state == GameState::kStateSpriteReload ? 11 : 16;
    blackScreen();
    LoadingScreen::paintLoadingBar(0, kLoadingBarY, GameState::loadStep, loadProgressMax);
    bool done = state == GameState::kStateSpriteReload ? LoadStepMachines::reloadSpritesStep() : LoadStepMachines::reloadPlayerSpritesStep();
    if (tolv::exceptionPending() || !done)
        return;
    KeyInput::releaseAllKeys();
    GameState::returnToSavedState();
}

// Nothing leads to these two: the menu and the track map enter the race set-up directly.
void StateMachine::handleRaceEntry(int32_t state)
{
    if (state == GameState::kStateEventEntry) {
        quickRace = 0;
    } else {
        quickRace = 1;
        quickRaceTrack = 0;
        if (ByteArray* record = LifecycleStatics::eventRecord)
            record->set(1, 0);
    }
    GameState::setState(GameState::kStateRaceSetup);
}

void StateMachine::handleRaceSetup()
{
    int32_t music = HalvixPlayer::getCurrentSound(0);
    if (music == SoundSettings::menuMusic || !Util::isSoundPlayingGuarded(0)) {
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
        Util::playSound(9, 1, 1);
    }
    if (quickRace) {
        raceChoiceA = 0;
        raceChoiceB = 0;
    } else {
        raceChoiceA = eventRecordAt(1);
        raceChoiceB = eventRecordAt(2);
    }
    raceChoiceC = eventRecordAt(1);
    if (ByteArray* record = LifecycleStatics::eventRecord)
        record->set(4, static_cast<int8_t>((record->get(4) + 1) % 7));
    currentTrack = game_tables::cellAt(GameTables::routeTableB, SceneSelection::selectedTrack, SceneSelection::selectedEventSlot);
    RaceSetup::setUpOpponents();
    int32_t description = Util::randomRange(0, 2);
    TextBoxes::loadDescription(description);
    if (tolv::exceptionPending())
        return;
    LoadStatics::setLoadSubStep(0);
    GameState::setStateWithReturn(GameState::kStateRaceUnload, GameState::kStateLevelLoad);
}

void StateMachine::handleLevelLoad()
{
    GameState::redrawDone();
    loadProgressMax = 50;
    if (GameState::subState == 0) {
        PackReader::packOpenNamed(tolv::sc::kSpritePack);
        if (tolv::exceptionPending())
            return;
        nextLoadingHint();
        ScreenFurniture::clearScreen();
        LoadStatics::setLoadSubStep(0);
        GameState::setLoadStep(0);
        GameState::restartLoadProgress();
        raceLoadWord = 0;
        GameState::setSubState(1);
        return;
    }
    ScreenFurniture::clearScreen();
    bool done = LevelLoad::loadLevelStep();
    if (tolv::exceptionPending())
        return;
    paintLevelLoadTexts();
    if (!done) {
        LoadingScreen::paintLoadingBar(0, kLoadingBarY, GameState::loadProgress, kLevelProgressMax);
        return;
    }
    LoadingScreen::paintTextScreen();
    if (GameState::frameCount % 20 < 10) {
        GameText::selectFontPalette(ScreenFurniture::kMenuFont, 2);
        GameText::drawCharsFont(Util::getStringChars(9), ScreenFurniture::kMenuFont, 475, 460, 40);
    }
    if (!TouchInput::pointerReleasedFlag)
        return;
    RaceStatics::clearPlayerFacing();
    if (ObjectArray* sprites = LifecycleStatics::sprites) {
        sprites->set(15, nullptr);
        sprites->set(4, nullptr);
        sprites->set(10, nullptr);
    }
    GameState::setState(GameState::kStateCountdown);
}

// After a finished event race whose return state is none of the event selection, the track
// map and the information screen, nothing would lead on and the screen would stay black: that
// case goes to the main menu like the others.
void StateMachine::handleLeaveRace()
{
    ScreenFurniture::clearScreen();
    if (GameState::subState != 0) {
        GameState::setSubState(GameState::subState + 1);
        return;
    }
    RaceUnload::resetRaceState();
    if (tolv::exceptionPending())
        return;
    raceChoiceA = 0;
    raceChoiceB = 0;
    int32_t back = GameState::returnState;
    if (back == GameState::kStateSelection || back == GameState::kStateTrackMap || back == GameState::kStateCredits)
        GameState::setState(GameState::kStateFrontEndLoad);
    else
        GameState::setStateWithReturn(GameState::kStateFrontEndLoad, GameState::kStateMainMenu);
}

void StateMachine::handleLeavePause()
{
    GameState::setState(GameState::pauseReturnState);
    KeyInput::releaseAllKeys();
}

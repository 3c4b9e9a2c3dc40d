// The handlers of the loading and unloading states: the front-end load (8), the race unloads
// (9, 50), the reloads (40, 41), the race entries and set-up (45, 46, 48), the level load (49)
// and the way out of the pause menu (51).

#include "game/core/HalvixPlayer.h"
#include "game/core/StateMachine.h"

#include "game/core/Util.h"
#include "game/core/cGame.h"
#include "game/sprites/GameText.h"
#include "game/race/RaceSetup.h"

#include "runtime/Exceptions.h"
#include "runtime/StaticClass.h"
#include "runtime/StringConstants.h"

namespace {

constexpr int32_t kMenuFont = 1;
constexpr int32_t kLoadingBarY = 452;
constexpr int32_t kLevelProgressMax = 348;
// The first text of the event names; an event's name is this plus its type.
constexpr int32_t kEventNameTexts = 121;

// Element (row, column) of an int[][] table; 0 when the table, the row or the column is not
// there.
int32_t tableValue(ObjectArray* table, int32_t row, int32_t column)
{
    if (!table || row < 0 || row >= table->count())
        return 0;
    IntArray* entries = static_cast<IntArray*>(table->get(row));
    if (!entries || column < 0 || column >= entries->count())
        return 0;
    return entries->get(column);
}

int32_t eventRecordAt(int32_t index)
{
    ByteArray* record = LifecycleStatics::eventRecord;
    return tolv::nullCheck(record) ? record->get(index) : 0;
}

// The loading texts of the level load: its title and the event's name.
void paintLevelLoadTexts()
{
    GameText::selectFontPalette(kMenuFont, 3);
    // The title rises to the right, each character a pixel higher than the one before.
    GameText::drawSlantedText(Util::getStringChars(22), kMenuFont, 16, 16, 20, -1);
    int32_t event = 6 * SceneSelection::selectedTrack + SceneSelection::selectedEventIndex;
    int32_t type = tableValue(Career::events, event, 3);
    GameText::selectFontPalette(kMenuFont, 2);
    GameText::drawCharsFont(Util::getStringChars(kEventNameTexts + type), kMenuFont, 30, 65, 20);
}

}

void StateMachine::handleFrontEndLoad()
{
    if (subState == 0) {
        nextLoadingHint();
        ScreenFurniture::clearScreen();
        loadStep = 0;
        LoadStatics::loadSubStep = 0;
        subState = 2;
        return;
    }
    if (redrawAll) {
        // A redraw restarts the load, except the one a resume asks for.
        if (!FrameDriver::resumedThisFrame) {
            loadStep = 0;
            LoadStatics::loadSubStep = 0;
        }
        redrawAll = 0;
    }
    loadProgressMax = 22;
    ScreenFurniture::clearScreen();
    LoadingScreen::paintLoadingBar(0, kLoadingBarY, loadStep, loadProgressMax);
    bool done = LoadStepMachines::loadFrontEndStep();
    if (tolv::exceptionPending() || !done)
        return;
    KeyInput::releaseAllKeys();
    returnToSavedState();
}

void StateMachine::handleRaceUnload()
{
    loadStep = 0;
    if (returnState != kStateLevelLoad)
        ScreenFurniture::clearScreen();
    if (subState == 0) {
        subState = 1;
        return;
    }
    RaceUnload::unloadRace();
    if (tolv::exceptionPending())
        return;
    returnToSavedState();
}

void StateMachine::handleReload(int32_t state)
{
    loadProgressMax = state == kStateSpriteReload ? 11 : 16;
    blackScreen();
    LoadingScreen::paintLoadingBar(0, kLoadingBarY, loadStep, loadProgressMax);
    bool done = state == kStateSpriteReload ? LoadStepMachines::reloadSpritesStep() : LoadStepMachines::reloadPlayerSpritesStep();
    if (tolv::exceptionPending() || !done)
        return;
    KeyInput::releaseAllKeys();
    returnToSavedState();
}

// Nothing leads to these two: the menu and the track map enter the race set-up directly.
void StateMachine::handleRaceEntry(int32_t state)
{
    if (state == kStateEventEntry) {
        quickRace = 0;
    } else {
        quickRace = 1;
        quickRaceTrack = 0;
        if (ByteArray* record = LifecycleStatics::eventRecord)
            record->set(1, 0);
    }
    setState(kStateRaceSetup);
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
    currentTrack = tableValue(GameTables::routeTableB, SceneSelection::selectedTrack, SceneSelection::selectedEventIndex);
    RaceSetup::opponentStrength = 1300;
    RaceSetup::eventType = 0;
    int32_t description = Util::randomRange(0, 2);
    TextBoxes::loadDescription(description);
    if (tolv::exceptionPending())
        return;
    LoadStatics::loadSubStep = 0;
    setStateWithReturn(kStateRaceUnload, kStateLevelLoad);
}

void StateMachine::handleLevelLoad()
{
    redrawAll = 0;
    loadProgressMax = 50;
    if (subState == 0) {
        PackReader::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
        if (tolv::exceptionPending())
            return;
        nextLoadingHint();
        ScreenFurniture::clearScreen();
        LoadStatics::loadSubStep = 0;
        loadStep = 0;
        loadProgress = 0;
        raceLoadWord = 0;
        subState = 1;
        return;
    }
    ScreenFurniture::clearScreen();
    bool done = LevelLoad::loadLevelStep();
    if (tolv::exceptionPending())
        return;
    paintLevelLoadTexts();
    if (!done) {
        LoadingScreen::paintLoadingBar(0, kLoadingBarY, loadProgress, kLevelProgressMax);
        return;
    }
    LoadingScreen::paintTextScreen();
    if (FrameDriver::frameCount % 20 < 10) {
        GameText::selectFontPalette(kMenuFont, 2);
        GameText::drawCharsFont(Util::getStringChars(9), kMenuFont, 475, 460, 40);
    }
    if (!TouchInput::pointerReleasedFlag)
        return;
    RaceStatics::clearPlayerFacing();
    if (ObjectArray* sprites = LifecycleStatics::sprites) {
        sprites->set(15, nullptr);
        sprites->set(4, nullptr);
        sprites->set(10, nullptr);
    }
    setState(kStateCountdown);
}

// After a finished event race whose return state is none of the event selection, the track
// map and the information screen, nothing would lead on and the screen would stay black: that
// case goes to the main menu like the others.
void StateMachine::handleRaceUnloadEnd()
{
    ScreenFurniture::clearScreen();
    if (subState != 0) {
        subState += 1;
        return;
    }
    RaceUnload::resetRaceState();
    if (tolv::exceptionPending())
        return;
    raceChoiceA = 0;
    raceChoiceB = 0;
    int32_t back = returnState;
    if (back == kStateSelection || back == kStateTrackMap || back == kStateCredits)
        setState(kStateFrontEndLoad);
    else
        setStateWithReturn(kStateFrontEndLoad, kStateMainMenu);
}

void StateMachine::handleLeavePause()
{
    setState(pauseReturnState);
    KeyInput::releaseAllKeys();
}

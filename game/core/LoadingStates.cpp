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
    ByteArray* record = cGame::eventRecord;
    return tolv::nullCheck(record) ? record->get(index) : 0;
}

// The loading texts of the level load: its title and the event's name.
void paintLevelLoadTexts()
{
    GameText::selectFontPalette(kMenuFont, 3);
    // The title rises to the right, each character a pixel higher than the one before.
    GameText::drawSlantedText(Util::getStringChars(22), kMenuFont, 16, 16, 20, -1);
    int32_t event = 6 * cGame::selectedTrack + cGame::selectedEventIndex;
    int32_t type = tableValue(cGame::events, event, 3);
    GameText::selectFontPalette(kMenuFont, 2);
    GameText::drawCharsFont(Util::getStringChars(kEventNameTexts + type), kMenuFont, 30, 65, 20);
}

}

void StateMachine::handleFrontEndLoad()
{
    if (subState == 0) {
        nextLoadingHint();
        cGame::clearScreen();
        loadStep = 0;
        cGame::loadSubStep = 0;
        subState = 2;
        return;
    }
    if (redrawAll) {
        // A redraw restarts the load, except the one a resume asks for.
        if (!cGame::resumedThisFrame) {
            loadStep = 0;
            cGame::loadSubStep = 0;
        }
        redrawAll = 0;
    }
    loadProgressMax = 22;
    cGame::clearScreen();
    cGame::paintLoadingBar(0, kLoadingBarY, loadStep, loadProgressMax);
    bool done = cGame::loadFrontEndStep();
    if (tolv::exceptionPending() || !done)
        return;
    cGame::releaseAllKeys();
    returnToSavedState();
}

void StateMachine::handleRaceUnload()
{
    loadStep = 0;
    if (returnState != kStateLevelLoad)
        cGame::clearScreen();
    if (subState == 0) {
        subState = 1;
        return;
    }
    cGame::unloadRace();
    if (tolv::exceptionPending())
        return;
    returnToSavedState();
}

void StateMachine::handleReload(int32_t state)
{
    loadProgressMax = state == kStateSpriteReload ? 11 : 16;
    blackScreen();
    cGame::paintLoadingBar(0, kLoadingBarY, loadStep, loadProgressMax);
    bool done = state == kStateSpriteReload ? cGame::reloadSpritesStep() : cGame::reloadPlayerSpritesStep();
    if (tolv::exceptionPending() || !done)
        return;
    cGame::releaseAllKeys();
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
        if (ByteArray* record = cGame::eventRecord)
            record->set(1, 0);
    }
    setState(kStateRaceSetup);
}

void StateMachine::handleRaceSetup()
{
    int32_t music = HalvixPlayer::getCurrentSound(0);
    if (music == cGame::menuMusic || !Util::isSoundPlayingGuarded(0)) {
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
    if (ByteArray* record = cGame::eventRecord)
        record->set(4, static_cast<int8_t>((record->get(4) + 1) % 7));
    currentTrack = tableValue(cGame::routeTableB, cGame::selectedTrack, cGame::selectedEventIndex);
    RaceSetup::opponentStrength = 1300;
    RaceSetup::eventType = 0;
    int32_t description = Util::randomRange(0, 2);
    cGame::loadDescription(description);
    if (tolv::exceptionPending())
        return;
    cGame::loadSubStep = 0;
    setStateWithReturn(kStateRaceUnload, kStateLevelLoad);
}

void StateMachine::handleLevelLoad()
{
    redrawAll = 0;
    loadProgressMax = 50;
    if (subState == 0) {
        cGame::packOpen(StaticClass::stringConstant(tolv::sc::kSpritePack));
        if (tolv::exceptionPending())
            return;
        nextLoadingHint();
        cGame::clearScreen();
        cGame::loadSubStep = 0;
        loadStep = 0;
        loadProgress = 0;
        raceLoadWord = 0;
        subState = 1;
        return;
    }
    cGame::clearScreen();
    bool done = cGame::loadLevelStep();
    if (tolv::exceptionPending())
        return;
    paintLevelLoadTexts();
    if (!done) {
        cGame::paintLoadingBar(0, kLoadingBarY, loadProgress, kLevelProgressMax);
        return;
    }
    cGame::paintTextScreen();
    if (cGame::frameCount % 20 < 10) {
        GameText::selectFontPalette(kMenuFont, 2);
        GameText::drawCharsFont(Util::getStringChars(9), kMenuFont, 475, 460, 40);
    }
    if (!cGame::pointerReleasedFlag)
        return;
    cGame::clearPlayerFacing();
    if (ObjectArray* sprites = cGame::sprites) {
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
    cGame::clearScreen();
    if (subState != 0) {
        subState += 1;
        return;
    }
    cGame::resetRaceState();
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
    cGame::releaseAllKeys();
}

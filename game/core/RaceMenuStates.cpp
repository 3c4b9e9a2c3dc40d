// The menus over the frozen race: the pause menu (52), the confirmation box (53), the race
// options (54), the retry question (55), the help page (56) and the objectives pop-up (58). Each
// paints the race scene and the HUD as they stood behind its box every frame.

#include "game/core/HalvixPlayer.h"
#include "game/core/RaceStates.h"

#include "game/core/Util.h"
#include "game/core/cGame.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/GameText.h"
#include "game/frontend/ResultsScreen.h"
#include "game/render/RaceHud.h"

#include "runtime/Exceptions.h"

namespace {

constexpr int32_t kMenuFont = 1;
constexpr int32_t kRowSprite = 7;
constexpr int32_t kRowFrame = 2;
constexpr int32_t kRowFrameSelected = 3;
constexpr int32_t kRowStep = 55;
// Texts of the race options: the title and the on and off values.
constexpr int32_t kOptionsTitle = 5;
constexpr int32_t kOnText = 33;
constexpr int32_t kOffText = 29;
constexpr int32_t kOptionRows = 4;
// Questions of the pause menu's actions.
constexpr int32_t kRestartQuestion = 37;
constexpr int32_t kLeaveQuestion = 36;
constexpr int32_t kQuitQuestion = 38;

// Returns null when the sprite table is missing or the slot lies outside it, so callers can test
// the result directly.
Object* spriteSlot(int32_t slot)
{
    ObjectArray* sprites = cGame::sprites;
    return sprites && slot >= 0 && slot < sprites->count() ? sprites->get(slot) : nullptr;
}

void fullClip() { cGame::setClipInCamera(0, 0, 640, 480); }

void blackScreen()
{
    // Nothing is painted without a current Graphics.
    javax_microedition_lcdui_Graphics* g = cGame::currentGraphics;
    if (!g)
        return;
    fullClip();
    g->setColor(0);
    g->fillRect(-cGame::cameraOffsetX, -cGame::cameraOffsetY, 640, 480);
}

// These menus keep a single selection and highlight, in slot 0 of menuSelections and
// menuHighlight. Reads give 0 or false, and writes do nothing, when the array is missing or empty.
int32_t selection()
{
    IntArray* s = cGame::menuSelections;
    return s && s->count() > 0 ? s->get(0) : 0;
}

void setSelection(int32_t row)
{
    if (IntArray* s = cGame::menuSelections; s && s->count() > 0)
        s->set(0, row);
}

bool highlighted()
{
    BoolArray* h = cGame::menuHighlight;
    return h && h->count() > 0 && h->get(0);
}

void setHighlight(bool on)
{
    if (BoolArray* h = cGame::menuHighlight; h && h->count() > 0)
        h->set(0, on ? 1 : 0);
}

// The menu's entry values: row 0 selected and highlighted.
void enterMenu()
{
    setSelection(0);
    setHighlight(true);
    cGame::redrawAll = 0;
}

// True both on the frame a state is entered and on a frame after a resume, so entry setup runs
// again on resume.
bool enteredOrResumed() { return cGame::stateEntered || cGame::resumedThisFrame; }

// The pause menu's items: the career list or the other one.
IntArray* pauseItems()
{
    IntArray* items = cGame::careerMode ? cGame::stateListA : cGame::stateListB;
    return items;
}

int32_t itemAt(IntArray* items, int32_t i)
{
    // Returns -1 for a missing list or an index out of range; -1 matches no action, so the
    // switches fall to their default.
    return items && i >= 0 && i < items->count() ? items->get(i) : -1;
}

// Row i's frame and, on it, its text in the menu font.
void paintRow(int32_t i, int32_t y, CharArray* text)
{
    // A row is lit only when it is the selected row and the highlight is on: it then uses frame 3
    // and palette 1, otherwise frame 2 and palette 2.
    bool lit = i == selection() && highlighted();
    if (ASprite* row = ASprite::fromSlot(spriteSlot(kRowSprite)))
        row->paintFrame(cGame::currentGraphics, lit ? kRowFrameSelected : kRowFrame, 320, y, 0, 0, 0);
    GameText::selectFontPalette(kMenuFont, lit ? 1 : 2);
    GameText::drawCharsFont(text, kMenuFont, 320, y, 3);
}

void askQuestion(int32_t textId)
{
    // updateConfirmation reads the box's answer and finds the action again from the selection that
    // updatePauseMenu stored.
    cGame::openMessageBox(Util::getStringChars(textId), 0, -1);
    cGame::setState(RaceStates::kStateConfirm);
}

void restartRace()
{
    cEntity* p = cGame::player;
    if (p)
        p->facingLeft = false;
    // If initRace leaves an exception pending, the state is not changed to the countdown.
    cGame::initRace();
    if (tolv::exceptionPending())
        return;
    cGame::setState(StateMachine::kStateCountdown);
}

}

void RaceStates::paintFrozenRace()
{
    cGame::paintRaceScene();
    if (tolv::exceptionPending())
        return;
    RaceHud::paintHud();
}

void RaceStates::paintMenuRows(IntArray* items, int32_t y)
{
    // Rows are 55 apart, so with y 100, row 2 is painted at 210.
    for (int32_t i = 0; items && i < items->count(); ++i)
        paintRow(i, y + kRowStep * i, Util::getStringChars(items->get(i)));
}

// ---- Pause menu (52) -------------------------------------------------------------------------------

void RaceStates::updatePauseMenu()
{
    IntArray* items = pauseItems();
    int32_t count = items ? items->count() : 0;
    if (enteredOrResumed())
        enterMenu();
    paintFrozenRace();
    if (tolv::exceptionPending())
        return;
    fullClip();
    // Rows start 52 below the y that paintPopupBackdrop returns.
    int32_t y = cGame::paintPopupBackdrop(count, -1, 2) + 52;
    // Rows are painted before the highlight is reset below, so they show the highlight left by the
    // previous frame's hit test.
    paintMenuRows(items, y);

    setHighlight(false);
    // The tested grid's top is 27 higher in career mode. Its rows are kRowStep apart, matching the
    // painted rows, and count limits how many rows are tested.
    int32_t hit = cGame::hitTestGrid(206, cGame::careerMode ? 88 - 27 : 88, 225, 40, 0, kRowStep, count, 0, 4);
    if (hit != -1) {
        cGame::itemTouched = 1;
        setHighlight(true);
        // The row acted on is the selection the confirmation box answers for.
        setSelection(hit);
        // A press only highlights and selects a row; the action runs on release, after a click
        // sound.
        if (cGame::pointerReleasedFlag) {
            Util::playSound(9, 1, 1);
            switch (itemAt(items, hit)) {
            case kActionResume:
                cGame::setState(StateMachine::kStateLeavePause);
                break;
            case kActionHelp:
                cGame::setState(kStateRaceHelp);
                break;
            case kActionOptions:
                cGame::setState(kStateRaceOptions);
                break;
            case kActionRestart:
                askQuestion(kRestartQuestion);
                break;
            case kActionLeave:
                askQuestion(kLeaveQuestion);
                break;
            case kActionQuit:
                askQuestion(kQuitQuestion);
                break;
            case kActionObjectives:
                cGame::popupPage = 0;
                cGame::setState(kStateObjectivesPopup);
                break;
            default:
                break;
            }
        }
    }
    // The right soft key closes the menu on the press already.
    if (cGame::isPointerInZone(14)) {
        Util::playSound(10, 1, 1);
        cGame::setState(StateMachine::kStateLeavePause);
    }
}

// ---- Confirmation box (53) ----------------------------------------------------------------------------

void RaceStates::updateConfirmation()
{
    // messageChoice starts at 1 each time the box is entered or resumed.
    if (enteredOrResumed()) {
        cGame::messageChoice = 1;
        setHighlight(true);
        cGame::redrawAll = 0;
    }
    blackScreen();
    cGame::paintMessageBox(38, cGame::paintPopupBackdrop(5, -1, -1));
    if (tolv::exceptionPending())
        return;
    // The box serves both the pause menu and the results screen. The previous state decides where
    // a -1 returns and which action a 1 runs.
    bool fromResults = cGame::previousState == StateMachine::kStateResults;
    int32_t answer = cGame::messageAnswer;
    if (answer == -1) {
        if (fromResults) {
            cGame::setState(StateMachine::kStateResults);
            ResultsScreen::resumeResultsMenu();
        } else {
            cGame::setState(StateMachine::kStatePauseMenu);
        }
        return;
    }
    // Any answer other than -1 or 1 keeps the box up for another frame.
    if (answer != 1)
        return;
    if (fromResults) {
        // From the results screen the action comes from resultsConfirm. A restart reloads the
        // player's sprites and sets the countdown as the state to return to.
        switch (ResultsScreen::resultsConfirm.get()) {
        case kActionRestart:
            if (cEntity* p = cGame::player)
                p->facingLeft = false;
            cGame::loadStep = 0;
            cGame::setStateWithReturn(StateMachine::kStatePlayerReload, StateMachine::kStateCountdown);
            break;
        case kActionLeave:
            cGame::setState(StateMachine::kStateRaceUnloadEnd);
            break;
        default:
            break;
        }
        return;
    }
    // raceOver is cleared before any pause-menu action, including when the item matches none.
    raceOver = 0;
    switch (itemAt(pauseItems(), selection())) {
    case kActionRestart:
        restartRace();
        break;
    case kActionLeave:
        cGame::setState(StateMachine::kStateRaceUnloadEnd);
        break;
    case kActionQuit:
        cGame::setState(StateMachine::kStateQuit);
        break;
    default:
        break;
    }
}

// ---- Race options (54) ------------------------------------------------------------------------------

void RaceStates::updateRaceOptions()
{
    if (cGame::stateEntered)
        enterMenu();
    paintFrozenRace();
    if (tolv::exceptionPending())
        return;
    fullClip();
    cGame::paintPopupBackdrop(5, -1, 2);
    GameText::selectFontPalette(kMenuFont, 3);
    GameText::drawCharsFont(Util::getStringChars(kOptionsTitle), kMenuFont, 320, 102, 3);
    // Rows are, in order, effects, music and the two option bytes; the labels come from stateListC
    // at the same index.
    const bool values[kOptionRows] = { cGame::effectsOn != 0, cGame::musicOn != 0, cGame::optionByteA != 0, cGame::optionByteB != 0 };
    IntArray* labels = cGame::stateListC;
    for (int32_t i = 0; i < kOptionRows; ++i) {
        CharArray* label = Util::getStringChars(itemAt(labels, i));
        CharArray* value = Util::getStringChars(values[i] ? kOnText : kOffText);
        // Each row's text is its label followed by the on or off text, with rows starting at y 142
        // and 55 apart.
        paintRow(i, 142 + kRowStep * i, concatChars(label, value));
    }
    setHighlight(false);
    int32_t hit = cGame::hitTestGrid(206, 122, 225, 40, 0, kRowStep, kOptionRows, 0, 0);
    if (hit != -1) {
        setHighlight(true);
        // Unlike in the pause menu, a release here passes the row to applyOption, and a press only
        // moves the selection.
        if (cGame::pointerReleasedFlag)
            cGame::applyOption(hit, true);
        else
            setSelection(hit);
    }
    // Here the soft key acts on release, not on press as it does in the pause menu.
    if (cGame::pointerReleasedFlag && cGame::isPointerInZone(14))
        cGame::setState(StateMachine::kStatePauseMenu);
    cGame::clearPointers();
}

// ---- Retry question (55) ------------------------------------------------------------------------------

void RaceStates::updateRetry()
{
    // Channel 0 is told to stop on every frame that this question is shown.
    HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
    fullClip();
    paintFrozenRace();
    if (tolv::exceptionPending())
        return;
    cGame::paintMessageScreen();
    // An answer of 1 restarts the race the same way the confirmation box does, and -1 ends the
    // race through the unload state; any other value keeps the question up.
    if (cGame::messageAnswer == 1)
        restartRace();
    else if (cGame::messageAnswer == -1)
        cGame::setState(StateMachine::kStateRaceUnloadEnd);
}

// ---- Help page (56) ---------------------------------------------------------------------------------

void RaceStates::updateRaceHelp()
{
    cGame::redrawAll = 0;
    paintFrozenRace();
    if (tolv::exceptionPending())
        return;
    cGame::handleMenuTouch();
    // Below the HUD's top bar.
    int32_t bar = cGame::letterboxTop;
    if (bar != 0)
        cGame::setCameraTranslation(0, -bar);
    cGame::paintDescription();
    cGame::setCameraTranslation(0, 0);
    cGame::clearPointers();
}

// ---- Objectives pop-up (58) ---------------------------------------------------------------------------

void RaceStates::updateObjectivesPopup()
{
    paintFrozenRace();
    if (tolv::exceptionPending())
        return;
    fullClip();
    int32_t y = cGame::paintPopupBackdrop(8, -1, 2);
    // Without objectives, only the backdrop is painted and no tap is examined.
    if (cGame::objectives) {
        ResultsScreen::paintIconNumber(320, y + 15);
        cGame::touchPageArrows();
        cGame::paintTextBoxArrows();
        if (cGame::pointerReleasedFlag && cGame::isPointerInZone(14)) {
            Util::playSound(10, 1, 1);
            cGame::setState(StateMachine::kStatePauseMenu);
        }
    }
    cGame::clearPointers();
}

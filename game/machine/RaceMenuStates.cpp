// The menus over the frozen race: the pause menu (52), the confirmation box (53), the race
// options (54), the retry question (55), the help page (56) and the objectives pop-up (58). Each
// paints the race scene and the HUD as they stood behind its box every frame.

#include "game/base/HalvixPlayer.h"
#include "game/machine/RaceStates.h"

#include "game/base/Util.h"
#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/SaveRecord.h"
#include "game/machine/StateMachine.h"
#include "game/machine/StateDrawing.h"
#include "game/base/TouchInput.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/frontend/HelpScreen.h"
#include "game/frontend/MessageBox.h"
#include "game/frontend/OptionsScreen.h"
#include "game/frontend/ResultsStatics.h"
#include "game/frontend/ScreenFurniture.h"
#include "game/frontend/TextBoxes.h"
#include "game/race/RaceSetup.h"
#include "game/race/RaceStatics.h"
#include "game/render/RaceCamera.h"
#include "game/render/RaceScene.h"
#include "game/render/RenderStatics.h"
#include "platform/lcdui/Graphics.h"
#include "game/race/cEntity.h"
#include "game/sprites/ASprite.h"
#include "game/sprites/GameText.h"
#include "game/sprites/SpriteSlots.h"
#include "game/frontend/ResultsScreen.h"
#include "game/render/RaceHud.h"
#include "game/base/GameState.h"

#include "runtime/Exceptions.h"

namespace {

// paintRow draws frame 3 only for the row that is both the selection and highlighted; every other
// row uses frame 2.
constexpr int32_t kRowFrame = 2;
constexpr int32_t kRowFrameSelected = 3;
// The same 55-pixel pitch spaces the painted rows and the cells given to hitTestGrid, so each
// touch cell lines up with a painted row.
constexpr int32_t kRowStep = 55;
// Texts of the race options: the title and the on and off values.
constexpr int32_t kOptionsTitle = 5;
constexpr int32_t kOnText = 33;
constexpr int32_t kOffText = 29;
// This is the number of race option rows. It must match the four entries of the values array in
// updateRaceOptions and the labels read from stateListC.
constexpr int32_t kOptionRows = 4;
// Questions of the pause menu's actions.
constexpr int32_t kRestartQuestion = 37;
constexpr int32_t kLeaveQuestion = 36;
constexpr int32_t kQuitQuestion = 38;

// Clips to the full 640 by 480 screen inside the race camera before the pop-ups are drawn.
void clipToCamera() { RaceCamera::setClipInCamera(0, 0, 640, 480); }

// Only slot 0 of menuSelections is used. It reads as row 0 when the array is null or empty.
int32_t selection()
{
    IntArray* s = LifecycleStatics::menuSelections;
    return s && s->count() > 0 ? s->get(0) : 0;
}

// Does nothing when the array is null or empty, so selection() then goes on returning 0.
void setSelection(int32_t row)
{
    if (IntArray* s = LifecycleStatics::menuSelections; s && s->count() > 0)
        s->set(0, row);
}

// Reads as false when the array is null or empty, so no row is lit.
bool highlighted()
{
    BoolArray* h = LifecycleStatics::menuHighlight;
    return h && h->count() > 0 && h->get(0);
}

void setHighlight(bool on)
{
    if (BoolArray* h = LifecycleStatics::menuHighlight; h && h->count() > 0)
        h->set(0, on ? 1 : 0);
}

// The menu's entry values: row 0 selected and highlighted.
void enterMenu()
{
    setSelection(0);
    setHighlight(true);
    GameState::redrawDone();
}

// A resume counts like an entry, so a menu that comes back from a pause starts again at row 0,
// highlighted.
bool enteredOrResumed() { return GameState::stateEntered || GameState::resumedThisFrame; }

// The pause menu's items: the career list or the other one.
IntArray* pauseItems()
{
    // In career mode the items come from stateListA, otherwise from stateListB. The item values
    // are the kAction codes tested in the switches below.
    IntArray* items = Career::careerMode ? GameTables::stateListA : GameTables::stateListB;
    return items;
}

// Returns -1 for a null list or an index out of range. No action case matches -1, so the switches
// fall through to default and nothing happens.
int32_t itemAt(IntArray* items, int32_t i)
{
    return items && i >= 0 && i < items->count() ? items->get(i) : -1;
}

// Row i's frame and, on it, its text in the menu font.
void paintRow(int32_t i, int32_t y, CharArray* text)
{
    // The menus clear the highlight after painting and set it again only while a row is touched.
    // The lit row therefore shows the touch of the previous frame.
    bool lit = i == selection() && highlighted();
    if (ASprite* row = ASprite::fromSlot(state_drawing::spriteSlot(kButtonSprite)))
        row->paintFrame(GameState::currentGraphics, lit ? kRowFrameSelected : kRowFrame, 320, y, 0, 0, 0);
    GameText::selectFontPalette(ScreenFurniture::kMenuFont, lit ? 1 : 2);
    GameText::drawCharsFont(text, ScreenFurniture::kMenuFont, 320, y, 3);
}

void askQuestion(int32_t textId)
{
    // Opens the box with the question text and switches to state 53. updateConfirmation then reads
    // the answer from GameState::messageResult.
    MessageBox::openMessageBox(Util::getStringChars(textId), 0, -1);
    GameState::setState(GameState::kStateRaceConfirm);
}

// Puts the race back to its start and enters the countdown. The countdown's kPhaseStart resets the
// race timers. The state is left unchanged if the set-up leaves an exception pending.
void restartRace()
{
    cEntity* p = RaceStatics::player;
    if (p)
        p->facingLeft = false;
    RaceSetup::initRace();
    RaceHud::resetRaceHud();
    if (tolv::exceptionPending())
        return;
    GameState::setState(GameState::kStateCountdown);
}

}

void RaceStates::paintFrozenRace()
{
    RaceScene::paintRace();
}

void RaceStates::paintMenuRows(IntArray* items, int32_t y)
{
    // Row i is painted at y + 55 * i with the text whose id is item i. For example, y = 140 puts
    // rows at 140, 195 and 250.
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
    clipToCamera();
    // paintPopupBackdrop returns a y; the first row is painted 52 pixels below it.
    int32_t y = ScreenFurniture::paintPopupBackdrop(count, -1, 2) + 52;
    paintMenuRows(items, y);

    setHighlight(false);
    // The touch grid has cells 225 by 40, starting at x 206, one cell per item, with a 55-pixel
    // pitch. Its top is at 61 in career mode and at 88 otherwise.
    int32_t hit = TouchInput::hitTestGrid(206, Career::careerMode ? 88 - 27 : 88, 225, 40, 0, kRowStep, count, 0, 4);
    if (hit != -1) {
        GameState::setItemTouched(true);
        setHighlight(true);
        // The row acted on is the selection the confirmation box answers for.
        setSelection(hit);
        // A press only highlights and selects the row; the action is taken only on the release.
        if (TouchInput::pointerReleasedFlag) {
            Util::playSound(9, 1, 1);
            switch (itemAt(items, hit)) {
            case kActionResume:
                GameState::setState(GameState::kStateLeavePause);
                break;
            case kActionHelp:
                GameState::setState(GameState::kStateRaceHelp);
                break;
            case kActionOptions:
                GameState::setState(GameState::kStateRaceOptions);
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
                FrontEndStatics::showObjectivePage(0);
                GameState::setState(GameState::kStateObjectivesPopup);
                break;
            default:
                break;
            }
        }
    }
    // The right soft key closes the menu on the press already.
    if (TouchInput::isPointerInZone(14)) {
        // The zone is tested on every frame, whether or not a row was hit. It leaves through state
        // 51, which returns to pauseReturnState.
        Util::playSound(10, 1, 1);
        GameState::setState(GameState::kStateLeavePause);
    }
}

// ---- Confirmation box (53) ----------------------------------------------------------------------------

void RaceStates::updateConfirmation()
{
    // On entry or resume, message button 1 is preselected and lit.
    if (enteredOrResumed()) {
        FrontEndStatics::selectMessageButton(1);
        setHighlight(true);
        GameState::redrawDone();
    }
    state_drawing::blackScreen();
    MessageBox::paintMessageBox(38, ScreenFurniture::paintPopupBackdrop(5, -1, -1));
    if (tolv::exceptionPending())
        return;
    // If the box was opened from the results screen, the answer applies to
    // ResultsStatics::resultsConfirm. Otherwise it applies to the pause-menu row recorded when the
    // question was asked.
    bool fromResults = GameState::previousState == GameState::kStateResults;
    int32_t answer = GameState::messageResult;
    // An answer of -1 goes back to the screen that asked: the results menu is resumed, or the
    // pause menu is shown again.
    if (answer == -1) {
        if (fromResults) {
            GameState::setState(GameState::kStateResults);
            ResultsScreen::resumeResultsMenu();
        } else {
            GameState::setState(GameState::kStatePauseMenu);
        }
        return;
    }
    // Any value other than -1 and 1 leaves the state as it is, so the box is painted again on the
    // next frame.
    if (answer != 1)
        return;
    if (fromResults) {
        switch (ResultsStatics::resultsConfirm.get()) {
        case kActionRestart:
            if (cEntity* p = RaceStatics::player)
                p->facingLeft = false;
            // A restart from the results screen reloads the player sprites (state 41) from load
            // step 0 and then returns to the countdown.
            GameState::setLoadStep(0);
            GameState::setStateWithReturn(GameState::kStatePlayerReload, GameState::kStateCountdown);
            break;
        case kActionLeave:
            GameState::setState(GameState::kStateLeaveRace);
            break;
        default:
            break;
        }
        return;
    }
    RaceStatics::clearRaceOver();
    // The action comes from the row that updatePauseMenu selected when the question was asked.
    switch (itemAt(pauseItems(), selection())) {
    case kActionRestart:
        restartRace();
        break;
    case kActionLeave:
        GameState::setState(GameState::kStateLeaveRace);
        break;
    case kActionQuit:
        GameState::setState(GameState::kStateQuit);
        break;
    default:
        break;
    }
}

// ---- Race options (54) ------------------------------------------------------------------------------

void RaceStates::updateRaceOptions()
{
    // Only a real entry resets the rows here, unlike the pause menu; a resume keeps the current
    // selection.
    if (GameState::stateEntered)
        enterMenu();
    paintFrozenRace();
    if (tolv::exceptionPending())
        return;
    clipToCamera();
    ScreenFurniture::paintPopupBackdrop(5, -1, 2);
    GameText::selectFontPalette(ScreenFurniture::kMenuFont, 3);
    GameText::drawCharsFont(Util::getStringChars(kOptionsTitle), ScreenFurniture::kMenuFont, 320, 102, 3);
    // The values are taken in row order: effects, music, optionFlag3 and optionFlag4. Each row
    // shows its label followed by the on or off text.
    const bool values[kOptionRows] = { SaveRecord::effectsOn != 0, SaveRecord::musicOn != 0, GameTables::optionFlag3 != 0, GameTables::optionFlag4 != 0 };
    IntArray* labels = GameTables::stateListC;
    for (int32_t i = 0; i < kOptionRows; ++i) {
        CharArray* label = Util::getStringChars(itemAt(labels, i));
        CharArray* value = Util::getStringChars(values[i] ? kOnText : kOffText);
        paintRow(i, 142 + kRowStep * i, concatChars(label, value));
    }
    setHighlight(false);
    // The cells start 20 pixels above each painted row centre, so they are centred on the rows.
    // For example, row 1 is painted at 197 and hit between 177 and 217.
    int32_t hit = TouchInput::hitTestGrid(206, 122, 225, 40, 0, kRowStep, kOptionRows, 0, 0);
    if (hit != -1) {
        setHighlight(true);
        // A release toggles the row selected while the stylus was down, not the one under it.
        if (TouchInput::pointerReleasedFlag)
            OptionsScreen::applyOption(selection(), true);
        else
            setSelection(hit);
    }
    // Unlike the pause menu, which reacts to the press, this screen closes only on a release
    // inside zone 14.
    if (TouchInput::pointerReleasedFlag && TouchInput::isPointerInZone(14))
        GameState::setState(GameState::kStatePauseMenu);
    // Pointers are cleared every frame, so a release is handled on one frame only.
    TouchInput::clearPointers();
}

// ---- Retry question (55) ------------------------------------------------------------------------------

void RaceStates::updateRetry()
{
    // Channel 0 is stopped on every frame that the question is shown.
    HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
    clipToCamera();
    paintFrozenRace();
    if (tolv::exceptionPending())
        return;
    MessageBox::paintMessageScreen();
    // An answer of 1 restarts from the countdown, -1 leaves the race, and any other value keeps
    // the question on screen.
    if (GameState::messageResult == 1)
        restartRace();
    else if (GameState::messageResult == -1)
        GameState::setState(GameState::kStateLeaveRace);
}

// ---- Help page (56) ---------------------------------------------------------------------------------

void RaceStates::updateRaceHelp()
{
    GameState::redrawDone();
    paintFrozenRace();
    if (tolv::exceptionPending())
        return;
    HelpScreen::handleMenuTouch();
    // Below the HUD's top bar.
    int32_t bar = RenderStatics::letterboxTop;
    // The description is drawn shifted up by the letterbox height. The translation is reset to 0
    // afterwards so later drawing is not offset.
    if (bar != 0)
        RaceCamera::setCameraTranslation(0, -bar);
    HelpScreen::paintDescription();
    RaceCamera::setCameraTranslation(0, 0);
    TouchInput::clearPointers();
}

// ---- Objectives pop-up (58) ---------------------------------------------------------------------------

void RaceStates::updateObjectivesPopup()
{
    paintFrozenRace();
    if (tolv::exceptionPending())
        return;
    clipToCamera();
    int32_t y = ScreenFurniture::paintPopupBackdrop(8, -1, 2);
    // The page, its arrows and the close zone are handled only while Career::objectives is set.
    // Pointers are cleared either way.
    if (Career::objectives) {
        ResultsScreen::paintIconNumber(320, y + 15);
        ScreenFurniture::touchPageArrows();
        TextBoxes::paintTextBoxArrows();
        if (TouchInput::pointerReleasedFlag && TouchInput::isPointerInZone(14)) {
            Util::playSound(10, 1, 1);
            GameState::setState(GameState::kStatePauseMenu);
        }
    }
    TouchInput::clearPointers();
}

/*
 * Applies the events the game thread takes from the input queue to key and touch state. Most key
 * codes first tell the trick scoring whether to record combos from now, then start the key's hold
 * in KeyInput. Releases end the hold and may clear the combo keys. In a race, pointer events are
 * mapped to the touch control under the stylus and replayed as presses and releases of that
 * control's code. On the promotion screen, pointer events go to Bazaro's actions. updateKeyHold
 * runs at the end of each frame and passes every key whose hold advances to the trick combo.
 */
#include "game/machine/InputEvents.h"

#include "game/base/GameState.h"
#include "game/base/KeyInput.h"
#include "game/base/TouchInput.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/race/RaceStatics.h"
#include "game/race/TouchControls.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"

void InputEvents::onKeyPressed(int32_t keyCode)
{
    // These six codes return before anything else, so they start no hold and leave the trick combo
    // alone.
    switch (keyCode) {
    case -37:
    case -36:
    case -11:
    case -8:
    case -25:
    case -20:
        return;
    default:
        break;
    }
    TrickScoring::recordCombosFromNow(RaceStatics::playerInAirOrOnSurface());
    KeyInput::onKeyPressed(keyCode);
}

void InputEvents::onKeyReleased(int32_t keyCode)
{
    KeyInput::onKeyReleased(keyCode);
    cEntity* player = RaceStatics::player;
    if (player && player->trickKeyReset)
        TrickScoring::clearComboKeys();
}

void InputEvents::updateKeyHold()
{
    if (!KeyInput::startHoldUpdate())
        return;
    for (int32_t k = 0; k < KeyInput::kGameKeys; ++k) {
        if (KeyInput::advanceHold(k))
            TrickScoring::recordComboKey(k);
    }
}

void InputEvents::onPointerPressed(int32_t x, int32_t y)
{
    TouchInput::pressAt(x, y);
    if (GameState::gameState == GameState::kStateRace) {
        TouchInput::touchControl(TouchControls::controlUnderPointer());
        // touchedControl is passed on as a key code, so a control acts as its key. -1 means no
        // control is under the stylus.
        if (TouchInput::touchedControl != -1)
            onKeyPressed(TouchInput::touchedControl);
    } else if (GameState::gameState == GameState::kStatePromo) {
        int32_t action = Bazaro::actionAtPoint(TouchInput::pointerX, TouchInput::pointerY);
        if (action != 0)
            Bazaro::touchPressed(action);
    }
}

void InputEvents::onPointerDragged(int32_t x, int32_t y)
{
    TouchInput::dragTo(x, y);
    if (GameState::gameState == GameState::kStateRace) {
        int32_t old = TouchInput::touchedControl;
        int32_t now = TouchControls::controlUnderPointer();
        TouchInput::touchControl(now);
        // A drag from one control onto another releases the old code before pressing the new one.
        // For example, old 3 and now -1 only releases 3, while old -1 and now 5 only presses 5.
        if (old != -1 && old != now)
            onKeyReleased(old);
        if (now != -1 && now != old)
            onKeyPressed(now);
    } else if (GameState::gameState == GameState::kStatePromo) {
        Bazaro::touchDragged();
        int32_t action = Bazaro::actionAtPoint(TouchInput::pointerX, TouchInput::pointerY);
        if (action != 0)
            Bazaro::touchPressed(action);
    }
}

void InputEvents::onPointerReleased(int32_t x, int32_t y)
{
    TouchInput::releaseAt(x, y);
    if (GameState::gameState == GameState::kStateRace) {
        if (TouchInput::touchedControl != -1)
            onKeyReleased(TouchInput::touchedControl);
    } else if (GameState::gameState == GameState::kStatePromo) {
        // The release goes to the action under the release point even when that action is 0,
        // whereas press and drag skip action 0.
        Bazaro::touchReleased(Bazaro::actionAtPoint(TouchInput::pointerReleasedX, TouchInput::pointerReleasedY));
    }
    // endPress comes after the per-state work, so that work still reads touchedControl and the
    // release point of this press.
    TouchInput::endPress();
}

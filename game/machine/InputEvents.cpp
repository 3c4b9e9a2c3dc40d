#include "game/machine/InputEvents.h"

#include "game/base/GameState.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/base/TouchInput.h"
#include "game/frontend/promo/Bazaro.h"
#include "game/race/RaceStatics.h"
#include "game/race/TouchControls.h"
#include "game/race/TrickScoring.h"
#include "game/race/cEntity.h"

#include "runtime/Exceptions.h"

void InputEvents::onKeyPressed(int32_t keyCode)
{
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
    KeyInput::lastKeyCode = keyCode;
    int32_t k = KeyInput::mapKeyCode(keyCode);
    TrickScoring::comboRecording = RaceStatics::playerInAirOrOnSurface() ? 1 : 0;
    ByteArray* live = KeyInput::keyState;
    if (!tolv::nullCheck(live))
        return;
    if (live->get(k) < 1) {
        KeyInput::releaseOtherKeys(k);
        live->set(k, 1);
    }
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
    KeyInput::heldKey = -1;
    KeyInput::newKey = -1;
    ByteArray* snapshot = KeyInput::keySnapshot;
    ByteArray* live = KeyInput::keyState;
    if (!snapshot || !live)
        return;
    for (int32_t k = 0; k < KeyInput::kGameKeys; ++k) {
        int8_t value = live->get(k);
        snapshot->set(k, value);
        if (value == 0)
            continue;
        KeyInput::heldKey = k;
        if (value < 0) {
            live->set(k, 0);
        } else if (value < KeyInput::kMaxHold) {
            if (value == 1) {
                KeyInput::newKey = k;
                KeyInput::lastPressedKey = k;
                KeyInput::lastKeyPressTime = LifecycleStatics::frameTime;
            }
            live->set(k, static_cast<int8_t>(value + 1));
            TrickScoring::recordComboKey(k);
            if (k >= KeyInput::kLeftSoftKey)
                live->set(k, static_cast<int8_t>(-live->get(k)));
        }
    }
}

void InputEvents::onPointerPressed(int32_t x, int32_t y)
{
    int32_t lx = TouchInput::landscapeX(x, y);
    int32_t ly = TouchInput::landscapeY(x, y);
    TouchInput::pointerX = lx;
    TouchInput::pointerDownX = lx;
    TouchInput::pointerY = ly;
    TouchInput::pointerDownY = ly;
    TouchInput::pointerReleasedFlag = 0;
    TouchInput::pointerPressedFlag = 1;
    if (GameState::gameState == GameState::kStateRace) {
        TouchInput::touchedControl = TouchControls::controlUnderPointer();
        if (TouchInput::touchedControl != -1)
            onKeyPressed(TouchInput::touchedControl);
    } else if (GameState::gameState == GameState::kStatePromo) {
        int32_t action = Bazaro::actionAtPoint(lx, ly);
        if (action != 0)
            Bazaro::touchPressed(action);
    }
}

void InputEvents::onPointerDragged(int32_t x, int32_t y)
{
    TouchInput::pointerPressedFlag = 1;
    TouchInput::pointerReleasedFlag = 0;
    TouchInput::pointerX = TouchInput::landscapeX(x, y);
    TouchInput::pointerY = TouchInput::landscapeY(x, y);
    if (GameState::gameState == GameState::kStateRace) {
        int32_t old = TouchInput::touchedControl;
        int32_t now = TouchControls::controlUnderPointer();
        TouchInput::touchedControl = now;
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
    int32_t lx = TouchInput::landscapeX(x, y);
    int32_t ly = TouchInput::landscapeY(x, y);
    TouchInput::pointerReleasedX = lx;
    TouchInput::pointerReleasedY = ly;
    TouchInput::pointerReleasedFlag = 1;
    TouchInput::pointerPressedFlag = 0;
    if (GameState::gameState == GameState::kStateRace) {
        if (TouchInput::touchedControl != -1)
            onKeyReleased(TouchInput::touchedControl);
    } else if (GameState::gameState == GameState::kStatePromo) {
        Bazaro::touchReleased(Bazaro::actionAtPoint(lx, ly));
    }
    TouchInput::pointerDownX = 0;
    TouchInput::pointerDownY = 0;
    TouchInput::touchHighlight = 0;
}

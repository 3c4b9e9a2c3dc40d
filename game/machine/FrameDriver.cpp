#include "game/machine/cGame.h"
#include "game/machine/FrameDriver.h"

#include "game/base/HalvixPlayer.h"
#include "game/machine/InputQueue.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/StateMachine.h"
#include "game/base/GameState.h"
#include "game/machine/InputEvents.h"
#include "platform/lcdui/Graphics.h"

#include "runtime/Exceptions.h"
#include "runtime/Log.h"
#include "runtime/System.h"
#include "runtime/Throwable.h"

#include <vector>

using Graphics = javax_microedition_lcdui_Graphics;

namespace {

// The events of one frame; kept between frames so taking them does not allocate each time.
std::vector<InputEvent>& frameEvents()
{
    static std::vector<InputEvent> events;
    return events;
}

}

void FrameDriver::takeQueuedInput()
{
    std::vector<InputEvent>& events = frameEvents();
    InputQueue::game().takeForFrame(events);
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputEvent::Kind::KeyPressed:
            InputEvents::onKeyPressed(e.a);
            break;
        case InputEvent::Kind::KeyReleased:
            InputEvents::onKeyReleased(e.a);
            break;
        case InputEvent::Kind::PointerPressed:
            InputEvents::onPointerPressed(e.a, e.b);
            break;
        case InputEvent::Kind::PointerDragged:
            InputEvents::onPointerDragged(e.a, e.b);
            break;
        case InputEvent::Kind::PointerReleased:
            InputEvents::onPointerReleased(e.a, e.b);
            break;
        case InputEvent::Kind::Resume:
            cGame::applyResume(e.time);
            break;
        case InputEvent::Kind::Hide:
            cGame::applyHide();
            break;
        case InputEvent::Kind::Show:
            cGame::applyShow(e.time);
            break;
        }
        // Input handling raises nothing the frame could act on; a stray exception must not be
        // taken for one of the state machine's.
        if (tolv::exceptionPending()) {
            tolv::log("FrameDriver: an exception of the input handling was dropped");
            tolv::clearPendingException();
        }
    }
}

void FrameDriver::runFrame(Graphics* screen)
{
    GameState::frameCounter += 1;
    if (!LifecycleStatics::running || LifecycleStatics::isPaused())
        return;
    takeQueuedInput();

    GameState::resumedThisFrame = LifecycleStatics::resumed;
    LifecycleStatics::resumed = 0;
    if (GameState::resumedThisFrame) {
        if (GameState::gameState < GameState::kStatePauseMenu) {
            HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Resume);
            if (java_lang_Throwable* failure = tolv::exceptionPending()) {
                failure->printStackTrace();
                tolv::clearPendingException();
            }
        }
        previousFrameTime = java_lang_System::currentTimeMillis();
    }

    int64_t now = java_lang_System::currentTimeMillis();
    LifecycleStatics::frameTime = now;
    GameState::frameDelta = static_cast<int32_t>(now - previousFrameTime);
    previousFrameTime = now;
    totalTime += GameState::frameDelta;
    GameState::frameCount += 1;

    bool released = false;
    for (int32_t k = 1; k <= KeyInput::kRightSoftKey; ++k)
        released = released || KeyInput::snapshotOf(k) < 0;
    if (released)
        idleTime = 0;
    else
        idleTime += GameState::frameDelta;
    if (idleTime > 2000)
        idleTime = 0;

    GameState::currentGraphics = GameTables::backBufferGraphics;
    StateMachine::runStateMachine();

    // Whatever a handler leaves pending ends the game: the last good picture stays on screen.
    if (java_lang_Throwable* failure = tolv::exceptionPending()) {
        tolv::log("FrameDriver: an exception left game state %d (step %d, load step %d); the game ends",
                  static_cast<int32_t>(GameState::gameState), static_cast<int32_t>(GameState::subState), static_cast<int32_t>(GameState::loadStep));
        failure->printStackTrace();
        tolv::clearPendingException();
        GameState::setState(GameState::kStateEnd);
    } else {
        blitBackBuffer(screen);
    }

    frameWorkTime = java_lang_System::currentTimeMillis() - LifecycleStatics::frameTime;
    InputEvents::updateKeyHold();
    GameState::stateEntered = GameState::stateChanged;
    GameState::stateChanged = 0;
}

void FrameDriver::blitBackBuffer(Graphics* screen)
{
    if (!tolv::nullCheck(screen))
        return;
    javax_microedition_lcdui_Image* back = GameTables::backBufferImage;
    for (int32_t y = 0; y <= 400; y += kTile) {
        for (int32_t x = 0; x <= 560; x += kTile)
            screen->drawRegion(back, x, y, kTile, kTile, kTransRot90, 400 - y, x, 0);
    }
}

/*
 * Every change of game state goes through here. setState and setStateWithReturn share changeState,
 * which records the old state as previousState, clears the sub-state, counters and touch pointers,
 * and sets stateChanged for endFrame; both then report to the optional transition observer.
 * switchStateInPlace changes only gameState and still reports. switchStateKeepingStep reports
 * nothing.
 */
#include "game/base/GameState.h"

#include "game/base/TouchInput.h"
#include "game/base/Util.h"

#include <utility>

namespace {

GameState::TransitionObserver& transitionObserver()
{
    static GameState::TransitionObserver instance;
    return instance;
}

void notifyTransition(int32_t oldState, int32_t newState)
{
    if (auto& o = transitionObserver())
        o(GameState::frameCounter, oldState, newState, GameState::returnState);
}

// setState's work without the probe, so setStateWithReturn reports its return state.
void changeState(int32_t newState)
{
    int32_t old = GameState::gameState;
    GameState::gameState = newState;
    GameState::previousState = old;
    GameState::subState = 0;
    GameState::raceStartPhase = 0;
    GameState::stateCounter = 0;
    GameState::listScroll = 0;
    if (newState != GameState::kStateMainMenu) {
        // The frame count is stamped only when crossing up to kStatePauseMenu or above. From
        // kStateLevelLoad (49) to kStateCountdown (63) stamps it, but from kStatePauseMenu (52) to
        // kStateRace (60) does not.
        if (old < GameState::kStatePauseMenu && newState >= GameState::kStatePauseMenu)
            GameState::raceScreenEntryFrame = GameState::frameCount;
    }
    GameState::itemTouched = 0;
    TouchInput::clearPointers();
    GameState::redrawAll = 1;
    GameState::stateChanged = 1;
    GameState::stateTicks = 0;
}

}

void GameState::setTransitionObserver(TransitionObserver o)
{
    transitionObserver() = std::move(o);
}

void GameState::startMachine()
{
    setState(kStateBoot);
    // setState has just set previousState to the state that ran before, so the start overwrites it
    // with -1 afterwards.
    previousState = -1;
    returnState = -1;
    pauseReturnState = -1;
    subState = 0;
    redrawAll = 1;
}

void GameState::switchStateInPlace(int32_t newState)
{
    int32_t old = gameState;
    gameState = newState;
    notifyTransition(old, newState);
}

void GameState::setState(int32_t newState)
{
    int32_t old = gameState;
    changeState(newState);
    notifyTransition(old, newState);
}

void GameState::switchStateKeepingStep(int32_t newState)
{
    gameState = newState;
    itemTouched = 0;
    stateChanged = 1;
}

void GameState::setStateWithReturn(int32_t newState, int32_t returnTo)
{
    int32_t old = gameState;
    changeState(newState);
    TouchInput::forgetRelease();
    // returnState is set after changeState and before the probe, so the observer reports the new
    // return target.
    returnState = returnTo;
    notifyTransition(old, newState);
}

void GameState::returnToSavedState()
{
    setState(returnState);
    TouchInput::forgetRelease();
}

void GameState::returnToPreviousState()
{
    // setState makes the state being left the new previousState, so two calls in a row switch back
    // and forth between the same two states.
    setState(previousState);
    TouchInput::forgetRelease();
}


void GameState::pauseInto(int32_t pauseState)
{
    pauseReturnState = gameState;
    setState(pauseState);
}

void GameState::measureFrameTick()
{
    // For example, a 16 ms frame gives (16 << 12) / 1000 = 65, about a sixtieth of a second in
    // fixed point.
    if (resumedThisFrame)
        frameTick = Util::fixedOne / 20;
    else
        frameTick = (frameDelta << 12) / 1000;
}

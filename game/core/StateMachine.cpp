/*
 * Carries out state changes and the per-frame run of the machine. Every change goes through
 * changeState, which resets the per-state counters and touch flags and then tells the optional
 * observer the frame, the old and new state and the return state. runStateMachine runs the
 * prologue, the current state's handler and the epilogue in that order. It stops after any step
 * that leaves an exception pending, so the epilogue's sound update is skipped that frame.
 */
#include "game/core/StateMachine.h"

#include "game/core/HalvixPlayer.h"
#include "game/core/Util.h"
#include "game/core/cGame.h"

#include "runtime/Exceptions.h"

#include <utility>

namespace {

StateMachine::TransitionObserver& observer()
{
    // Empty until setTransitionObserver is called; notifyTransition tests it and does nothing
    // while it is empty.
    static StateMachine::TransitionObserver instance;
    return instance;
}

void notifyTransition(int32_t oldState, int32_t newState)
{
    // returnState is read at call time, which is why setStateWithReturn stores it before
    // notifying.
    if (auto& o = observer())
        o(FrameDriver::frameCounter, oldState, newState, StateMachine::returnState);
}

// setState's work without the probe, so setStateWithReturn reports its return state.
void changeState(int32_t newState)
{
    int32_t old = StateMachine::gameState;
    StateMachine::gameState = newState;
    StateMachine::previousState = old;
    StateMachine::subState = 0;
    RaceStates::raceStartPhase = 0;
    StateMachine::stateCounter = 0;
    StateMachine::listScroll = 0;
    // Records the frame of a step from a state below 52 into 52 or above, such as 49 to 60; a
    // change from 52 to 60 keeps the earlier frame.
    if (newState != StateMachine::kStateMainMenu) {
        if (old < StateMachine::kStatePauseMenu && newState >= StateMachine::kStatePauseMenu)
            StateMachine::raceScreenEntryFrame = FrameDriver::frameCount;
        // Entering the choice screen applies every rider colour choice and starts on category 0
        // with the first choice; with no choice array the choice is 0.
        if (newState == StateMachine::kStateChoice) {
            FrontEndStatics::choiceCategory = 0;
            IntArray* choices = Career::riderChoices;
            for (int32_t i = 0; choices && i < choices->count(); ++i)
                SpriteLoading::applyColourChoice(18, i, choices->get(i), 0);
            FrontEndStatics::currentChoice = choices ? choices->get(0) : 0;
        }
    }
    // Clears the touch flags so that a press or release from the old state is not taken as input
    // by the new one.
    StateMachine::itemTouched = 0;
    TouchInput::pointerReleasedFlag = 0;
    TouchInput::pointerPressedFlag = 0;
    StateMachine::redrawAll = 1;
    FrameDriver::stateChanged = 1;
    StateMachine::stateTicks = 0;
}

}

void StateMachine::setTransitionObserver(TransitionObserver o)
{
    observer() = std::move(o);
}

void StateMachine::reportTransition(int32_t oldState, int32_t newState)
{
    notifyTransition(oldState, newState);
}

void StateMachine::setState(int32_t newState)
{
    int32_t old = gameState;
    changeState(newState);
    notifyTransition(old, newState);
}

void StateMachine::setStateWithReturn(int32_t newState, int32_t returnTo)
{
    int32_t old = gameState;
    changeState(newState);
    TouchInput::pointerReleasedFlag = 0;
    // Set after changeState, which leaves returnState alone, and before the notice, so the
    // observer sees the new return state.
    returnState = returnTo;
    notifyTransition(old, newState);
}

void StateMachine::returnToSavedState()
{
    setState(returnState);
    TouchInput::pointerReleasedFlag = 0;
}

void StateMachine::returnToPreviousState()
{
    setState(previousState);
    TouchInput::pointerReleasedFlag = 0;
}

void StateMachine::nextLoadingHint()
{
    // Hints do not change during the start-up load, whose return state is the sound question.
    if (returnState == kStateSoundQuestion)
        return;
    int32_t i = FrontEndStatics::loadingHintIndex;
    ObjectArray* hints = GameTables::loadingHintIds;
    IntArray* hint = hints ? static_cast<IntArray*>(hints->get(i)) : nullptr;
    if (hint) {
        FrontEndStatics::loadingHintText = hint->get(0);
        FrontEndStatics::loadingHintIcon = hint->get(1);
    }
    // Cycles through 7 hints, 6 wrapping to 0, and advances even when entry i is missing.
    FrontEndStatics::loadingHintIndex = (i + 1) % 7;
}

void StateMachine::applyCurrentColourChoice()
{
    SpriteLoading::applyColourChoice(18, FrontEndStatics::choiceCategory, FrontEndStatics::currentChoice, 0);
}

int32_t StateMachine::separatorConstant(int32_t language)
{
    return language == 0 || language == 9 ? 291 : 292;
}

bool StateMachine::raceMayPause()
{
    // Only race states from 60 up, not 67, and only while the race is not over.
    return gameState >= kStateRace && gameState != kStateNoRacePause && !RaceStates::raceOver;
}

void StateMachine::runStateMachine()
{
    prologue();
    if (tolv::exceptionPending())
        return;
    // A pause menu opened by the prologue is handled in this same frame.
    runHandler(gameState);
    if (tolv::exceptionPending())
        return;
    epilogue();
}

void StateMachine::prologue()
{
    // After a resume the long real delta is replaced by a twentieth of fixedOne; otherwise
    // milliseconds become fixed-point seconds: 50 ms gives (50 << 12) / 1000 = 204.
    if (FrameDriver::resumedThisFrame)
        frameTick = Util::fixedOne / 20;
    else
        frameTick = (FrameDriver::frameDelta << 12) / 1000;
    LifecycleStatics::resumed = 0;

    // Stops both sound channels, keeps the race state in pauseReturnState and releases all keys
    // before the pause menu runs in this same frame.
    if (raceMayPause() && (FrameDriver::resumedThisFrame || (TouchInput::isPointerInZone(13) && TouchInput::pointerReleasedFlag))) {
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
        HalvixPlayer::queueSimpleCommand(1, HalvixPlayer::Stop);
        pauseReturnState = gameState;
        setState(kStatePauseMenu);
        KeyInput::releaseAllKeys();
    }

    if (SaveRecord::musicOn)
        restartMusic();
}

void StateMachine::restartMusic()
{
    // A negative countdown stays negative until silence arms it at 8; it then falls by one per
    // frame and the music starts on the frame it reaches 0, eight frames after arming, then it
    // drops to -1 on the next frame.
    if (musicRestartCountdown >= 0)
        musicRestartCountdown -= 1;
    bool playing = Util::isSoundPlayingGuarded(0);
    int32_t state = gameState;
    // The countdown of 8 frames, then `start` once it reaches 0.
    auto countDownThen = [&](auto start) {
        if (!playing && musicRestartCountdown < 0)
            musicRestartCountdown = 8;
        else if (!playing && musicRestartCountdown == 0)
            start();
    };
    // Menu music plays in states 12 to 17 and the choice screen; the map and selection queue sound
    // 1 only when channel 0's volume is not 0; the race's music waits until raceOverMusicTime is 0
    // or less.
    if ((state >= 12 && state <= 17) || state == kStateChoice) {
        countDownThen([] { Util::playSound(SoundSettings::menuMusic, 0, 1); });
    } else if (state == kStateTrackMap || state == kStateSelection) {
        countDownThen([] {
            IntArray* volumes = Util::channelVolume;
            if (volumes && volumes->get(0) != 0)
                HalvixPlayer::queueCommand(0, HalvixPlayer::Play, 1, SoundSettings::musicSoundId == 1 ? 1 : 2, 100, 1);
        });
    } else if (state == kStateRace && RaceStates::raceOverMusicTime <= 0) {
        countDownThen([] { Util::playSound(SoundSettings::musicSoundId, 0, 1); });
    }
    // In states 52 to 58 the music channel is stopped on every frame while the race is not over.
    if (state >= kStatePauseMenu && state <= 58 && !RaceStates::raceOver && Util::isSoundPlayingGuarded(0))
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
}

void StateMachine::epilogue()
{
    if (!Career::objectives) {
        HalvixPlayer::update();
        return;
    }
    // The objectives are judged at the finish once; after it they stay as they were recorded.
    if (gameState >= kStateRace && gameState <= 64) {
        if (!RaceStates::raceOver)
            ObjectiveSetup::checkRaceObjectives();
    } else if (gameState == kStateResults && FrameDriver::stateChanged && !RaceStates::objectivesFinal) {
        ObjectiveSetup::updateObjectives();
        RaceStates::objectivesFinal = 1;
    }
    HalvixPlayer::update();
}

void StateMachine::runHandler(int32_t state)
{
    // Race states 52 to 64, except 57 and 59 (the selection screen), go to RaceStates.
    switch (state) {
    case kStateQuit:
        handleQuit();
        break;
    case kStateBoot:
        handleBoot();
        break;
    case kStateLogo:
        handleLogo();
        break;
    case kStatePromoEnter:
        handlePromoEnter();
        break;
    case kStatePromo:
        handlePromo();
        break;
    case kStatePromoLink:
        handlePromoLink();
        break;
    case kStateFrontEndLoad:
        handleFrontEndLoad();
        break;
    case kStateRaceUnload:
        handleRaceUnload();
        break;
    case kStateSoundQuestion:
        handleSoundQuestion();
        break;
    case kStateExitConfirm:
        handleExitConfirm();
        break;
    case kStateTitle:
        handleTitle();
        break;
    case kStateMainMenu:
    case kStateOptions:
    case kStateHelp:
    case kStateCredits:
    case kStateChoice:
    case kStateTrackMap:
    case kStateResults:
    case kStateSelection:
        handleScreen(state);
        break;
    case kStatePromoTeaser:
        handlePromoTeaser();
        break;
    case kStateResetConfirm:
        handleResetConfirm();
        break;
    case kStateSpriteReload:
    case kStatePlayerReload:
        handleReload(state);
        break;
    case kStateEventEntry:
    case kStateQuickRaceEntry:
        handleRaceEntry(state);
        break;
    case kStateRaceSetup:
        handleRaceSetup();
        break;
    case kStateLevelLoad:
        handleLevelLoad();
        break;
    case kStateRaceUnloadEnd:
        handleRaceUnloadEnd();
        break;
    case kStateLeavePause:
        handleLeavePause();
        break;
    case 52:
    case 53:
    case 54:
    case 55:
    case 56:
    case 58:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
        RaceStates::runRaceState(state);
        break;
    default:
        // No handler: the picture stays.
        break;
    }
}

void StateMachine::blackScreen()
{
    javax_microedition_lcdui_Graphics* g = FrameDriver::currentGraphics;
    // Returns without drawing when nullCheck fails on this frame's Graphics.
    if (!tolv::nullCheck(g))
        return;
    g->setColor(0);
    g->fillRect(0, 0, 640, 480);
}

void StateMachine::whiteScreen()
{
    javax_microedition_lcdui_Graphics* g = FrameDriver::currentGraphics;
    if (!tolv::nullCheck(g))
        return;
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, 640, 480);
}

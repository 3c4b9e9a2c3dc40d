/*
 * Steps the game-state machine one frame at a time. runStateMachine runs the prologue, then the
 * current state's handler, then the epilogue, and stops at the first step that leaves an exception
 * pending. The prologue measures the frame tick, opens the race's pause menu on a resume or a
 * pointer release in touch zone 13, and restarts music that has fallen silent. runHandler sends
 * each state number to its handler, routing the menu screens to handleScreen and all race states
 * to RaceStates. The epilogue judges the race objectives and updates the sound player.
 * restartMusic keeps musicRestartCountdown across frames.
 */
#include "game/machine/StateMachine.h"

#include "game/base/HalvixPlayer.h"
#include "game/base/Util.h"
#include "game/base/Career.h"
#include "game/base/GameTables.h"
#include "game/base/KeyInput.h"
#include "game/base/LifecycleStatics.h"
#include "game/machine/RaceStates.h"
#include "game/base/SaveRecord.h"
#include "game/base/SoundSettings.h"
#include "game/base/TouchInput.h"
#include "game/data/SpriteLoading.h"
#include "game/frontend/FrontEndStatics.h"
#include "game/race/ObjectiveSetup.h"
#include "game/base/GameState.h"
#include "game/race/RaceStatics.h"
#include "platform/lcdui/Graphics.h"

#include "runtime/Exceptions.h"

#include <utility>

void StateMachine::nextLoadingHint()
{
    // No hint change while the loading leads to the sound question.
    if (GameState::returnState == GameState::kStateSoundQuestion)
        return;
    int32_t i = FrontEndStatics::loadingHintIndex;
    ObjectArray* hints = GameTables::loadingHintIds;
    IntArray* hint = hints ? static_cast<IntArray*>(hints->get(i)) : nullptr;
    // The hint at the current index is taken along with the next index, which wraps after 7 (index
    // 6 passes 0); without a hint table the hint is null.
    FrontEndStatics::takeLoadingHint(hint, (i + 1) % 7);
}

void StateMachine::applyCurrentColourChoice()
{
    SpriteLoading::applyColourChoice(18, FrontEndStatics::choiceCategory, FrontEndStatics::choiceIndex, 0);
}

int32_t StateMachine::separatorConstant(int32_t language)
{
    // 291 for languages 0 and 9, 292 for any other.
    return language == 0 || language == 9 ? 291 : 292;
}

bool StateMachine::raceMayPause()
{
    // True from the race state on, except the no-race pause, and only until the race is over.
    return GameState::gameState >= GameState::kStateRace && GameState::gameState != GameState::kStateNoRacePause && !RaceStatics::raceOver;
}

void StateMachine::runStateMachine()
{
    prologue();
    // A pending exception skips the handler and the epilogue and is left for the frame loop.
    if (tolv::exceptionPending())
        return;
    // A pause menu opened by the prologue is handled in this same frame.
    runHandler(GameState::gameState);
    if (tolv::exceptionPending())
        return;
    epilogue();
}

void StateMachine::prologue()
{
    GameState::measureFrameTick();
    LifecycleStatics::resumeSeen();

    // Both channels (0 and 1) are stopped before the switch, and all keys are released so that a
    // key held at the pause does not act in the menu.
    if (raceMayPause() && (GameState::resumedThisFrame || (TouchInput::isPointerInZone(13) && TouchInput::pointerReleasedFlag))) {
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
        HalvixPlayer::queueSimpleCommand(1, HalvixPlayer::Stop);
        GameState::pauseInto(GameState::kStatePauseMenu);
        KeyInput::releaseAllKeys();
    }

    if (SaveRecord::musicOn)
        restartMusic();
}

void StateMachine::restartMusic()
{
    // The countdown falls by one each frame while it is 0 or more. Once it reaches -1 it stays
    // there, or starts again at 8 if the channel is silent. Example: a silent channel with the
    // countdown at -1 sets it to 8. Eight frames later it is 0, and the tune starts if the channel
    // is still silent. The next frame takes it to -1 again.
    if (musicRestartCountdown >= 0)
        musicRestartCountdown -= 1;
    bool playing = Util::isSoundPlayingGuarded(0);
    int32_t state = GameState::gameState;
    // The countdown of 8 frames, then `start` once it reaches 0.
    auto countDownThen = [&](auto start) {
        if (!playing && musicRestartCountdown < 0)
            musicRestartCountdown = 8;
        else if (!playing && musicRestartCountdown == 0)
            start();
    };
    // The menu states restart the menu tune. The track map and selection queue a play on channel 0
    // only when that channel's volume is not 0, using sound 1 when musicSoundId is 1 and sound 2
    // otherwise. The race restarts its tune only once raceOverMusicTime is 0 or less.
    if ((state >= GameState::kStateTitle && state <= GameState::kStateCredits) || state == GameState::kStateChoice) {
        countDownThen([] { Util::playSound(SoundSettings::menuMusic, 0, 1); });
    } else if (state == GameState::kStateTrackMap || state == GameState::kStateSelection) {
        countDownThen([] {
            IntArray* volumes = Util::channelVolume;
            if (volumes && volumes->get(0) != 0)
                HalvixPlayer::queueCommand(0, HalvixPlayer::Play, 1, SoundSettings::musicSoundId == 1 ? 1 : 2, 100, 1);
        });
    } else if (state == GameState::kStateRace && RaceStates::raceOverMusicTime <= 0) {
        countDownThen([] { Util::playSound(SoundSettings::musicSoundId, 0, 1); });
    }
    // From the pause menu through the objectives pop-up, music playing during an unfinished race
    // is stopped every frame.
    if (state >= GameState::kStatePauseMenu && state <= GameState::kStateObjectivesPopup && !RaceStatics::raceOver && Util::isSoundPlayingGuarded(0))
        HalvixPlayer::queueSimpleCommand(0, HalvixPlayer::Stop);
}

void StateMachine::epilogue()
{
    // Without career objectives only the sound queue is updated.
    if (!Career::objectives) {
        HalvixPlayer::update();
        return;
    }
    // The objectives are judged at the finish once; after it they stay as they were recorded.
    // An objective met during the race is announced by the objective pop-up, which the HUD
    // advances and draws as its banner (paused with the race's menus).
    if (GameState::gameState >= GameState::kStateRace && GameState::gameState <= GameState::kStateRespawn) {
        if (!RaceStatics::raceOver) {
            ObjectiveSetup::checkRaceObjectives();
            ObjectiveSetup::announceAchievedObjective();
        }
    } else if (GameState::gameState == GameState::kStateResults && GameState::stateChanged && !RaceStates::objectivesFinal) {
        RaceStates::settleObjectives();
    }
    HalvixPlayer::update();
}

void StateMachine::runHandler(int32_t state)
{
    switch (state) {
    case GameState::kStateQuit:
        handleQuit();
        break;
    case GameState::kStateBoot:
        handleBoot();
        break;
    case GameState::kStateLogo:
        handleLogo();
        break;
    case GameState::kStatePromoEnter:
        handlePromoEnter();
        break;
    case GameState::kStatePromo:
        handlePromo();
        break;
    case GameState::kStatePromoLink:
        handlePromoLink();
        break;
    case GameState::kStateFrontEndLoad:
        handleFrontEndLoad();
        break;
    case GameState::kStateRaceUnload:
        handleRaceUnload();
        break;
    case GameState::kStateSoundQuestion:
        handleSoundQuestion();
        break;
    case GameState::kStateExitConfirm:
        handleExitConfirm();
        break;
    case GameState::kStateTitle:
        handleTitle();
        break;
    case GameState::kStateMainMenu:
    case GameState::kStateOptions:
    case GameState::kStateHelp:
    case GameState::kStateCredits:
    case GameState::kStateChoice:
    case GameState::kStateTrackMap:
    case GameState::kStateResults:
    case GameState::kStateSelection:
        // The eight menu screens share one handler, which receives the state number.
        handleScreen(state);
        break;
    case GameState::kStatePromoTeaser:
        handlePromoTeaser();
        break;
    case GameState::kStateResetConfirm:
        handleResetConfirm();
        break;
    case GameState::kStateSpriteReload:
    case GameState::kStatePlayerReload:
        handleReload(state);
        break;
    case GameState::kStateEventEntry:
    case GameState::kStateQuickRaceEntry:
        handleRaceEntry(state);
        break;
    case GameState::kStateRaceSetup:
        handleRaceSetup();
        break;
    case GameState::kStateLevelLoad:
        handleLevelLoad();
        break;
    case GameState::kStateLeaveRace:
        handleLeaveRace();
        break;
    case GameState::kStateLeavePause:
        handleLeavePause();
        break;
    case GameState::kStatePauseMenu:
    case GameState::kStateRaceConfirm:
    case GameState::kStateRaceOptions:
    case GameState::kStateRaceRetry:
    case GameState::kStateRaceHelp:
    case GameState::kStateObjectivesPopup:
    case GameState::kStateRace:
    case GameState::kStateRaceEndPause:
    case GameState::kStateRaceStart:
    case GameState::kStateCountdown:
    case GameState::kStateRespawn:
        // Every race state, the race's pause menus included, goes to RaceStates.
        RaceStates::runRaceState(state);
        break;
    default:
        // No handler: the picture stays.
        break;
    }
}

// Fills the full 640×480 from 0,0 with no camera clip or offset, unlike
// state_drawing::blackScreen. When nullCheck fails on the Graphics, nothing is drawn.
void StateMachine::blackScreen()
{
    javax_microedition_lcdui_Graphics* g = GameState::currentGraphics;
    if (!tolv::nullCheck(g))
        return;
    g->setColor(0);
    g->fillRect(0, 0, 640, 480);
}

// The white counterpart of blackScreen, with the same null rule.
void StateMachine::whiteScreen()
{
    javax_microedition_lcdui_Graphics* g = GameState::currentGraphics;
    if (!tolv::nullCheck(g))
        return;
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, 640, 480);
}

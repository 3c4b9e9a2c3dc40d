#pragma once
// The game state every part reads: which state the game is in, its sub-state and counters, the
// frame counters and the Graphics the frame paints on, and the four ways to change state.
// The state machine (game/machine) runs the handler of the current state once per frame; a
// screen or the race that wants another state sets it here, and the change is seen from the
// next frame on, with stateEntered set, unless a handler runs the new state in the same frame.

#include "platform/lcdui/Graphics.h"
#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>
#include <functional>

struct GameState {
    // GameState numbers with more than one user.
    enum : int32_t {
        kStateEnd = -1,
        kStateQuit = 0,
        kStateBoot = 1,
        kStateLogo = 2,
        kStatePromoEnter = 3,
        kStatePromo = 4,
        kStatePromoLink = 5,
        kStateFrontEndLoad = 8,
        kStateRaceUnload = 9,
        kStateSoundQuestion = 10,
        kStateExitConfirm = 11,
        kStateTitle = 12,
        kStateMainMenu = 13,
        kStateOptions = 15,
        kStateHelp = 16,
        kStateCredits = 17,
        kStateChoice = 27,
        kStateTrackMap = 35,
        kStatePromoTeaser = 37,
        kStateResetConfirm = 38,
        kStateSpriteReload = 40,
        kStatePlayerReload = 41,
        kStateResults = 42,
        kStateEventEntry = 45,
        kStateQuickRaceEntry = 46,
        kStateRaceSetup = 48,
        kStateLevelLoad = 49,
        kStateRaceUnloadEnd = 50,
        kStateLeavePause = 51,
        kStatePauseMenu = 52,
        kStateSelection = 59,
        kStateRace = 60,
        kStateCountdown = 63,
        kStateNoRacePause = 67,
    };

    static inline tolv::Static<int32_t> gameState;
    static inline tolv::Static<int32_t> previousState;
    static inline tolv::Static<int32_t> returnState;
    static inline tolv::Static<int32_t> pauseReturnState;
    static inline tolv::Static<int32_t> subState;
    static inline tolv::Static<int32_t> stateTicks;
    static inline tolv::Static<int32_t> stateCounter;
    // The phase of the race's countdown; like the sub-state, every change of state clears it.
    static inline tolv::Static<int32_t> raceStartPhase;
    static inline tolv::Static<int32_t> listScroll;
    static inline tolv::Static<int8_t> redrawAll;
    static inline tolv::Static<int8_t> itemTouched;
    static inline tolv::Static<int32_t> raceScreenEntryFrame;
    // This frame's step in fixed-point seconds (4096 = 1 s).
    static inline tolv::Static<int32_t> frameTick;
    static inline tolv::Static<int32_t> musicRestartCountdown;
    static inline tolv::Static<int32_t> loadStep;
    static inline tolv::Static<int32_t> loadProgressMax;
    static inline tolv::Static<int32_t> loadProgress;
    static inline tolv::Static<int32_t> splashTimer;
    static inline tolv::Static<int32_t> splashFrame;
    static inline tolv::Static<int32_t> titleTimer;
    static inline tolv::Static<int8_t> quickRace;
    // Words the race entry, set-up, level load and unload states write and nothing reads: the
    // quick race's track, the track of the set-up (route table B at the selected track and
    // event), the event record's choices and a word the level load clears.
    static inline tolv::Static<int32_t> quickRaceTrack;
    static inline tolv::Static<int32_t> currentTrack;
    static inline tolv::Static<int32_t> raceChoiceA;
    static inline tolv::Static<int32_t> raceChoiceB;
    static inline tolv::Static<int32_t> raceChoiceC;
    static inline tolv::Static<int32_t> raceLoadWord;
    // The title lines whose count places the exit question's text line. Nothing fills this
    // table, so the count is 0.
    static inline tolv::Static<IntArray*> menuTitleTexts;
    // The open message box's answer: 1 yes, -1 no, 0 not yet (set by the message-box painters).
    static inline tolv::Static<int32_t> messageAnswer;


    // ---- The frame ------------------------------------------------------------------------------
    // Paint calls, counted even when the frame does nothing.
    static inline tolv::Static<int64_t> frameCounter;
    // Milliseconds since the previous frame (low 32 bits, not limited).
    static inline tolv::Static<int32_t> frameDelta;
    // Timed frames; the blink base (frameCount mod 20).
    static inline tolv::Static<int32_t> frameCount;
    // The Graphics every painter of the game draws on.
    static inline tolv::Static<javax_microedition_lcdui_Graphics*> currentGraphics;
    static inline tolv::Static<int8_t> resumedThisFrame;
    static inline tolv::Static<int8_t> stateEntered;
    static inline tolv::Static<int8_t> stateChanged;

    static void setState(int32_t newState);
    static void setStateWithReturn(int32_t newState, int32_t returnTo);
    static void returnToSavedState();
    static void returnToPreviousState();
    // A change made without setState (state 3 to 4), for the probes.
    static void reportTransition(int32_t oldState, int32_t newState);

    // Probes: called with (frame, old state, new state, return state) at every setState. Only the
    // host's loop driver (the scripted run's state log) and tests set it; the game never does.
    using TransitionObserver = std::function<void(int64_t, int32_t, int32_t, int32_t)>;
    static void setTransitionObserver(TransitionObserver observer);
};

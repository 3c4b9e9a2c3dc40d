#pragma once
// The game-state machine. Everything after start-up happens in one machine that the frame
// driver steps once per frame: a prologue (the frame step, the race pause, the music restart),
// the handler of the current state, which updates and draws into the back buffer, and an
// epilogue (the race objectives and the sound queue's update). States change through setState
// and its three companions; a state set during a frame is handled from the next frame on, with
// stateEntered set, except where a handler runs the new state in the same frame.
//
// The handlers of the start-up, front-end and loading states (0 to 51) are in
// StartupStates.cpp, FrontEndStates.cpp and LoadingStates.cpp; the race states (52 to 64) are
// the race's.
//
// cGame inherits these statics and functions.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>
#include <functional>

struct StateMachine {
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

    static void setState(int32_t newState);
    static void setStateWithReturn(int32_t newState, int32_t returnTo);
    static void returnToSavedState();
    static void returnToPreviousState();
    static void nextLoadingHint();
    static void runStateMachine();
    // The handler of the current state (none for numbers without one).
    static void runHandler(int32_t state);

    // Uncalled helpers of the canvas.
    static void applyCurrentColourChoice();
    static int32_t separatorConstant(int32_t language);

    // Probes: called with (frame, old state, new state, return state) at every setState. Only the
    // host's loop driver (the scripted run's state log) and tests set it; the game never does.
    using TransitionObserver = std::function<void(int64_t, int32_t, int32_t, int32_t)>;
    static void setTransitionObserver(TransitionObserver observer);

    // How long state 0 waits for the music channel to fall silent (fixed-point seconds): a
    // player that never reports its end must not keep the game open.
    static constexpr int32_t kQuitSilenceTimeout = 3 * 4096;

private:
    // A change made without setState (state 3 to 4), for the probes.
    static void reportTransition(int32_t oldState, int32_t newState);
    static void prologue();
    static void epilogue();
    static bool raceMayPause();
    static void restartMusic();
    static void blackScreen();
    static void whiteScreen();

    // Handlers.
    static void handleQuit();
    static void handleBoot();
    static void handleLogo();
    static void handlePromoEnter();
    static void handlePromo();
    static void handlePromoLink();
    static void handleFrontEndLoad();
    static void handleRaceUnload();
    static void handleSoundQuestion();
    static void handleExitConfirm();
    static void handleTitle();
    static void handleScreen(int32_t state);
    static void handlePromoTeaser();
    static void handleResetConfirm();
    static void handleReload(int32_t state);
    static void handleRaceEntry(int32_t state);
    static void handleRaceSetup();
    static void handleLevelLoad();
    static void handleRaceUnloadEnd();
    static void handleLeavePause();
    static void startupLoadStep();
    static void updateScreen17();
};

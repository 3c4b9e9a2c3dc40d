#pragma once
// The game-state machine. Everything after start-up happens in one machine that the frame
// driver steps once per frame: a prologue (the frame step, the race pause, the music restart),
// the handler of the current state, which updates and draws into the back buffer, and an
// epilogue (the race objectives and the sound queue's update). The state itself, and setState
// with its companions, are GameState's (game/base), which every part may set.
//
// The handlers of the start-up, front-end and loading states (0 to 51) are in
// StartupStates.cpp, FrontEndStates.cpp and LoadingStates.cpp; the race states (52 to 64) are
// the race's.

#include "runtime/Arrays.h"
#include "runtime/Statics.h"

#include <cstdint>
#include <functional>

struct StateMachine {
    static void nextLoadingHint();
    static void runStateMachine();
    // The handler of the current state (none for numbers without one).
    static void runHandler(int32_t state);

    // Uncalled helpers of the canvas.
    static void applyCurrentColourChoice();
    static int32_t separatorConstant(int32_t language);


    // How long state 0 waits for the music channel to fall silent (fixed-point seconds): a
    // player that never reports its end must not keep the game open.
    static constexpr int32_t kQuitSilenceTimeout = 3 * 4096;

    // The start-up logo's timer and animation frame.
    static inline tolv::Static<int32_t> splashTimer;
    static inline tolv::Static<int32_t> splashFrame;
    // Set by the title's tap; the title's last frame is painted while it is 1 or more.
    static inline tolv::Static<int32_t> titleTimer;
    // The full length of the loading bar, set by the load states.
    static inline tolv::Static<int32_t> loadProgressMax;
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
    // Frames left before the silent music channel's tune is started again; -1 none counted.
    static inline tolv::Static<int32_t> musicRestartCountdown;

private:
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
    static void handleLeaveRace();
    static void handleLeavePause();
    static void startupLoadStep();
    // The credits' (state 17's) update before CreditsScreen::paintScreen17.
    static void updateScreen17();
};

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
    // The game states. The state machine runs the handler of the current state once per frame;
    // a number without an entry here has no handler (the picture stays). kStatePauseMenu to
    // kStateRespawn but kStateSelection are the race's states: entering any state from
    // kStatePauseMenu on from one below records raceScreenEntryFrame, and the race pause opens
    // over kStateRace and every state above it but kStateNoRacePause.
    enum : int32_t {
        kStateEnd = -1,             // the frame loop ends
        kStateQuit = 0,             // save, silence, then kStateEnd
        kStateBoot = 1,             // game data and the first sprites
        kStateLogo = 2,             // the start-up logo and the start-up loads
        kStatePromoEnter = 3,       // opens the promotion screen
        kStatePromo = 4,            // the promotion screen
        kStatePromoLink = 5,        // opens the promotion link
        kStateUnused = 7,           // no handler, and no state leads to it
        kStateFrontEndLoad = 8,     // the front end's loading screen, then the return state
        kStateRaceUnload = 9,       // frees a previous race's resources in one frame
        kStateSoundQuestion = 10,   // sound on or off
        kStateExitConfirm = 11,     // leave the game?
        kStateTitle = 12,           // the title screen
        kStateMainMenu = 13,
        kStateOptions = 15,
        kStateHelp = 16,            // the help pages from the main menu
        kStateCredits = 17,         // the information screen
        kStateChoice = 27,          // the rider choice
        kStateTrackMap = 35,        // the event map
        kStatePromoTeaser = 37,
        kStateResetConfirm = 38,    // reset the progress?
        kStateSpriteReload = 40,    // reloads the front end's sprites after a race
        kStatePlayerReload = 41,    // reloads the player's sprites before a restart
        kStateResults = 42,         // the results and their menu
        kStateEventEntry = 45,      // sets up an event race
        kStateQuickRaceEntry = 46,  // sets up a quick race
        kStateRaceSetup = 48,
        kStateLevelLoad = 49,       // loads the level; a tap starts the countdown
        kStateLeaveRace = 50,       // drops the race, then the front end's loading screen
        kStateLeavePause = 51,      // back to pauseReturnState
        kStatePauseMenu = 52,
        kStateRaceConfirm = 53,     // the race menus' yes/no question
        kStateRaceOptions = 54,
        kStateRaceRetry = 55,       // retry or leave the race
        kStateRaceHelp = 56,        // the help pages over the paused race
        kStateObjectivesPopup = 58,
        kStateSelection = 59,       // the event selection screen
        kStateRace = 60,
        kStateRaceEndPause = 61,    // a wait, then kStateRespawn
        kStateRaceStart = 62,       // straight on to kStateRace
        kStateCountdown = 63,
        kStateRespawn = 64,         // the fall's black screen and the rider put back on the track
        kStateEscort = 66,          // no handler: the opponents keep near the player
        kStateNoRacePause = 67,     // no handler: the race pause does not open in it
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
    // Before the first race, the countdown has no phase at all.
    static void clearRaceStartPhase() { raceStartPhase = -1; }
    static void setRaceStartPhase(int32_t phase) { raceStartPhase = phase; }
    static inline tolv::Static<int32_t> listScroll;
    static inline tolv::Static<int8_t> redrawAll;
    static inline tolv::Static<int8_t> itemTouched;
    static inline tolv::Static<int32_t> raceScreenEntryFrame;
    // This frame's step in fixed-point seconds (4096 = 1 s).
    static inline tolv::Static<int32_t> frameTick;
    static inline tolv::Static<int32_t> loadStep;
    static inline tolv::Static<int32_t> loadProgress;
    static void addLoadProgress(int32_t units) { loadProgress = loadProgress + units; }
    // The level load's bar starts again from empty.
    static void restartLoadProgress() { loadProgress = 0; }
    // The title lines whose count places the exit question's text line. Nothing fills this
    // table, so the count is 0.
    static inline tolv::Static<IntArray*> menuTitleTexts;
    // The open message box's answer: 1 yes (the first button), -1 no (the second), 0 not yet (set
    // by the message-box painters).
    static inline tolv::Static<int32_t> messageResult;
    static void awaitMessageResult() { messageResult = 0; }
    static void answerMessage(bool yes) { messageResult = yes ? 1 : -1; }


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
    // The frame driver's steps: a paint call; a timed frame that begins, after a resume or not,
    // `delta` ms after the previous one and painting on g; this frame's step, measured from
    // those (a twentieth of a second after a resume); and the end of the frame, after which a
    // state changed in it counts as entered.
    static void countPaintCall() { frameCounter += 1; }
    static void beginFrame(bool resumed, int32_t delta, javax_microedition_lcdui_Graphics* g)
    {
        resumedThisFrame = resumed ? 1 : 0;
        frameDelta = delta;
        frameCount += 1;
        currentGraphics = g;
    }
    static void measureFrameTick();
    static void endFrame()
    {
        stateEntered = stateChanged;
        stateChanged = 0;
    }

    // ---- The running state's own values ---------------------------------------------------------
    // The sub-state, the tick and item counters, the touched-item flag, the redraw flag and the
    // load step belong to the state that runs: its handler and the screen it draws step them
    // through these, and every change of state clears them (the load step excepted).
    static void setSubState(int32_t step) { subState = step; }
    static void setStateTicks(int32_t ticks) { stateTicks = ticks; }
    static void setStateCounter(int32_t value) { stateCounter = value; }
    static void setItemTouched(bool touched) { itemTouched = touched ? 1 : 0; }
    // Asks for the whole picture to be painted again; the painter clears it when it has.
    static void requestRedraw() { redrawAll = 1; }
    static void redrawDone() { redrawAll = 0; }
    static void setLoadStep(int32_t step) { loadStep = step; }

    // The machine's start: the boot state, with no previous, return or pause-return state, from
    // sub-state 0 and with the whole picture to paint.
    static void startMachine();
    static void setState(int32_t newState);
    // setState(pauseState), kStateLeavePause returning to the state that ran.
    static void pauseInto(int32_t pauseState);
    // Runs `newState` from the next frame with the previous state, the sub-state and the counters
    // left as they are: only the touched item is cleared.
    static void switchStateKeepingStep(int32_t newState);
    static void setStateWithReturn(int32_t newState, int32_t returnTo);
    // The state returnToSavedState goes to next, set after the change to the state that returns.
    static void returnAfterwardsTo(int32_t state) { returnState = state; }
    static void returnToSavedState();
    static void returnToPreviousState();
    // Goes to newState without setState (kStatePromoEnter to kStatePromo): the previous state,
    // the sub-state and the other per-state values stay as they were; the probes see the change.
    static void switchStateInPlace(int32_t newState);

    // Probes: called with (frame, old state, new state, return state) at every setState. Only the
    // host's loop driver (the scripted run's state log) and tests set it; the game never does.
    using TransitionObserver = std::function<void(int64_t, int32_t, int32_t, int32_t)>;
    static void setTransitionObserver(TransitionObserver observer);
};

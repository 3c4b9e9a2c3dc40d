#pragma once
// The load-step machines of the front end (game state 8) and of the two reloads around the
// in-race menu (game states 40 and 41). Each call does one small piece of work on
// GameState::loadStep, so the loading bar keeps moving:
//   - a normal step adds 1 to loadStep and returns false;
//   - a step whose pack or sprite operation leaves an exception pending returns false at once
//     with loadStep unchanged and the exception still pending (the state machine decides);
//   - the finishing step (22, 10, 15) returns true without advancing, every time it is called;
//   - a step value outside the machine's range only advances.
// Steps that load a slot an earlier load may have left filled test the slot first, so running a
// machine again from step 0 loads nothing twice.

#include <cstdint>

struct LoadStepMachines {
    static constexpr int32_t kFrontEndSteps = 22;
    static constexpr int32_t kReloadSpritesLast = 10;
    static constexpr int32_t kReloadPlayerLast = 15;

    static bool loadFrontEndStep();
    static bool reloadSpritesStep();
    static bool reloadPlayerSpritesStep();

private:
    static void frontEndStep(int32_t step);
    static bool reloadSpritesAction(int32_t step);
    static bool reloadPlayerAction(int32_t step);
};

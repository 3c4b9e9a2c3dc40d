#pragma once
// Seam to the race: the player entity and the trick keys, the objectives that the machine's
// epilogue checks, the race states' handlers (52 and above), and the gravity values.

#include "game/core/seams/Seam.h"

struct RaceSeam {
    struct Hooks {
        std::function<bool()> playerExists;
        std::function<bool()> playerInJumpOrAirborne;
        std::function<bool()> playerAirborne;
        std::function<void(bool)> setTrickRecording;
        std::function<bool()> trickResetFlag;
        std::function<void(int32_t)> recordComboKey;
        std::function<void()> clearComboKeys;
        std::function<void()> clearPlayerFacing;
        std::function<int32_t()> gravityUp;
        std::function<int32_t()> gravityDown;
        std::function<void(int32_t)> runRaceState;
        std::function<bool()> objectivesExist;
        std::function<void()> checkRaceObjectives;
        std::function<void()> updateObjectives;
        std::function<void(int32_t)> updateObjectiveBanner;
    };
    static Hooks& hooks();

    static bool playerExists() { return seam::call(hooks().playerExists, "race", "cGame::player", false); }
    static bool playerInJumpOrAirborne() { return seam::call(hooks().playerInJumpOrAirborne, "race", "cEntity jump flags", false); }
    static bool playerAirborne() { return seam::call(hooks().playerAirborne, "race", "cEntity airborne flag", false); }
    static void setTrickRecording(bool on) { seam::call(hooks().setTrickRecording, "race", "trick recording flag", on); }
    static bool trickResetFlag() { return seam::call(hooks().trickResetFlag, "race", "cEntity trick-key reset flag", false); }
    static void recordComboKey(int32_t key) { seam::call(hooks().recordComboKey, "race", "cGame::recordComboKey", key); }
    static void clearComboKeys() { seam::call(hooks().clearComboKeys, "race", "cGame::clearComboKeys"); }
    static void clearPlayerFacing() { seam::call(hooks().clearPlayerFacing, "race", "cEntity facing flag"); }
    // The two gravity values of the Game statics; 0 while unavailable.
    static int32_t gravityUp() { return seam::call(hooks().gravityUp, "race", "Game::gravityUp", int32_t { 0 }); }
    static int32_t gravityDown() { return seam::call(hooks().gravityDown, "race", "Game::gravityDown", int32_t { 0 }); }
    // The handler of a race state (52 and above).
    static void runRaceState(int32_t state) { seam::call(hooks().runRaceState, "race", "race state handler", state); }
    // cGame::objectives != null; false while unavailable.
    static bool objectivesExist() { return seam::call(hooks().objectivesExist, "race", "cGame::objectives", false); }
    // The epilogue's objective checks and pop-up announcement of states 60 to 64.
    static void checkRaceObjectives() { seam::call(hooks().checkRaceObjectives, "race", "Objective::update"); }
    static void updateObjectives() { seam::call(hooks().updateObjectives, "race", "cGame::updateObjectives"); }
    // ASpriteInstance::update of the objective pop-up, when it exists.
    static void updateObjectiveBanner(int32_t dt) { seam::call(hooks().updateObjectiveBanner, "race", "ASpriteInstance::update", dt); }
};

#pragma once
// The statics of the results screen (game state 42) and its pages. The screen shares many values
// with the career tables and the state machine, which keep them:
//   results step 0..9                        GameState::subState
//   selected row of the results menu         LifecycleStatics::menuSelections[0]
//   menus of a quick race and of the career  GameTables::menuRootA, menuRootB
//   score rows {text, value, divisor, unit}  Career::scoreRows
//   unit texts, jiggle offsets               GameTables::pageTextIds, pageOffsets
//   frame counter of the page                Career::pageAnimCounter
//   first objective of an objective page     Career::pageFirstObjective
//   start frames of the page's animations    Career::menuValues (-1 not started)
//   rows of the stamp pages                  Career::pageTexts, pageRows
//   stamps not yet added to the badge        Career::pendingStamps
//   the badge total                          Career::tallyTotal
//   completed objectives before the race     Career::tallyBase
//   the race's objectives and new flags      Career::objectives, objectiveNewFlags
//   new choice categories and their count    Career::newItemFlags, newItemCategories
//   the name being entered                   Career::lastName
//   the name has been confirmed              Career::highScoreStep
//   the event within its track               SceneSelection::selectedEventSlot
//   credits opened from the career           SaveRecord::screen17Pending

#include "runtime/Statics.h"

#include <cstdint>

struct ResultsStatics {
    // The results screen's pauses, its saved step and its badge total are ResultsScreen's.
    // The menu item waiting in the confirmation popup: 6 restart, 7 leave.
    static inline tolv::Static<int32_t> resultsConfirm;
    // Asks the confirmation popup about `item`.
    static void confirmMenuItem(int32_t item) { resultsConfirm = item; }
    // Paint the next frame's background (and the shaking parts of a page) moved by 5 pixels.
    static inline tolv::Static<int8_t> pageShake;
    static void shakePage(bool on) { pageShake = on ? 1 : 0; }
    // The letter of the name being edited, 0..2.
    static inline tolv::Static<int32_t> nameCursor;
    // The cursor on letter `letter` of the name.
    static void moveNameCursor(int32_t letter) { nameCursor = letter; }
};

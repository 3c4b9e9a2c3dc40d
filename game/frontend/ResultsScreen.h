#pragma once
// The results screen (game state 42) after a finished race. Over the menu background it runs
// fixed steps:
//   0 -> 1   half a second (2048 in game fixed point)
//   2 -> 3   one second (4096)
//   4        the score breakdown is computed
//   5        the breakdown: the race score built up row by row; a tap goes on
//   6        the results pages: the career's objective, unlock and reward pages, or after a
//            quick race the high-score table with name entry; the results tally turns them
//   7        the end-of-career message (only when this race completed the career and its credits
//            are unseen); a tap leaves the race for the credits
//   8        the results menu: continue (to the track map), restart, statistics, leave
//   9        the statistics pages; either soft key returns to the menu
// Restart and leave ask first (state 53), which returns to step 8 on a no. The menu acts on the
// row selected while the stylus was down, once it is released over any row of the menu.
//
// Every frame the state machine paints (paintResultsScreen) and then updates
// (updateResultsScreen). The pages are painters driven by the page frame counter, which each page
// advances at the end of its paint. The breakdown does not restart the counter: after the first
// race of a run it counts up from frame 0; after a later race it goes on from the frame the last
// page reached, so its rows and total may show complete at once.

#include "game/frontend/ResultsStatics.h"
#include "game/frontend/ScreenFurniture.h"

#include <cstdint>

class String;

struct ResultsScreen {
    static constexpr int32_t kFirstPause = 2048;
    static constexpr int32_t kSecondPause = 4096;
    // Menu items (their ids are also their texts).
    static constexpr int32_t kItemRestart = 6;
    static constexpr int32_t kItemLeave = 7;
    static constexpr int32_t kItemStatistics = 138;
    static constexpr int32_t kItemContinueQuick = 158;
    static constexpr int32_t kItemContinueCareer = 159;
    // Page types of step 6 (and 8, the statistics, in step 9).
    enum : int32_t {
        kPageObjectives = 0,
        kPageObjectivesLater = 1,
        kPageStamps = 2,
        kPageStampsLast = 3,
        kPageUnlocks = 4,
        kPageRewards = 5,
        kPageHighScores = 7,
        kPageStatistics = 8,
    };

    static void updateResultsScreen(int32_t frameTicks);
    static void paintResultsScreen();
    // A "no" in the confirmation box over the results (state 53 goes back to 42): the results
    // menu (step 8) again, with its row still selected, when the last results step was the menu;
    // else the score breakdown (step 5). The page becomes 5.
    static void resumeResultsMenu();
    // The page of step 6 by Career::resultsPage.
    static void paintResultsPage();
    static void paintScoreBreakdown();
    // The completed-objective badge at (x, y); it jumps 6 pixels up and left in the one frame in
    // which the total changes.
    static void paintTotalBadge(int32_t x, int32_t y);
    // The points of the objectives achieved in this race, with the badge icon, at (x, y).
    static void paintIconNumber(int32_t x, int32_t y);

    // The event of the race: its index in the track plus 6 x the track.
    static int32_t resultsEvent();
    // The race score into the event's high-score table (step 5 of a quick race): its place, the
    // name entry from the first letter.
    static void placeScore();

    // Helpers the pages share. Frame or animation of sprite slot `slot`, skipped (and logged)
    // when the sprite lacks it.
    static void paintIcon(int32_t slot, int32_t frame, int32_t x, int32_t y);
    static void paintIconAnimOnce(int32_t slot, int32_t anim, int32_t time, int32_t x, int32_t y);
    static void paintIconAnim(int32_t slot, int32_t anim, int32_t time, int32_t x, int32_t y);
    // Font height plus line spacing of a font; 0 while it is not loaded.
    static int32_t lineHeight(int32_t font);
    // Width of a text in a font; 0 while it is not loaded.
    static int32_t textWidth(String* text, int32_t font);
    // Constant c followed by s.
    static String* withConstant(int32_t constant, String* s);
    // The title of a page, slid in from the left over frames 0..4.
    static void paintPageTitle(int32_t textId, int32_t t);

    // The value an objective page of the results counts up to (setObjectiveCounter).
    static inline tolv::Static<int32_t> objectiveValue;
    // Fixed-point countdown of the pauses of steps 1 and 3.
    static inline tolv::Static<int32_t> resultsTimer;
    // The step of the last update; the confirmation popup (state 53) returns to it.
    static inline tolv::Static<int32_t> resultsStepSaved;
    // The badge total drawn in the last frame.
    static inline tolv::Static<int32_t> totalShown;
    // The objective pages from `objective` on: the page counter restarted and the value to count
    // up to taken from the career's score of the objective's kind.
    static void setObjectiveCounter(int32_t objective);
    // Turns the results to page `page`, with what the page needs first: the objective counter
    // (0, 1), the objective rows (2, 3), the score placed in the high-score table (7).
    static void setResultsPage(int32_t page);
    // One frame of the results pages' sequence (step 6): a tap turns the page, and the last page
    // ends the step (ResultsTally.cpp).
    static void advanceResultsTally();

private:
    static void updateResultsMenu();
    static void paintResultsMenu();
    static void actOnMenuItem(int32_t item);
    static int32_t menuItem(int32_t row);
};

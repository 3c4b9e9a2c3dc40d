#pragma once
// Calls of the results screen into functions that are built elsewhere: the page set-up of the
// race states (setObjectiveCounter, setResultsPage) and the statistics pages of the front end
// (opening and painting them). The results screen and the results tally call them through this
// table; an unset hook does nothing and logs "<owner>: <function> is not available yet" once.

#include "game/core/seams/Seam.h"

#include <cstdint>

struct ResultsHooks {
    struct Hooks {
        // Page 0 or 1 of the objectives: counter and value of the objectives from `objective`.
        std::function<void(int32_t)> setObjectiveCounter;
        // cGame::resultsPage := page, with the set-up the page needs.
        std::function<void(int32_t)> setResultsPage;
        // The statistics pages: back to their first page, and one frame of them.
        std::function<void()> openStatsPage;
        std::function<void()> paintStatsPage;
    };
    static Hooks& hooks();

    static void setObjectiveCounter(int32_t objective)
    {
        seam::call(hooks().setObjectiveCounter, "race states", "cGame::setObjectiveCounter", objective);
    }
    static void setResultsPage(int32_t page) { seam::call(hooks().setResultsPage, "race states", "cGame::setResultsPage", page); }
    static void openStatsPage() { seam::call(hooks().openStatsPage, "statistics", "cGame::statsPage := 0"); }
    static void paintStatsPage() { seam::call(hooks().paintStatsPage, "statistics", "cGame::paintStatsPage"); }
};

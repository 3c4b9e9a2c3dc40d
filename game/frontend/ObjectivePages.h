#pragma once
// The objective pages of the career's results (page types 0 to 3), painters driven by the page
// frame counter t (Career::pageAnimCounter), which each page advances at the end of its paint.
//
// Types 0 and 1 show three objectives measured by one value (objectives 0..2 or 3..5): the value
// counts up over frames 5..45 (at once for the lower-is-better kinds 1, place, and 2, time),
// each objective's target lights up with a check once the value passes it, the medal slots below
// get a stamp for each objective achieved in this race (from frame 55, one column every 5
// frames, jolting the page two frames after it lands), and from frame 70 those objectives are
// added to the completed-objective badge one every 8 frames. A page with nothing achieved in
// this race jumps from frame 55 to 70.
//
// Types 2 and 3 list up to six text rows that slide in; a row whose stamp is due blinks for 20
// frames, waits, jolts in frames 28..30 and is stamped in frame 30, one row at a time; the stamps
// are added to the badge one every 8 frames.
//
// Animation start frames are kept in Career::menuValues (first value set wins until reset).

#include "game/frontend/ResultsScreen.h"

#include <cstdint>

class Objective;

struct ObjectivePages {
    static void paintObjectivePage();
    static void paintObjectiveStampPage();

    // Objective i of the race, or null.
    static Objective* pageObjective(int32_t i);
    // The start frame in slot `slot` of Career::menuValues (-1 not started).
    static int32_t stampStart(int32_t slot);
};

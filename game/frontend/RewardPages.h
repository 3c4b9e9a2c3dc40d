#pragma once
// The last pages of the results: the events the race's objectives unlocked (page type 4: one
// card every 24 frames slides in from the left within 4 frames, pushing the one before out to
// the right, and rests 5 pixels left of its place), the choice categories the race unlocked
// (page type 5), and after a quick race the event's five best scores (page type 7), where a
// score that placed gets a three-letter name entered with arrow buttons. '?' is the blank
// letter: up turns it into 'Z', down into 'A', and the letters then cycle A..Z both ways. The
// letters are written into the table at the race's place every frame.
//
// All three are painters driven by the page frame counter (Career::pageAnimCounter).

#include "game/frontend/ResultsScreen.h"

#include <cstdint>

struct RewardPages {
    static void paintUnlockPage();
    static void paintRewardPage();
    static void paintHighScorePage();
    // Among the six events of e's track, those of e's kind: -1 when fewer than two, else how many
    // of them come before e.
    static int32_t sameKindIndex(int32_t event);
    // The kind of event e (element 3 of its descriptor), -1 for an event outside the table.
    static int32_t eventKindOrNone(int32_t event);
    // The byte after (down) or before (up) `letter`: '?' becomes 'A' or 'Z', the step past 'Z'
    // gives 'A' and the step before 'A' gives 'Z'.
    static int8_t cycleLetter(int8_t letter, bool down);

private:
    static void takeNameTouch();
    static void paintNameEntry(int32_t t);
};

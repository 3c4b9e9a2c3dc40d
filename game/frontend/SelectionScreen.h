#pragma once
// The event selection screen (game state 59): the six events of the track chosen on the track
// map as a rising row of icons, the selected one lit, its name, arrows to step left and right,
// the completed-objective count and, in the career, the event's objectives (an open event) or
// what it takes to unlock it. A tap on an arrow or an icon selects; the left soft key on an open
// event starts it (in the career the first press shows the objectives text page, the second
// starts the race load, state 48); the right soft key goes back.
//
// A new event blinks its marker until the unlock animation has run, then opens (and the progress
// is saved); the lock beside the unlock conditions plays that animation with its jingle.
//
// The page shown is FrontEndStatics::objectivePage (0 the event page, 1 and up the objectives text pages).

#include "game/frontend/EventProgress.h"

#include <cstdint>

struct SelectionScreen {
    // One frame of input.
    static void updateSelectionScreen();
    static void paintSelectScreen();
    // The six icons from (x - 180, y + 15) up to the right, 60 pixels and 5 up apart.
    static void paintEventCarousel(int32_t x, int32_t y);
    // The track's banner (and the quick race's overlay) and its name.
    static void paintTrackBanner();
    // The completed objectives, right-aligned at x on a yellow field, with the objective icon.
    static void paintObjectiveCount(int32_t x, int32_t y);
    // The unlock conditions of the current event and the lock.
    static void paintEventInfo();
    // The event icon box (60 x 60 at Util::touchPoints) the stylus was lifted in, or -1.
    static int32_t hitTestTouchBoxes();
    // A line from (x, y) to (x + w, y) in the underline colour.
    static void drawHLine(int32_t x, int32_t y, int32_t w);

    static constexpr int32_t kUnderlineColour = 0xF80098;

private:
    static void selectSlot(int32_t slot);
    static void startEvent();
    static bool allObjectivesDone(int32_t event);
};

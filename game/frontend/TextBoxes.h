#pragma once
// Boxes of longer texts: help texts whose lines start with small icons (the on-screen controls),
// the two pages of the event objectives with their stars and check marks, and the loading of
// the wrapped description that the loading tips show.
//
// An icon text is lines separated by '^' or line feeds; a line "a, b, c@text" starts with one
// to three icons, frame numbers of sprite 7 separated by ", ". Icons are the size of frame 25
// of sprite 7 (W x H) and stand W + 10 apart; a line of the box is H + 10 high.
//
// The objective pages read the objectives of the event being played (Career::objectives): their
// achieved flag and description through CareerObjective, their name and goal texts from the
// race's Objective (objectiveName, objectiveGoal).

#include "game/frontend/ScreenFurniture.h"

#include <cstdint>

class String;

struct TextBoxes {
    // The first row of the last objective rows painted.
    static inline tolv::Static<int32_t> firstObjectiveRow;
    // The icon text `textId` at x 20 from y down, wrapped at width.
    static void drawIconTextBox(int32_t textId, int32_t y, int32_t width);
    // The icons before the '@' of the line (when withIcons), then the text after it, vertically
    // centred on y.
    static void drawIconLine(String* line, int32_t font, int32_t x, int32_t y, int32_t anchor, bool withIcons);
    // The objective box of the current page at (150, 532) and its paging arrows.
    static void paintTextBoxArrows();
    // Page 0: the next goal of each of the two current events.
    static void paintEventGoals(int32_t y, int32_t width);
    // Pages 1 and up: three single objectives (6..8, or 9..11 when later).
    static void paintObjectiveRows(int32_t y, int32_t width, bool later);
    // descriptionLines := the description text of `id`, wrapped.
    static void loadDescription(int32_t id);

    // Width and height of an icon (frame 25 of sprite 7); 0 while that sprite is not loaded.
    static int32_t iconWidth();
    static int32_t iconHeight();

    // The title and short text of objective i of the event being played; null when there is no
    // such objective (nothing is drawn).
    static CharArray* objectiveName(int32_t i);
    static CharArray* objectiveGoal(int32_t i);

private:
    // Title text t underlined at the top of an objective page; returns the box's left edge.
    static int32_t paintPageHead(int32_t title, int32_t y, int32_t width);
    static bool objectiveAchieved(int32_t i);
    static int32_t objectiveCount();
};

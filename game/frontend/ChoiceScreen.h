#pragma once
// The choice screen (game state 27): in each of six categories the player picks one item for
// the rider. The categories are a rising row of six icons; the items of the selected category
// are browsed one at a time with up and down arrows and previewed on the rider sprite; the left
// soft key takes the browsed item when it is available. Locked items can be browsed, not taken.
//
// Every change takes two frames: the frame of the change paints nothing (the last picture
// stays), and the next frame ignores input and paints the new picture.
//
// Items: Career::choiceItems[category] holds (state, value) pairs, state 0 locked, 1 available,
// 2 available and new; Career::riderChoices[category] is the item taken.

#include "game/frontend/ScreenFurniture.h"

#include <cstdint>

struct ChoiceScreen {
    static constexpr int32_t kCategories = 6;

    // The two-frame latch of a change.
    static inline tolv::Static<int8_t> choiceRepaintPending;

    // Entering the screen: the first category, the rider preview in the colours of the riding
    // choices, and the first choice current.
    static void enterChoiceScreen();
    static int32_t updateChoiceScreen();
    static void paintChoiceScreen();
    static void paintCategoryIcons(int32_t x, int32_t y);
    static bool categoryHasState2(int32_t category);
    static bool isCategoryEmpty(int32_t category);
    static int32_t getItemState(int32_t category, int32_t item);
    // The number of items of the category (0 for a missing one).
    static int32_t choiceItemCount(int32_t category);
    // The item taken in the category.
    static int32_t takenChoice(int32_t category);

private:
    static void setItemState(int32_t category, int32_t item, int32_t state);
    // The first non-empty category from `from` stepping by `step`, or -1.
    static int32_t nextFilledCategory(int32_t from, int32_t step);
};

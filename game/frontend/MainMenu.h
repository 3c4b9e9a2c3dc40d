#pragma once
// The main menu (GameState::kStateMainMenu): nine items over the menu background, a highlight that follows
// the stylus, and on a tap the choose cue and, after one intermediate frame, the chosen screen:
// quick race or career (both through the track map), the choice screen, the two promotion
// items, options, credits, help, or the exit confirmation. The promotion items are hidden when
// the promotion screen has nothing to offer; hidden items take no position.
//
// Steps: 0 (first frame) -> 1 (waits for a tap, frame counter runs) -> 2 (one frame) -> 3 (the
// action, repeated every frame until the state changes). The exit item leaves step 1 for the
// exit confirmation at once, without setState.

#include "game/frontend/ScreenFurniture.h"

#include <cstdint>

struct MainMenu {
    static constexpr int32_t kItemCount = 9;
    static constexpr int32_t kItemHalfWidth = 87;
    static constexpr int32_t kItemHalfHeight = 20;

    // The item chosen by the last tap.
    static inline tolv::Static<int32_t> menuChosen;

    // Input of step 1: true when an item was chosen this frame.
    static bool mainMenuInput();
    // Steps, painting and the item actions.
    static void runMainMenu(bool chosen);
    static void paintMainMenuItems();
    // Whether item `index` is shown: the promotion items (labels 7 and 8) only when the
    // promotion has something to offer.
    static bool isMenuItemEnabled(int32_t index);

private:
    static void runAction();
    static void pickQuickRaceConditions();
    static int32_t itemAction(int32_t index);
    static int32_t itemLabel(int32_t index);
};

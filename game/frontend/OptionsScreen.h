#pragma once
// The options screen (game state 15): a slanted column of up to four rows (sound effects on or
// off, music on or off, the music choice, reset progress) over the menu background, and a back
// button. A tapped row takes effect at once and the settings are saved after each change; the
// reset row is offered only while the save differs from the default save image. The same option
// operation serves the race's pause menu (effects, music and two race option flags).

#include "game/frontend/ScreenFurniture.h"

#include <cstdint>

struct OptionsScreen {
    static constexpr int32_t kMusicChoices = 5;

    static void updateOptions();
    static void paintOptions();
    // Applies option `option` (a row of the options screen, or of the pause menu with fromPause).
    static void applyOption(int32_t option, bool fromPause);
    // Whether the save buffer differs from the default image from byte 2 on.
    static void checkSaveChanged();
    // 4 while there is progress to reset, else 3.
    static int32_t optionRowCount();
};

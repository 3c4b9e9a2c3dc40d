/*
 * Each static function forwards its arguments to the matching std::function in Hooks, the single
 * instance that hooks() returns. seam::call runs the hook when it is set; otherwise it logs the
 * named function once and returns the stated fallback, or returns nothing for void calls. Callers
 * use only the static names, so wiring or replacing a hook changes every caller at once.
 * resetAllSeams empties these hooks before wireSeams runs.
 */
#pragma once
// Seam to the front-end screens: the screen update and paint pairs the state machine calls, the
// loading screen, the message boxes and the text lines and panels around them.

#include "game/core/seams/Seam.h"

class CharArray;

// Holds no state of its own; everything lives in the Hooks instance.
struct FrontEndSeam {
    // One member for each front-end call. An empty member is the unavailable case, and its type
    // fixes the arguments the static passes on.
    struct Hooks {
        std::function<bool()> mainMenuInput;
        std::function<void(bool)> runMainMenu;
        std::function<void()> updateOptions;
        std::function<void()> paintOptions;
        std::function<void()> handleMenuTouch;
        std::function<void()> paintDescription;
        std::function<void(int32_t)> loadDescription;
        std::function<void()> paintScreen17;
        std::function<void()> updateChoiceScreen;
        std::function<void()> paintChoiceScreen;
        std::function<void()> updateTrackMap;
        std::function<void()> paintTrackMap;
        std::function<void()> paintMenu;
        std::function<void(int32_t)> updateMenuRoot;
        std::function<void()> paintSelectScreen;
        std::function<void()> updateSelectionScreen;
        std::function<void()> clearScreen;
        std::function<void(int32_t, int32_t, int32_t, int32_t)> paintLoadingBar;
        std::function<void()> paintTextScreen;
        std::function<void(CharArray*, int32_t, int32_t)> openMessageBox;
        std::function<void(int32_t, int32_t)> paintMessageBox;
        std::function<void()> paintMessageScreen;
        std::function<int32_t(int32_t, int32_t, int32_t, int32_t)> paintTextLine;
        std::function<void(int32_t, int32_t, int32_t)> drawPanel;
    };
    // Returns the same function-local static on every call, made on first use, so a hook set
    // through it is seen by every caller.
    static Hooks& hooks();

    // false (nothing chosen) while unavailable.
    static bool mainMenuInput() { return seam::call(hooks().mainMenuInput, "front end", "cGame::mainMenuInput", false); }
    // The bool is passed through unchanged; without a hook, the call only logs.
    static void runMainMenu(bool chosen) { seam::call(hooks().runMainMenu, "front end", "cGame::runMainMenu", chosen); }
    static void updateOptions() { seam::call(hooks().updateOptions, "front end", "cGame::updateOptions"); }
    static void paintOptions() { seam::call(hooks().paintOptions, "front end", "cGame::paintOptions"); }
    static void handleMenuTouch() { seam::call(hooks().handleMenuTouch, "front end", "cGame::handleMenuTouch"); }
    static void paintDescription() { seam::call(hooks().paintDescription, "front end", "cGame::paintDescription"); }
    static void loadDescription(int32_t id) { seam::call(hooks().loadDescription, "front end", "cGame::loadDescription", id); }
    static void paintScreen17() { seam::call(hooks().paintScreen17, "front end", "cGame::paintScreen17"); }
    static void updateChoiceScreen() { seam::call(hooks().updateChoiceScreen, "front end", "cGame::updateChoiceScreen"); }
    static void paintChoiceScreen() { seam::call(hooks().paintChoiceScreen, "front end", "cGame::paintChoiceScreen"); }
    static void updateTrackMap() { seam::call(hooks().updateTrackMap, "front end", "cGame::updateTrackMap"); }
    static void paintTrackMap() { seam::call(hooks().paintTrackMap, "front end", "cGame::paintTrackMap"); }
    static void paintMenu() { seam::call(hooks().paintMenu, "front end", "cGame::paintMenu"); }
    static void updateMenuRoot(int32_t dt) { seam::call(hooks().updateMenuRoot, "front end", "cGame::updateMenuRoot", dt); }
    static void paintSelectScreen() { seam::call(hooks().paintSelectScreen, "front end", "cGame::paintSelectScreen"); }
    static void updateSelectionScreen() { seam::call(hooks().updateSelectionScreen, "front end", "cGame::updateSelectionScreen"); }
    static void clearScreen() { seam::call(hooks().clearScreen, "front end", "cGame::clearScreen"); }
    static void paintLoadingBar(int32_t x, int32_t y, int32_t value, int32_t max)
    {
        // The arguments go on in the order x, y, value, max, which is the order of the hook's four
        // ints.
        seam::call(hooks().paintLoadingBar, "front end", "cGame::paintLoadingBar", x, y, value, max);
    }
    static void paintTextScreen() { seam::call(hooks().paintTextScreen, "front end", "cGame::paintTextScreen"); }
    // cGame::openMessageBox, also called cGame::initTextScroller.
    static void openMessageBox(CharArray* text, int32_t x, int32_t mode)
    {
        // The text pointer is forwarded without a check, so a null reaches the hook as it is.
        seam::call(hooks().openMessageBox, "front end", "cGame::openMessageBox", text, x, mode);
    }
    static void paintMessageBox(int32_t textId, int32_t y) { seam::call(hooks().paintMessageBox, "front end", "cGame::paintMessageBox", textId, y); }
    static void paintMessageScreen() { seam::call(hooks().paintMessageScreen, "front end", "cGame::paintMessageScreen"); }
    // y + 55 while unavailable, as the painter returns.
    static int32_t paintTextLine(int32_t y, int32_t a, int32_t textId, int32_t palette)
    {
        // The fallback is y + 55: a line at y = 100 gives 155 when unwired, so a caller stacking
        // lines still moves down. The sum is computed before the call even when the hook is set.
        return seam::call(hooks().paintTextLine, "front end", "cGame::paintTextLine", y + 55, y, a, textId, palette);
    }
    // cGame::drawPanel, also called cGame::paintSoftKeys.
    static void drawPanel(int32_t kind, int32_t lines, int32_t flags) { seam::call(hooks().drawPanel, "front end", "cGame::drawPanel", kind, lines, flags); }
};

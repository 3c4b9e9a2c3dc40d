/*
 * Fills the front-end seam's hook table with lambdas that forward to cGame's static front-end
 * functions, so code that reaches the front end through the seam calls the game without depending
 * on it directly. This must run before anything calls the seam's hooks. Each lambda passes its
 * arguments through unchanged, except the panel hook's.
 */
#include "game/frontend/FrontEndScreens.h"

#include "game/core/cGame.h"
#include "game/core/seams/FrontEndSeam.h"
#include "game/frontend/TextHooks.h"

void FrontEndScreens::wireFrontEndSeam()
{
    auto& front = FrontEndSeam::hooks();
    front.mainMenuInput = [] { return cGame::mainMenuInput(); };
    front.runMainMenu = [](bool chosen) { cGame::runMainMenu(chosen); };
    front.updateOptions = [] { cGame::updateOptions(); };
    front.paintOptions = [] { cGame::paintOptions(); };
    front.handleMenuTouch = [] { cGame::handleMenuTouch(); };
    front.paintDescription = [] { cGame::paintDescription(); };
    front.loadDescription = [](int32_t id) { cGame::loadDescription(id); };
    front.paintScreen17 = [] { cGame::paintScreen17(); };
    front.updateChoiceScreen = [] { cGame::updateChoiceScreen(); };
    front.paintChoiceScreen = [] { cGame::paintChoiceScreen(); };
    front.updateTrackMap = [] { cGame::updateTrackMap(); };
    front.paintTrackMap = [] { cGame::paintTrackMap(); };
    front.updateSelectionScreen = [] { cGame::updateSelectionScreen(); };
    front.paintSelectScreen = [] { cGame::paintSelectScreen(); };
    front.clearScreen = [] { cGame::clearScreen(); };
    front.paintLoadingBar = [](int32_t x, int32_t y, int32_t done, int32_t total) { cGame::paintLoadingBar(x, y, done, total); };
    front.paintTextScreen = [] { cGame::paintTextScreen(); };
    front.openMessageBox = [](CharArray* text, int32_t type, int32_t defaultButton) { cGame::openMessageBox(text, type, defaultButton); };
    front.paintMessageBox = [](int32_t textId, int32_t y) { cGame::paintMessageBox(textId, y); };
    front.paintMessageScreen = [] { cGame::paintMessageScreen(); };
    front.paintTextLine = [](int32_t y, int32_t a, int32_t textId, int32_t palette) { return cGame::paintTextLine(y, a, textId, palette); };
    // The seam's generic menu paint and menu update hooks lead to the results screen's paint and
    // update, and the frame ticks go straight through.
    front.paintMenu = [] { cGame::paintResultsScreen(); };
    front.updateMenuRoot = [](int32_t frameTicks) { cGame::updateResultsScreen(frameTicks); };
    // The seam passes alternate as an int; any nonzero value becomes true for paintSoftKeys, so 2
    // behaves the same as 1.
    front.drawPanel = [](int32_t left, int32_t right, int32_t alternate) { cGame::paintSoftKeys(left, right, alternate != 0); };
}

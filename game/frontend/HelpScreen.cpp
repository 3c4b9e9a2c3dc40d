/*
 * Runs the twelve-page help screen in two layouts. The game state picks the layout: full screen
 * from the main menu, or a popup during the race. The current page lives in
 * GameState::stateCounter, and the update function changes it. The paint function reads it back
 * through helpPage to choose that page's heading, body text, body position and arrows. A tap on
 * zone 14 leaves the screen: back to the previous state from the race, or to the main menu's first
 * step otherwise.
 */
#include "game/frontend/HelpScreen.h"

#include "game/base/PlayerColor.h"
#include "game/base/TouchInput.h"
#include "game/frontend/TextBoxes.h"
#include "platform/lcdui/Graphics.h"
#include "game/sprites/GameText.h"
#include "game/sprites/SpriteSlots.h"
#include "game/base/GameState.h"

namespace {

// Heading and body ids, body y and width of the main menu's help (state 16).
constexpr HelpScreen::Page kMenuPages[HelpScreen::kPageCount] = {
    { 51, 52, 200, 600 }, { 53, 54, 200, 600 }, { 55, 56, 200, 600 }, { 61, 62, 200, 600 },
    { 63, 64, 170, 580 }, { 65, 66, 170, 580 }, { 67, 68, 170, 580 }, { 67, 69, 170, 580 },
    { 67, 70, 170, 580 }, { 67, 71, 170, 580 }, { 72, 73, 170, 600 }, { 74, 75, 170, 600 },
};
// The race help's pages (state 56): the race text table, the body always at y 190.
constexpr HelpScreen::Page kRacePages[HelpScreen::kPageCount] = {
    { 50, 51, 190, 600 }, { 52, 53, 190, 600 }, { 54, 55, 190, 600 }, { 58, 59, 190, 600 },
    { 60, 61, 190, 580 }, { 62, 63, 190, 580 }, { 64, 65, 190, 580 }, { 64, 66, 190, 580 },
    { 64, 67, 190, 580 }, { 64, 68, 190, 580 }, { 69, 70, 190, 600 }, { 71, 72, 190, 600 },
};

// The race help is the only state that takes the race layout and race table; every other state,
// including 16, takes the menu one.
bool inRaceHelp()
{
    return GameState::gameState == GameState::kStateRaceHelp;
}

}

// An out-of-range page falls back to page 0 rather than reading past the tables, so page 12 or -1
// both give the first page.
HelpScreen::Page HelpScreen::helpPage(int32_t page)
{
    if (page < 0 || page >= kPageCount)
        page = 0;
    return inRaceHelp() ? kRacePages[page] : kMenuPages[page];
}

void HelpScreen::handleMenuTouch()
{
    // Both the page count and the first text are stored on every update: the race help starts its
    // texts at 0, the menu help at 7.
    bool race = inRaceHelp();
    helpPageCount = kPageCount;
    helpFirstText = race ? 0 : 7;
    // On entering the state, the page goes back to the first and the frame count restarts.
    if (GameState::stateEntered) {
        GameState::setStateTicks(0);
        GameState::setStateCounter(0);
    }
    if (TouchInput::isPointerInZone(14) && TouchInput::pointerReleasedFlag) {
        if (race) {
            // The race help returns to whichever state opened it, and it drops the pending release
            // so that state does not also act on this tap. The menu help goes to step 0 of the
            // main menu.
            GameState::setState(GameState::previousState);
            TouchInput::forgetRelease();
        } else {
            GameState::setState(GameState::kStateMainMenu);
            GameState::setSubState(0);
        }
        ScreenFurniture::playCue(ScreenFurniture::kCueBack);
        // The update goes on: the state change cleared the pointer, so no box below acts, and
        // the frame is counted in the state entered.
    }
    // The page is read after any back tap, so it is the counter of whatever state is now current.
    int32_t page = GameState::stateCounter;
    // Boxes of 90 x 90 centred on the arrows.
    int32_t prevX = race ? 30 : 71;
    int32_t prevY = race ? 110 : 83;
    int32_t nextX = race ? 600 : 565;
    int32_t nextY = race ? 110 : 53;
    // A tap on the previous arrow ends the update even on page 0, where nothing changes, so the
    // next box is not also tested on this frame.
    if (TouchInput::isPointerInRect(prevX - 45, prevY - 45, 90, 90) && TouchInput::pointerReleasedFlag) {
        if (page > 0) {
            GameState::setStateCounter(page - 1);
            GameState::setStateTicks(0);
            ScreenFurniture::playCue(ScreenFurniture::kCueArrow);
        }
        GameState::setStateTicks(GameState::stateTicks + 1);
        return;
    }
    // The next arrow works only below the last page, index 11.
    if (TouchInput::isPointerInRect(nextX - 45, nextY - 45, 90, 90) && TouchInput::pointerReleasedFlag && page < kPageCount - 1) {
        GameState::setStateCounter(page + 1);
        GameState::setStateTicks(0);
        ScreenFurniture::playCue(ScreenFurniture::kCueArrow);
    }
    GameState::setStateTicks(GameState::stateTicks + 1);
}

void HelpScreen::paintDescription()
{
    // No painting on the frame the state changed, because the state's data may not be set up yet.
    if (GameState::stateChanged)
        return;
    javax_microedition_lcdui_Graphics* g = ScreenFurniture::screenGraphics();
    if (!g)
        return;
    int32_t page = GameState::stateCounter;
    Page p = helpPage(page);
    // Menu help: the full-screen background, the title, a page counter (page index 2 shows
    // counterText(3, 12)), the soft keys, and an arrow only where paging in that direction is
    // possible.
    if (!inRaceHelp()) {
        g->setClip(0, 0, 640, 480);
        ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 10, 0, 0);
        ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 1, 0, 0);
        ScreenFurniture::paintTitle(50);
        ScreenFurniture::paintSpriteFrame(kBackgroundSprite, 9, 0, 30);
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 4);
        GameText::drawCharsFont(ScreenFurniture::counterText(page + 1, kPageCount), ScreenFurniture::kMenuFont, 320, 456, 3);
        ScreenFurniture::paintSoftKeys(-1, 2, false);
        if (page > 0)
            ScreenFurniture::paintSpriteAnim(kArrowSprite, 0, 71, 83);
        if (page < kPageCount - 1)
            ScreenFurniture::paintSpriteAnim(kArrowSprite, 2, 565, 53);
        // The body goes in first and the heading after, so the heading is drawn over it.
        TextBoxes::drawIconTextBox(p.body, p.y, p.width);
        ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 3);
        PlayerColor::select(ScreenFurniture::kMenuFont, 3);
        GameText::drawSlantedText(ScreenFurniture::textChars(p.heading), ScreenFurniture::kMenuFont, 320, 80, 3, -1);
        return;
    }
    // Race help: a popup over the race with the fixed title text 49, the icon sprite's arrows, and
    // the body always at y 190, whatever the page's y.
    ScreenFurniture::paintPopupBackdrop(9, -1, 2);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 3);
    GameText::drawCharsFont(ScreenFurniture::textChars(49), ScreenFurniture::kMenuFont, 320, 75, 3);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 4);
    GameText::drawCharsFont(ScreenFurniture::counterText(page + 1, kPageCount), ScreenFurniture::kTextFont, 320, 456, 3);
    if (page > 0)
        ScreenFurniture::paintSpriteAnim(kIconSprite, 11, 30, 110);
    if (page < kPageCount - 1)
        ScreenFurniture::paintSpriteAnim(kIconSprite, 13, 600, 110);
    TextBoxes::drawIconTextBox(p.body, 190, p.width);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kTextFont, 5);
    GameText::drawCharsFont(ScreenFurniture::textChars(p.heading), ScreenFurniture::kTextFont, 320, 100, 3);
}

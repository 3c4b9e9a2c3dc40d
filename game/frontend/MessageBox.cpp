/*
 * Runs the game's single message box over several frames. openMessageBox sets the shared state:
 * answer pending, frame count 0, type, text and the preselected button. The caller then paints one
 * of the two forms each frame. Both painters wrap messageText, stop drawing once
 * GameState::messageResult is nonzero, and pass the button rows to takeTouch, which moves the
 * selection on a press and answers on a release.
 */
#include "game/frontend/MessageBox.h"

#include "game/base/TouchInput.h"
#include "game/sprites/GameText.h"
#include "game/sprites/ASprite.h"
#include "game/base/GameState.h"
#include "game/sprites/SpriteSlots.h"

void MessageBox::openMessageBox(CharArray* text, int32_t type, int32_t defaultButton)
{
    GameState::awaitMessageResult();
    messageFrames = 0;
    messageType = type;
    messageText = text;
    FrontEndStatics::presetMessageButtons(defaultButton);
}

void MessageBox::openMessageBoxById(int32_t textId, int32_t type, int32_t defaultButton)
{
    openMessageBox(ScreenFurniture::textChars(textId), type, defaultButton);
}

void MessageBox::paintButton(int32_t i, int32_t x, int32_t y)
{
    // A button is lit only while a touch is over the rows and the button is the selected one.
    bool highlighted = GameState::itemTouched && FrontEndStatics::messageSelection == i;
    ScreenFurniture::paintSpriteFrame(kButtonSprite, highlighted ? 3 : 2, x, y);
    bool race = GameState::gameState >= GameState::kStatePauseMenu;
    // Buttons 0 and 1 take different label texts, and each pair switches once the game state is at
    // or past the pause menu.
    int32_t label = i == 0 ? (race ? 42 : 77) : (race ? 40 : 76);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, highlighted ? 1 : 2);
    GameText::drawCharsFont(ScreenFurniture::textChars(label), ScreenFurniture::kMenuFont, x, y, 3);
}

void MessageBox::takeTouch(int32_t rowsTop, int32_t rowHeight, int32_t rowStep, bool withCue)
{
    int32_t hit = TouchInput::hitTestRows(224, rowsTop, 188, rowHeight, 0, rowStep, 2);
    // A negative hit means the touch is over neither row, so the selection and the answer stay as
    // they are.
    if (hit < 0)
        return;
    GameState::setItemTouched(true);
    if (TouchInput::pointerReleasedFlag) {
        // The answer is the button selected while the stylus was down (or the preselected one);
        // the row released on only has to be one of the buttons.
        if (withCue)
            ScreenFurniture::playCue(ScreenFurniture::kCueChoose);
        GameState::answerMessage(FrontEndStatics::messageSelection == 0);
    } else if (TouchInput::pointerPressedFlag) {
        FrontEndStatics::selectMessageButton(hit);
    }
}

void MessageBox::paintMessageBox(int32_t, int32_t y)
{
    // Set straight to 8, the count the full-screen form waits for.
    messageFrames = 8;
    CharArray* lines = GameText::wrapForFont(messageText, ScreenFurniture::kMenuFont, 590);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    if (GameState::messageResult != 0)
        return;
    GameText::wrapTextLines(lines, ScreenFurniture::kMenuFont, 320, y + 55, 3, 590, 3);
    if (messageType == 0) {
        for (int32_t i = 0; i < 2; ++i)
            paintButton(i, 320, y + 165 + 68 * i);
    }
    // The touch rows sit at fixed screen heights, not relative to y: from 270 in the exit-confirm
    // state, else from 230, 40 high and 65 apart.
    int32_t top = GameState::gameState == GameState::kStateExitConfirm ? 270 : 230;
    takeTouch(top, 40, 65, true);
}

void MessageBox::paintMessageScreen()
{
    // After an open the first paint makes the count 1, so paints 1 to 7 only wrap the text and the
    // content appears on the 8th.
    messageFrames += 1;
    CharArray* lines = GameText::wrapForFont(messageText, ScreenFurniture::kMenuFont, 450);
    ScreenFurniture::selectFontPalette(ScreenFurniture::kMenuFont, 2);
    if (GameState::messageResult != 0 || messageFrames < 8)
        return;
    String* text = lines ? String::create(lines) : nullptr;
    // A question's text sits higher (180) to leave room for its buttons; a notice's text is
    // centred lower (240).
    GameText::drawWrappedText(text, ScreenFurniture::kMenuFont, 320, messageType == 0 ? 180 : 240, 3);
    if (messageType == 0) {
        paintButton(0, 320, 270);
        paintButton(1, 320, 345);
    }
    // The row step of 75 matches the button spacing, 270 to 345.
    takeTouch(245, 50, 75, false);
}

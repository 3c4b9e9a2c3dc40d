#pragma once
// The one message box of the game: a question with two answer buttons below its text, or a
// notice without buttons, painted boxed (at most three lines, over the calling state's picture)
// or as a full screen. A screen opens it with its text, paints it every frame and reads the
// answer from GameState::messageResult: 1 for the first button, -1 for the second, 0 while
// unanswered. The answer comes from the touch screen only.
//
// A press in a button row selects it and shows it highlighted; the release answers. A release
// answers for the button selected while the stylus was down (or the preselected one), not for the
// row under the release point, which only has to be one of the button rows: a tap whose press and
// release fall into one frame answers with the preselected button; a release outside the rows
// answers nothing.

#include "game/frontend/ScreenFurniture.h"

#include <cstdint>

struct MessageBox {
    // The open box's text, its type (0 a question with buttons) and its painted frames.
    static inline tolv::Static<CharArray*> messageText;
    static inline tolv::Static<int32_t> messageType;
    static inline tolv::Static<int32_t> messageFrames;

    // Opens the box: unanswered, frame count 0, the type, the text, and the selection from the
    // default (1 selects the first button, anything else the second).
    static void openMessageBox(CharArray* text, int32_t type, int32_t defaultButton);
    static void openMessageBoxById(int32_t textId, int32_t type, int32_t defaultButton);
    // The boxed form with its top at y (textId takes no part: the text is messageText).
    static void paintMessageBox(int32_t textId, int32_t y);
    // The full-screen form: its content shows from the 8th painted frame on.
    static void paintMessageScreen();

private:
    // Button i (0, 1) centred on (x, y) with its label.
    static void paintButton(int32_t i, int32_t x, int32_t y);
    // The touch of both forms: a press selects the row, a release in a row answers for the
    // selected button. Plays the choose cue when `withCue`.
    static void takeTouch(int32_t rowsTop, int32_t rowHeight, int32_t rowStep, bool withCue);
};

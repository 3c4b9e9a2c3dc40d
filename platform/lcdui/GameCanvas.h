#pragma once
// javax.microedition.lcdui.game.GameCanvas: a Canvas that draws into an off-screen Image of its
// own size and pushes it to the screen with flushGraphics.

#include "platform/lcdui/Canvas.h"

class javax_microedition_lcdui_Image;

class javax_microedition_lcdui_game_GameCanvas : public javax_microedition_lcdui_Canvas {
public:
    static constexpr int32_t kClassId = 91;

    static void listRefs(tolv::RefList& refs) { refs.add<javax_microedition_lcdui_game_GameCanvas>(&javax_microedition_lcdui_game_GameCanvas::offscreen); }

    // GameCanvas(): the off-screen Image of the canvas's width x height, then initNative.
    void construct();
    void initNative();

    // A new Graphics over the off-screen Image.
    javax_microedition_lcdui_Graphics* getGraphics();
    // Draws the off-screen Image at (0, 0), top left.
    void paint(javax_microedition_lcdui_Graphics* g) override;
    // Pushes the rectangle (or the whole canvas) of the off-screen Image to the screen.
    void flushGraphics(int32_t x, int32_t y, int32_t w, int32_t h);
    void flushGraphics();

    javax_microedition_lcdui_Image* offscreen;
};

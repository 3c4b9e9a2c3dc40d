#pragma once
// The natives of Display, Canvas and GameCanvas: the screen size, making a Displayable current,
// painting synchronously on the calling thread and pushing a GameCanvas's off-screen picture
// into the screen Image.

#include "platform/lcdui/ScreenSink.h"

class ScreenNatives final : public lcdui::ScreenSink {
public:
    // Stores the Displayable as the target of paint, keys and pointer events. Neither
    // showNotify nor hideNotify is called, and nothing is repainted.
    void setCurrent(javax_microedition_lcdui_Displayable* displayable) override;
    // The screen Image's size (480 x 640); 0 without an application.
    int32_t screenWidth() override;
    int32_t screenHeight() override;
    // Paints whatever Displayable is current (not necessarily `canvas`) and flushes the frame,
    // while the window is active, in front and not showing the orientation message.
    void repaint(javax_microedition_lcdui_Canvas* canvas) override;
    // Painting is synchronous: nothing is ever left to service.
    void serviceRepaints() override;
    // Draws the canvas's off-screen Image at (0, 0) into the screen Image, clipped to the
    // rectangle; the screen Graphics keeps its clip. The picture shows at the next flush.
    void flushGraphics(javax_microedition_lcdui_game_GameCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h) override;
};

#pragma once
// Where the lcdui classes meet the display back-end. The back-end installs one ScreenSink; until
// it does, making a Displayable current and repainting do nothing and the screen measures 0 x 0.

#include <cstdint>

class javax_microedition_lcdui_Canvas;
class javax_microedition_lcdui_Displayable;
class javax_microedition_lcdui_game_GameCanvas;

namespace lcdui {

class ScreenSink {
public:
    virtual ~ScreenSink() = default;

    // Display.setCurrent: the Displayable that paint, key and pointer events go to.
    virtual void setCurrent(javax_microedition_lcdui_Displayable* displayable) = 0;
    // Canvas.getWidth and getHeight: the screen Image's size.
    virtual int32_t screenWidth() = 0;
    virtual int32_t screenHeight() = 0;
    // Canvas.repaint: paints the current Displayable into the screen Image and flushes it.
    virtual void repaint(javax_microedition_lcdui_Canvas* canvas) = 0;
    // Canvas.serviceRepaints.
    virtual void serviceRepaints() = 0;
    // GameCanvas.flushGraphics: the canvas's off-screen Image into the screen, clipped to the
    // rectangle.
    virtual void flushGraphics(javax_microedition_lcdui_game_GameCanvas* canvas, int32_t x, int32_t y, int32_t w, int32_t h) = 0;
};

// The installed sink, or null. Installing null removes it.
ScreenSink* screenSink();
void setScreenSink(ScreenSink* sink);

}

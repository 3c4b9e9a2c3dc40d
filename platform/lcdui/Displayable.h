#pragma once
// javax.microedition.lcdui.Displayable: the event and paint operations the platform calls on the
// current Displayable. The bodies here are empty; Canvas and the game's canvas fill them.

#include "runtime/Object.h"

#include <cstdint>

class javax_microedition_lcdui_Graphics;

class javax_microedition_lcdui_Displayable : public Object {
public:
    static constexpr int32_t kClassId = 87;

    // Slots 6 to 17.
    virtual int32_t getWidth();
    virtual int32_t getHeight();
    virtual void sizeChanged(int32_t w, int32_t h);
    virtual void keyPressed(int32_t keyCode);
    virtual void keyRepeated(int32_t keyCode);
    virtual void keyReleased(int32_t keyCode);
    virtual void pointerPressed(int32_t x, int32_t y);
    virtual void pointerReleased(int32_t x, int32_t y);
    virtual void pointerDragged(int32_t x, int32_t y);
    virtual void showNotify();
    virtual void hideNotify();
    virtual void paint(javax_microedition_lcdui_Graphics* g);
};

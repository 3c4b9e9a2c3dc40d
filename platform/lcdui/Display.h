#pragma once
// javax.microedition.lcdui.Display: a handle with no state; every getDisplay makes a new one.

#include "runtime/Object.h"
#include "runtime/Statics.h"

#include <cstdint>

class javax_microedition_lcdui_Displayable;
class javax_microedition_midlet_MIDlet;

class javax_microedition_lcdui_Display : public Object {
public:
    static constexpr int32_t kClassId = 86;

    static javax_microedition_lcdui_Display* getDisplay(javax_microedition_midlet_MIDlet* midlet);

    bool isColor() { return true; }
    int32_t numColors() { return 65536; }
    // The device has no vibrator the game can reach: nothing happens, and the answer is false.
    bool vibrate(int32_t duration) { return false; }
    // Nor a backlight: nothing happens, and the answer is false.
    bool flashBacklight(int32_t duration) { return false; }
    // Graphics.SOLID (0) for highlighted and plain borders alike.
    int32_t getBorderStyle(bool highlighted) { return 0; }
    // Hands the Displayable to the display back-end; no notification, no repaint.
    void setCurrent(javax_microedition_lcdui_Displayable* displayable);

    // Stores the Display in `display`; nothing reads it.
    static void setDisplay(javax_microedition_lcdui_Display* value);
    static tolv::Static<javax_microedition_lcdui_Display*> display;
};

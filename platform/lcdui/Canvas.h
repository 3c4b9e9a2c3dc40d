#pragma once
// javax.microedition.lcdui.Canvas: a Displayable as big as the screen, painted synchronously by
// the display back-end (through the ScreenSink).

#include "platform/lcdui/Displayable.h"

class javax_microedition_lcdui_Canvas : public javax_microedition_lcdui_Displayable {
public:
    static constexpr int32_t kClassId = 83;

    // Key codes of the MIDP game keys.
    static constexpr int32_t UP = 1;
    static constexpr int32_t DOWN = 6;
    static constexpr int32_t LEFT = 2;
    static constexpr int32_t RIGHT = 5;
    static constexpr int32_t FIRE = 8;

    // Slots 6 and 7: the screen's size.
    int32_t getWidth() override;
    int32_t getHeight() override;

    void repaint();
    void serviceRepaints();
};

#pragma once
// An input or window event of the host, independent of the back-end that produced it: the SDL
// back-end translates SDL events into these, the headless back-end reads them from a script.

#include "wince/KeyMap.h"

namespace wince {

struct HostEvent {
    enum class Type : uint8_t {
        KeyDown,
        KeyUp,
        ButtonDown,  // left mouse button, window pixels
        PointerMove, // mouse motion, window pixels
        ButtonUp,
        FocusGained,
        FocusLost,
        Minimized,
        Restored,
        Close,
        Resized, // x, y: the new size of the window's drawable area
    };

    Type type;
    PcKey key = PcKey::None;
    bool repeat = false;
    int x = 0;
    int y = 0;

    static HostEvent keyDown(PcKey k, bool repeat = false) { return { Type::KeyDown, k, repeat, 0, 0 }; }
    static HostEvent keyUp(PcKey k) { return { Type::KeyUp, k, false, 0, 0 }; }
    static HostEvent buttonDown(int x, int y) { return { Type::ButtonDown, PcKey::None, false, x, y }; }
    static HostEvent pointerMove(int x, int y) { return { Type::PointerMove, PcKey::None, false, x, y }; }
    static HostEvent buttonUp(int x, int y) { return { Type::ButtonUp, PcKey::None, false, x, y }; }
    static HostEvent resized(int w, int h) { return { Type::Resized, PcKey::None, false, w, h }; }
    static HostEvent of(Type t) { return { t, PcKey::None, false, 0, 0 }; }
};

}

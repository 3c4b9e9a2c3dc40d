#pragma once
// The race's touch controls: the marker points of the control sprite's frame (ground, the
// alternate ground layout, or air) are the centres of round controls, and a stylus point within a
// control's radius is that control's key. The hit control's highlight code goes to
// TouchInput::touchHighlight, and the frame's marker list is kept in TouchInput::touchMarkers.

#include <cstdint>

struct TouchControls {
    // The key code under the pointer, or -1: the air controls while the player is airborne.
    static int32_t controlUnderPointer();
    static int32_t touchGroundControls();
    static int32_t touchAirControls();

private:
    struct Control {
        int32_t pair;
        int32_t keyCode;
        int32_t highlight;
    };
    static int32_t firstControlHit(const Control* controls, int32_t count, int32_t radius);
};
